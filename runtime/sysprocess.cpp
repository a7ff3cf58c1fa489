// Processes: a program is launched with its arguments as a vector (the
// argument text is split as a command line, and no shell ever reads it),
// found among the running processes by the identity of its executable file,
// tested for life and architecture, and its window brought to the front.
#include "runtime/sysprocess.h"

#include <cstring>

#include "platform/process.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/thread.h"
#include "tessel/runtime/sysprocess.h"

namespace tessel::runtime {

std::vector<std::string> splitCommandLine(const char *text) {
    std::vector<std::string> out;
    if (!text) return out;
    const char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (p[n] == '\\') ++n;
                if (p[n] == '"') {
                    arg.append(n / 2, '\\');
                    p += n;
                    if (n % 2) { // an escaped quote
                        arg += '"';
                        ++p;
                    }
                } else {
                    arg.append(n, '\\');
                    p += n;
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') { // two quotes inside a group: one
                    arg += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
            } else {
                arg += *p++;
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

int32_t fitsArchitecture(int32_t pid, int attempts) {
    std::string path;
    for (int i = 0; i < attempts; ++i) {
        if (platform::processExecutable(pid, &path)) break;
        path.clear();
        systhread_sleep(100); // a process that is just starting may not show its file yet
    }
    return !path.empty() && platform::isNativeExecutable(path) ? 1 : 0;
}

} // namespace tessel::runtime

using namespace tessel;

int32_t sysprocess_launch(const char *path, const char *arguments) {
    if (!path || !*path) return 0;
    return platform::spawnProcess(path, runtime::splitCommandLine(arguments));
}

int32_t sysprocess_getid(const char *path) {
    platform::FileIdentity wanted;
    if (!path || !platform::fileIdentity(path, &wanted)) return 0;
    // A process whose executable cannot be looked at (another user's) is
    // passed over.
    for (int pid : platform::processIds()) {
        platform::FileIdentity id;
        if (platform::fileIdentity("/proc/" + std::to_string(pid) + "/exe", &id) && id == wanted) return pid;
    }
    return 0;
}

int32_t sysprocess_getcurrentid(void) { return platform::currentProcessId(); }

int32_t sysprocess_isrunning(int32_t pid) { return platform::processRunning(pid) ? 1 : 0; }

t_max_err sysprocess_activate(int32_t pid) { return platform::activateProcessWindow(pid) ? 0 : -1; }

int32_t sysprocess_fitsarch(int32_t pid) { return runtime::fitsArchitecture(pid, 50); }

t_max_err sysprocess_getpath(int32_t pid, char **path) {
    if (!path) return -1;
    std::string exe;
    if (!platform::processExecutable(pid, &exe)) return -1;
    auto *block = static_cast<char *>(sysmem_newptr(exe.size() + 1));
    if (!block) return -1;
    std::memcpy(block, exe.c_str(), exe.size() + 1);
    *path = block;
    return 0;
}
