// Other processes of the machine: starting a program with an argument
// vector (never through a shell), listing processes, their executables and
// whether they still run, the identity of a file, and bringing a process's
// window to the front.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::platform {

// Starts the program with argv[0] = path and the arguments after it, in
// this process's environment and current folder. The child is reaped when
// it ends, so it never lingers. Its id, or 0 when it could not be started.
int spawnProcess(const std::string &path, const std::vector<std::string> &args);

int currentProcessId();
// The ids of the processes the system lists, ascending.
std::vector<int> processIds();
// True while the process exists and has not ended.
bool processRunning(int pid);
// The full path of the process's executable; false when it cannot be read.
bool processExecutable(int pid, std::string *path);

// The device and file number that name a file (following links).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};
bool fileIdentity(const std::string &path, FileIdentity *id);

// True when the file is an executable of this build's kind (its object
// format, width and machine).
bool isNativeExecutable(const std::string &path);

// Raises and focuses the first top-level window (topmost first) that the
// process owns and that has a title; false when there is none or no display.
bool activateProcessWindow(int pid);

} // namespace tessel::platform
