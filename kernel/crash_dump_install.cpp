// Installs the crash-dump writer when the runtime library is loaded, before
// any start-up step runs. Nothing refers to this file, so it reaches only
// libTesselAPI.so (which takes the whole core archive); programs that link
// the archive itself, like the tests, install the writer when they mean to.
#include "kernel/crash_dump.h"

namespace {

#ifndef TESSEL_SANITIZED
// Under the sanitizers their own fault report is worth more than a dump.
struct InstallAtLoad {
    InstallAtLoad() { tessel::kernel::crashDumpInstall(); }
} installAtLoad;
#endif

} // namespace
