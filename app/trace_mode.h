// Inside view of trace mode: the flags that the tracer, the watchpoints and
// the application share, and the end of a pending trace-mode exit, which
// the tracer runs once the stopped message has unwound.
#pragma once

#include <cstdint>

#include "kernel/trace_state.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// The kernel's trace state, which its outlet path reads.
using kernel::TraceState;
using kernel::traceState;

// Clears trace mode, unticks "traceenable", leaves watchpoint stepping and
// releases trace mode's overdrive lock. The tracer runs it when an end that
// waited for the stopped message can complete (installed at start-up).
void traceFinishEnd();

// What leaving watchpoint stepping runs (the watchpoint code installs it:
// it frees its pending step records and refreshes its window).
void setWatchpointTraceEnd(void (*leave)());

// The list of every patch-cord watchpoint (the watchpoint code installs it;
// not owned): "removeallwiretaps" is enabled while it holds one.
void setWatchpointList(t_linklist *list);
t_atom_long watchpointCount();

// What "removeallwiretaps" of `tessel` runs (the watchpoint code installs
// it): every watchpoint is removed.
void setWatchpointRemoval(void (*removeAll)());
void removeAllWatchpoints();

} // namespace tessel::app
