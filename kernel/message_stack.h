// Inside view of the message stack: the records, the pushing and popping of
// the message tracer's nodes, and the do-nothing answers of the application
// object's trace messages (nothing switches trace mode on from the menus).
#pragma once

#include "tessel/kernel/message_stack.h"

namespace tessel::kernel {

constexpr int kMsgStackMaxAtoms = 256;
constexpr int kMsgStatsMaxAtoms = 4;

struct MsgStackNode {
    t_object ob;
    MsgStackNode *older, *newer;
    t_symbol *selector;
    int16_t argc; // at most kMsgStackMaxAtoms
    t_atom argv[kMsgStackMaxAtoms];
    t_object *source;
    t_object *destination; // an inlet is replaced by its owner
    int32_t outletIndex;   // within the source
    int32_t watchpoint;
};

struct MsgStackStats {
    t_object ob;
    t_class *objectClass;
    t_symbol *selector;
    int16_t argc; // at most kMsgStatsMaxAtoms
    t_atom argv[kMsgStatsMaxAtoms];
    t_linklist *children; // freed with the node
    double start, end;
};

struct MsgStack {
    t_object ob;
    uint32_t threadId;
    int32_t clients;
    MsgStackNode *bottom, *top;
    MsgStackStats *statsRoot, *statsCurrent;
    t_linklist *finishedStats;
    t_critical lock; // guards the node lists
};

// The application object's trace messages ("traceenable", "tracedisable",
// "tracestep", "tracecontinue", "traceabort", "tracepause",
// "traceautostep"): each answers 0 and does nothing.
extern const char *const kTraceMessages[7];
void *traceMessage(t_object *x, ...);

} // namespace tessel::kernel

namespace tessel::kernel {

// The calling thread's stack gains a node for a message being delivered
// (null when no node can be made); the node is taken off again, and freed,
// once the delivery has returned. Deliveries nest on their thread, so the
// node taken off is always the top one.
MsgStackNode *msgStackPush(t_object *stack, t_symbol *s, int16_t argc, const t_atom *argv, t_object *source,
                           t_object *destination, int32_t outletIndex, int32_t watchpoint);
void msgStackPop(t_object *stack, MsgStackNode *node);
// Whether the stack holds no node.
bool msgStackEmpty(t_object *stack);

} // namespace tessel::kernel
