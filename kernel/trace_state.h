// Trace mode's state, which the outlet path reads on every send: the flags
// the tracer, the watchpoints and the application share, and the ending of
// a pending trace-mode exit that the application installs.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessel::kernel {

// All 0 or 1. Written on the main thread only; `on` is read by senders on
// every thread.
struct TraceState {
    uint8_t on = 0;          // trace mode is on
    uint8_t paused = 0;      // the tracer is stopped at a traced message
    uint8_t nested = 0;      // that stop runs a nested event loop
    uint8_t endPending = 0;  // the end waits for the stopped message
    uint8_t stepRequest = 0; // stop at the next delivery
};

namespace detail {
extern constinit TraceState traceState;
} // namespace detail

inline TraceState &traceState() { return detail::traceState; }

// The outlet path's one test while trace mode is off.
inline bool traceOn() {
    return std::atomic_ref<uint8_t>(detail::traceState.on).load(std::memory_order_relaxed) != 0;
}

// What completes a trace-mode exit that waited for the stopped message to
// unwind (the application installs it: it clears trace mode, leaves
// watchpoint stepping and gives back the overdrive lock).
void setTraceEndFinisher(void (*finish)());

} // namespace tessel::kernel
