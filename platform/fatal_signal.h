// The process's last word on a fatal fault: a handler for the fault signals
// that runs a writer on an alternate stack, then lets the system's default
// action end the process. Everything the writer calls must be
// async-signal-safe: no allocation, no stdio, no locks; the helpers below
// are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::platform {

// Runs on the faulting thread inside the signal handler.
using FatalSignalWriter = void (*)(int signal, const void *faultAddress);

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP
// and SIGSYS, and an alternate signal stack for the calling thread. Loads
// what the backtrace needs now, so the handler never has to. False when the
// system refuses.
bool installFatalSignalHandler(FatalSignalWriter writer);

// A stack overflow leaves the faulting thread no stack to run the handler
// on, so every thread the runtime starts holds one of these for its whole
// life: an alternate signal stack of its own, given back when it ends.
class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack &) = delete;
    ThreadSignalStack &operator=(const ThreadSignalStack &) = delete;

private:
    void *block_ = nullptr;
};

// The signal's name ("SIGSEGV"), or "signal" for one without a name here.
const char *fatalSignalName(int signal);

// Async-signal-safe helpers for the writer. A dump handle is -1 when the
// file could not be made.
intptr_t dumpFileCreate(const char *path); // replaces a file of that name
void dumpFileWrite(intptr_t handle, const char *text, size_t length);
void dumpFileWriteText(intptr_t handle, const char *text);
void dumpFileClose(intptr_t handle);
void dumpMakeFolders(const char *path); // every missing level; existing folders are fine
void dumpWriteBacktrace(intptr_t handle);
// One line per loaded module: its address range and file.
void dumpWriteModules(intptr_t handle);
// Seconds since 1970 (UTC) by the wall clock.
int64_t dumpWallClockSeconds();
// The calling thread's system identifier.
int64_t dumpThreadId();
// Sleeps about a millisecond (a writer's wait for another one).
void dumpPause();

} // namespace tessel::platform
