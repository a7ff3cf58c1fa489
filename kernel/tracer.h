// The message tracer's part of the outlet path: while trace mode is on, each
// delivery of a send is recorded in the sending thread's message stack for
// as long as it runs, and a delivery along a break connection (or any
// delivery while a step is requested) stops first in a nested main-thread
// loop until a step or continue ends it.
#pragma once

#include <cstdint>

#include "kernel/connection.h"
#include "tessel/kernel/types.h"

namespace tessel::kernel {

struct MsgStackNode;

// The message a traced send carries, as atoms (a value message is one atom
// kept here).
struct TracedMessage {
    t_symbol *selector = nullptr;
    int16_t argc = 0;
    t_atom *argv = nullptr;
    t_atom value;
};

// One delivery while trace mode is on, made just before the delivery and
// ended just after it. A frame that waited in a break answers whether its
// connection still delivers.
class TraceFrame {
public:
    TraceFrame(t_outlet *x, Connection *c, uint32_t flags, const TracedMessage &m);
    ~TraceFrame();
    TraceFrame(const TraceFrame &) = delete;
    TraceFrame &operator=(const TraceFrame &) = delete;
    bool delivers() const { return delivers_; }

private:
    t_object *stack_ = nullptr; // the message stack holding node_
    MsgStackNode *node_ = nullptr;
    bool delivers_ = true;
};

} // namespace tessel::kernel
