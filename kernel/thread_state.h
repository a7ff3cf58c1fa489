// Process-wide thread state of the kernel: the main thread, the per-thread
// marks for scheduler and audio threads, the global lock, and the hook that
// releases a scheduler thread's send state when it ends.
#pragma once

#include "platform/mutex.h"
#include "platform/thread.h"
#include "tessel/kernel/thread.h"

namespace tessel::kernel {

// Run once on the main thread before any other kernel service.
void threadLayerInit();

platform::ThreadId mainThreadId();
void *mainThreadStackLimit();

// The global lock (critical-section handle 0 or -1).
platform::RecursiveMutex &globalLock();

// Marks the calling thread as one that runs scheduler passes outside the
// main thread; its value is the thread's stack limit.
void markSchedulerThread();

// Called on a scheduler thread just before it ends (the outlet layer frees
// its per-thread send state here).
using ThreadEndHook = void (*)();
void setSchedulerThreadEndHook(ThreadEndHook hook);

// Runs the quit tasks newest first, freeing each after it ran.
void runQuitTasks();

} // namespace tessel::kernel
