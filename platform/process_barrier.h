// An asymmetric memory barrier: frequent readers pay only a compiler
// barrier while a rare writer makes every running thread of the process
// pass a full barrier. Where the system cannot do that, readers fall back
// to a full fence of their own and the writer's barrier is a plain fence.
#pragma once

#include <atomic>

namespace tessel::platform {

namespace detail {
// Set once the process-wide barrier is available; never cleared.
extern std::atomic<bool> processBarrierReady;
} // namespace detail

// Makes the process-wide barrier available (once; later calls return at
// once). Returns whether the system supports it.
bool processBarrierInit();

// The reader's half: orders the reader's earlier stores before its later
// loads against any writer that calls processBarrier.
inline void readerBarrier() {
    if (detail::processBarrierReady.load(std::memory_order_relaxed))
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

// The writer's half: on return every thread of the process has passed a full
// barrier since the call began (or, without system support, this thread has).
void processBarrier();

} // namespace tessel::platform
