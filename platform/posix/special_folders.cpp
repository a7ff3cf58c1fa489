// Special folders after the XDG base-directory and user-directory rules, with
// the password database as the last word on the home folder.
#include "platform/special_folders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::platform {

namespace {

bool isFolder(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/home/a//" becomes "/home/a", while "/" keeps its one slash and an empty string stays empty.
void dropTrailingSlashes(std::string &folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
}

// The value of one XDG_<key>_DIR line of user-dirs.dirs: "$HOME/..." or an
// absolute path in double quotes. Empty when the file has no usable line.
std::string userDirsEntry(const char *key) {
    // Passing false keeps a mere lookup from creating the config folder.
    std::string config = userAppDataFolder(false);
    if (config.empty()) return {};
    std::ifstream in(config + "/user-dirs.dirs");
    std::string want = std::string("XDG_") + key + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        // The key must start the line after blanks, so lines commented out with "#" do not match.
        if (start == std::string::npos || line.compare(start, want.size(), want) != 0) continue;
        std::string value = line.substr(start + want.size());
        if (value.size() < 2 || value.front() != '"') continue;
        // The value ends at the next quote and backslash escapes are not decoded. For "$HOME/Docs"
        // in quotes, close is 11 and the ten characters between the quotes are kept.
        size_t close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        // rfind from position 0 tests the prefix only. With home "/home/a", "$HOME/Docs" loses its
        // first five characters and becomes "/home/a/Docs".
        if (value.rfind("$HOME", 0) == 0) {
            std::string home = userHomeFolder();
            if (home.empty()) return {};
            value = home + value.substr(5);
        }
        // A relative or empty value does not end the search; a later line for the same key may
        // still serve.
        if (value.empty() || value[0] != '/') continue;
        dropTrailingSlashes(value);
        // A user folder set to the home folder itself means "none".
        if (value == userHomeFolder()) continue;
        return value;
    }
    return {};
}

std::string userFolder(const char *key, const char *fallback) {
    std::string found = userDirsEntry(key);
    if (!found.empty()) return found;
    std::string home = userHomeFolder();
    if (home.empty()) return {};
    // With "/" as home this gives "/Documents", not "//Documents". The folder is neither checked
    // nor made here.
    return (home == "/" ? "" : home) + "/" + fallback;
}

} // namespace

// An absolute HOME wins; an unset, empty or relative one falls through to the password entry. The
// result is empty when neither gives an absolute path, so callers test for that before appending
// to it.
std::string userHomeFolder() {
    std::string home;
    const char *env = getenv("HOME");
    if (env && env[0] == '/') {
        home = env;
    } else {
        // getpwuid_r rather than getpwuid: the record stays ours on any thread.
        struct passwd pw, *found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    dropTrailingSlashes(home);
    return home;
}

// Makes each missing parent in turn: "/a/b" calls mkdir on "/a", then on "/a/b". Starting at 1
// skips the leading slash, which would otherwise give an empty part.
bool makeFolders(const std::string &path) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        // EEXIST is also what a plain file in the way reports, so the isFolder test at the end
        // decides the result.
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
        std::string home = userHomeFolder();
        if (home.empty()) return {};
        folder = home + "/.config";
    }
    dropTrailingSlashes(folder);
    // The result of makeFolders is not passed on: the path comes back even when the folder could
    // not be made.
    if (create) makeFolders(folder);
    return folder;
}

std::string userDocumentsFolder() { return userFolder("DOCUMENTS", "Documents"); }

std::string userDesktopFolder() { return userFolder("DESKTOP", "Desktop"); }

std::string commonAppDataFolder() {
    const char *dirs = getenv("XDG_DATA_DIRS");
    if (dirs) {
        std::string all(dirs);
        size_t at = 0;
        // Takes the first absolute entry, skipping empty and relative ones:
        // "share::/opt/share/:/usr/share" gives "/opt/share". If none qualifies, the fixed default
        // below is used.
        while (at <= all.size()) {
            size_t end = all.find(':', at);
            if (end == std::string::npos) end = all.size();
            std::string one = all.substr(at, end - at);
            if (!one.empty() && one[0] == '/') {
                dropTrailingSlashes(one);
                return one;
            }
            at = end + 1;
        }
    }
    return "/usr/local/share";
}

std::string currentFolder() {
    char buf[4096];
    // Fails when the path does not fit the buffer or the current folder has been removed; the
    // caller then gets an empty string.
    if (!getcwd(buf, sizeof buf)) return {};
    return buf;
}

} // namespace tessel::platform
