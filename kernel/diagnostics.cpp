// The diagnostic flag: read on paths that may run on any thread.
#include "kernel/diagnostics.h"

#include <atomic>

namespace {
std::atomic<bool> flag{false};
}

namespace tessel::kernel {

bool diagnosticsOn() { return flag.load(std::memory_order_relaxed); }
void setDiagnostics(bool on) { flag.store(on, std::memory_order_relaxed); }

} // namespace tessel::kernel
