// The message tracer. While trace mode is on, each delivery of a send made
// on the main thread (or on any thread while no scheduler runs off the main
// thread, so that every message of the patch passes it there) stands as a
// node of the thread's message stack until it returns: the debugger's view
// of the messages in flight, and what keeps an object in use from being
// deleted or its patcher closed meanwhile.
//
// A delivery along a connection in break mode, or any delivery while a step
// is requested, first stops: the tracer raises the paused flag, opens the
// cord's patcher and makes the cord pulse, and runs a nested main-thread
// loop until a step or continue command, or the end of trace mode, quits
// it. Only the main thread stops, since only it can run that loop. When the
// end of trace mode was asked for during the stop, it completes once the
// stopped message and every traced message around it have returned, so the
// message never finishes with trace mode half torn down.
#include "kernel/tracer.h"

#include "kernel/message_stack.h"
#include "kernel/patcher_services.h"
#include "kernel/scheduler.h"
#include "kernel/static_symbols.h"
#include "kernel/trace_state.h"
#include "object/liveness.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

#include "kernel/inlet.h"
#include "kernel/outlet.h"

namespace tessel::kernel {

namespace detail {
constinit TraceState traceState{};
} // namespace detail

namespace {

std::atomic<void (*)()> endFinisher{nullptr};

bool recordsOnThisThread() { return systhread_ismainthread() || !passesOffMainThread(); }

t_object *destinationOf(Connection *c) {
    t_object *r = c->receiver;
    if ((connectionFlags(c) & kConnToInlet) && isInlet(r)) return reinterpret_cast<t_inlet *>(r)->owner;
    return r;
}

int32_t outletIndexOf(t_outlet *x) {
    t_object *owner = x->owner;
    if (!owner || !object::isLiveObject(owner)) return -1;
    for (t_atom_long i = 0, n = outlet_count(owner); i < n; ++i)
        if (outletNthOfLive(owner, i) == x) return int32_t(i);
    return -1;
}

// The number of the watchpoint that monitors the connection, 0 for none.
int32_t watchpointOf(Connection *c) {
    if (!(connectionFlags(c) & (kConnMonitored | kConnBreak))) return 0;
    void *mon = nullptr;
    if (object_obex_lookup(&c->ob, ps_monitor, &mon) != KERNEL_ERR_NONE || !mon || !object::isLiveObject(mon))
        return 0;
    return int32_t(object_attr_getlong(mon, gensym("id")));
}

t_object *cordOf(t_outlet *x, Connection *c) {
    auto find = patcherServices().cordOfConnection;
    return find ? find(x, c->receiver) : nullptr;
}

void pulsate(t_object *cord, bool on) {
    if (cord && object::isLiveObject(cord)) object_method(cord, gensym("pulsate"), reinterpret_cast<void *>(on ? 1 : 0));
}

// Stops before the delivery until the nested loop is quit. Answers false
// when no loop can run (no application object): the message then passes.
bool stopAt(t_outlet *x, Connection *c) {
    auto *app = static_cast<t_object *>(gensym("tesselapplication")->s_thing);
    if (!app || !object::isLiveObject(app)) return false;
    TraceState &state = traceState();
    state.stepRequest = 0;
    state.paused = 1;
    t_object *cord = cordOf(x, c);
    if (cord) {
        if (auto patcherOf = patcherServices().patcherOfObject)
            if (t_object *patcher = patcherOf(x->owner)) object_method(patcher, gensym("vis"));
        pulsate(cord, true);
    }
    state.nested = 1;
    object_method(app, gensym("run"));
    state.nested = 0;
    state.paused = 0;
    // The loop may have removed the cord, and the connection with it; the
    // outlet is not read again (its owner may be gone too).
    if (connectionDelivers(c)) pulsate(cord, false);
    return true;
}

} // namespace

void setTraceEndFinisher(void (*finish)()) { endFinisher.store(finish, std::memory_order_release); }

TraceFrame::TraceFrame(t_outlet *x, Connection *c, uint32_t flags, const TracedMessage &m) {
    if (!recordsOnThisThread()) return;
    stack_ = msg_stack_current();
    node_ = msgStackPush(stack_, m.selector, m.argc, m.argv, x->owner, destinationOf(c), outletIndexOf(x),
                         watchpointOf(c));
    TraceState &state = traceState();
    if (!systhread_ismainthread() || state.paused) return;
    if (((flags & kConnBreak) || state.stepRequest) && stopAt(x, c)) delivers_ = connectionDelivers(c);
}

TraceFrame::~TraceFrame() {
    if (!stack_) return;
    msgStackPop(stack_, node_);
    TraceState &state = traceState();
    if (!state.endPending || !msgStackEmpty(stack_) || !systhread_ismainthread()) return;
    if (auto finish = endFinisher.load(std::memory_order_acquire)) finish();
}

} // namespace tessel::kernel
