// The user's own folders: resolved with realpath, so a link in the home
// folder that leads elsewhere does not count as inside it.
#include "platform/own_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/special_folders.h"

namespace tessel::platform {

namespace {

std::string resolved(const std::string &path) {
    char *real = realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

} // namespace

bool isUsersOwnFolder(const std::string &path) {
    std::string home = resolved(userHomeFolder());
    std::string folder = resolved(path);
    if (home.empty() || folder.empty() || home == "/") return false;
    if (folder != home && folder.compare(0, home.size() + 1, home + "/") != 0) return false;
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

} // namespace tessel::platform
