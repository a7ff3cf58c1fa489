// Inside view of the crash-dump writer: installation, and the writer itself
// for tests that make a dump without a fault.
#pragma once

namespace tessel::kernel {

// Sets the dump base name, clears the in-crash flag, works out the dump
// folder from the user's application-data folder and installs the fatal-
// signal handler. Everything the handler needs is computed here, since the
// handler may not allocate. False when the handler could not be installed.
bool crashDumpInstall();

// Writes one dump for the signal as the handler does. Only the first call
// in the process writes: a later one on the same thread returns at once,
// one on another thread first waits for the writer to finish. True when a
// dump file was written.
bool crashDumpWrite(int signal, const void *faultAddress);

// Called from the timer thread's tick: remakes the local-time rule the
// handler reads once the daylight-saving change it knows of has passed.
void crashDumpRefreshLocalTime();

// The folder the dumps go to, as worked out at installation ("" before).
const char *crashDumpFolder();

} // namespace tessel::kernel
