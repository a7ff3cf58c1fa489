// The process-wide barrier over Linux's membarrier call (private expedited
// command): the kernel interrupts every CPU that runs a thread of this
// process and makes it execute a full barrier.
#include "platform/process_barrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace tessel::platform {

namespace detail {
std::atomic<bool> processBarrierReady{false};
} // namespace detail

namespace {

std::once_flag initOnce;
bool supported = false;

long membarrier(int cmd) { return syscall(__NR_membarrier, cmd, 0, 0); }

} // namespace

bool processBarrierInit() {
    std::call_once(initOnce, [] {
        long cmds = membarrier(MEMBARRIER_CMD_QUERY);
        if (cmds < 0 || !(cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return;
        if (membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) != 0) return;
        supported = true;
        detail::processBarrierReady.store(true, std::memory_order_release);
    });
    return supported;
}

void processBarrier() {
    // A reader that saw the ready flag uses only a compiler barrier, so the
    // writer must be sure to take the system call: call_once makes the
    // registration visible here before the flag is tested.
    if (processBarrierInit() && membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

} // namespace tessel::platform
