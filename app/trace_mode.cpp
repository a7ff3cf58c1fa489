// Leaving trace mode. Trace mode holds the scheduler's overdrive through
// one overdrive lock; leaving it gives that lock back. When the tracer is
// stopped inside a message in a nested loop, the loop is told to end and
// the exit completes only after the stopped message has unwound, so the
// message never finishes with trace mode half torn down.
//
// Trace mode's flags (on, paused, nested, end pending, step request) are the
// kernel's, whose outlet path reads them (kernel/trace_state.h). A quit is refused while trace mode
// is on. Debug values are attributes of the one `tesseldebug` object
// (app/trace_debug_values.cpp).
#include "app/trace_mode.h"

#include "app/state_messages.h"
#include "app/tessel_object.h"
#include "kernel/main_thread.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

TraceState &state = kernel::traceState();
void (*watchpointTraceEnd)() = nullptr;
t_linklist *watchpoints = nullptr;
void (*watchpointRemoval)() = nullptr;

} // namespace

void setWatchpointTraceEnd(void (*leave)()) { watchpointTraceEnd = leave; }

void setWatchpointList(t_linklist *list) { watchpoints = list; }
t_atom_long watchpointCount() { return watchpoints ? linklist_getsize(watchpoints) : 0; }

void setWatchpointRemoval(void (*removeAll)()) { watchpointRemoval = removeAll; }
void removeAllWatchpoints() {
    if (watchpointRemoval) watchpointRemoval();
}

void traceFinishEnd() {
    state.on = 0;
    state.endPending = 0;
    jmenu_command_setstate(gensym("traceenable"), 0);
    if (watchpointTraceEnd) watchpointTraceEnd();
    // Leaving stepping may have let a watchpoint turn tracing on again.
    if (state.on) return;
    // The last lock restores the state saved before tracing; an inner
    // release leaves overdrive on for the other holder. Without `tessel`
    // only the count goes down.
    if (overdriveLockCount() > 0) tessel_unlockoverdrive(tesselObject(), 0);
}

} // namespace tessel::app

using namespace tessel::app;

void trace_end(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!state.on) return;
    state.stepRequest = 0;
    if (state.paused && state.nested) {
        state.paused = 0;
        state.endPending = 1;
        if (auto *app = static_cast<t_object *>(gensym("tesselapplication")->s_thing))
            object_method(app, gensym("quit"), reinterpret_cast<void *>(0));
        return;
    }
    traceFinishEnd();
}

int32_t trace_isheld(void) { return state.on && state.paused ? 1 : 0; }
int32_t trace_canpause(void) { return state.on && !state.paused && !state.endPending ? 1 : 0; }
