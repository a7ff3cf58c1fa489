// Inside view of trace mode: the flags that the tracer, the watchpoints and
// the application share, and the end of a pending trace-mode exit, which
// the tracer runs once the stopped message has unwound.
#pragma once

#include <cstdint>

#include "tessel/app/trace.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// All 0 or 1; main thread only.
struct TraceState {
    uint8_t on = 0;          // trace mode is on
    uint8_t paused = 0;      // the tracer is stopped at a traced message
    uint8_t nested = 0;      // that stop runs a nested event loop
    uint8_t endPending = 0;  // the end waits for the stopped message
    uint8_t stepRequest = 0; // step once more
};
TraceState &traceState();

// Clears trace mode, unticks "traceenable", leaves watchpoint stepping and
// releases trace mode's overdrive lock.
void traceFinishEnd();

// What leaving watchpoint stepping runs (the watchpoint code installs it:
// it frees its pending step records and refreshes its window).
void setWatchpointTraceEnd(void (*leave)());

// The list of every patch-cord watchpoint (the watchpoint code installs it;
// not owned): "removeallwiretaps" is enabled while it holds one.
void setWatchpointList(t_linklist *list);
t_atom_long watchpointCount();

} // namespace tessel::app
