// Special folders after the XDG base-directory rules, with the password
// database as the last word on the home folder.
#include "platform/special_folders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

namespace {

bool isFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeFolder() {
    const char *home = getenv("HOME");
    if (home && home[0] == '/') return home;
    // getpwuid_r rather than getpwuid: the record stays ours on any thread.
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

} // namespace

bool makeFolders(const std::string &path) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return isFolder(path);
}

std::string userAppDataFolder(bool create) {
    std::string folder;
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else {
        std::string home = homeFolder();
        if (home.empty()) return {};
        folder = home + "/.config";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (create) makeFolders(folder);
    return folder;
}

std::string currentFolder() {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return {};
    return buf;
}

} // namespace tessel::platform
