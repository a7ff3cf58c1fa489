// Inside view of the message stack: the records, and the do-nothing answers
// of the application object's trace messages (nothing records messages on
// the stacks in this runtime, so there is nothing to trace).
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
