// Inside view of setclock objects for the time values that schedule on
// them. A client clock on a setclock's chain is in the kernel's clock-list
// form: its list pointer names the chain and its due time is on the
// setclock's timeline, so clock_unset takes it out like any other.
#pragma once

#include "kernel/scheduler.h"
#include "tessel/builtins/setclock.h"

struct _setclock {
    t_object ob;
    t_clock *clock; // runs the tick; made on activation
    ClockList chain;
    t_symbol *name;
    int32_t mode;
    double time;        // ms on its own timeline
    double lastupdate;  // ms of scheduler time (interp, mul)
    double factor;      // mul: the speed factor
    double interval;    // ms between ticks
    double increment;   // per tick: interval / factor (mul), 1/1024 ms (interp)
    double accumulator; // interp: time x 1024
    double lastdelta;   // interp: the last number received
    double base;        // interp: the time at the last number
    t_setclock *following;
    t_setclock *next;    // the process-wide list, newest first
    t_setclock *primary; // the holder of the name when this one forwards
    t_symbol *modesym;
    t_outlet *out;
    char listed;
};

namespace tessel::builtins::time {

// The modes of a setclock; 0 is inactive.
enum SetclockMode : int32_t {
    kSetclockNone = 0,
    kSetclockPass = 1,
    kSetclockAdd = 2,
    kSetclockExt = 4,
    kSetclockInterp = 5,
    kSetclockMul = 6,
    kSetclockSmpte = 7
};

// The live setclock bound to the name, or null.
t_setclock *setclockBoundTo(t_symbol *name);
// Whether the clock waits on the setclock's chain.
bool setclockHolds(t_setclock *s, t_clock *c);
// The due time of a clock that is set (on a chain or a scheduler list), in
// the time of whatever holds it; false when it is not set.
bool clockDueTime(t_clock *c, double *due);
// The setclock's own time field.
double setclockTimeField(t_setclock *s);

} // namespace tessel::builtins::time
