// Timers of the host system: periodic tick threads on the monotonic clock
// that sleep to absolute deadlines, and one-shot wakes served by one shared
// thread. Callbacks run on the timer's thread, never under a kernel lock.
#pragma once

#include <cstdint>

namespace tessel::platform {

using TimerId = uint64_t; // 0: none

// Starts a thread that calls tick(user) every periodMs (at least 0.1 ms),
// each deadline an absolute time on the monotonic clock. Ticks missed while
// the callback ran late are skipped rather than delivered in a burst.
// Returns 0 when the thread cannot be started.
TimerId startPeriodicTimer(double periodMs, void (*tick)(uint64_t user), uint64_t user);

// Stops a periodic timer. From any other thread the call returns once the
// timer's thread has ended (no tick runs after it); from the timer's own
// thread (a tick that remakes its timer) the thread ends after that tick.
void stopPeriodicTimer(TimerId id);

// Calls fn(arg) once, delayMs from now, on the shared one-shot thread.
TimerId startOneShotTimer(double delayMs, void (*fn)(void *arg), void *arg);

// Cancels a one-shot wake. When it returns, fn is neither pending nor
// running (unless the caller is that very callback). Returns false when the
// wake had already run or was unknown.
bool cancelOneShotTimer(TimerId id);

// The outcome of the last attempt to raise a periodic timer thread's
// priority: realtime when the system granted real-time scheduling, raised
// when it granted at least a higher ordinary priority, error the system's
// refusal code of the last step tried (0 when nothing was refused).
struct TimerPriority {
    bool realtime = false;
    bool raised = false;
    int error = 0;
};
TimerPriority lastTimerPriority();

} // namespace tessel::platform
