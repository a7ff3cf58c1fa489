// The desktop's opener is xdg-open, looked up once per call in the folders
// of PATH (absolute folders only: a relative entry would make the current
// folder decide which program runs).
#include "platform/document_opener.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include <unistd.h>

#include "platform/process.h"

namespace tessel::platform {

namespace {

std::mutex openerLock;
std::string openerOverride;

std::string findOnPath(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::stringstream folders(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty() || folder[0] != '/') continue;
        std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

} // namespace

void setDesktopOpener(const std::string &program) {
    std::lock_guard<std::mutex> hold(openerLock);
    openerOverride = program;
}

bool openWithDesktop(const std::string &target, int *err) {
    std::string program;
    {
        std::lock_guard<std::mutex> hold(openerLock);
        program = openerOverride;
    }
    if (program.empty()) program = findOnPath("xdg-open");
    if (program.empty()) {
        if (err) *err = ENOENT;
        return false;
    }
    errno = 0;
    if (spawnProcess(program, {target}) == 0) {
        if (err) *err = errno ? errno : ENOEXEC;
        return false;
    }
    return true;
}

} // namespace tessel::platform
