// Inside view of time values and of the per-owner interface that holds
// them, shared by the values and the time attributes of their owners.
#pragma once

#include <utility>
#include <vector>

#include "tessel/builtins/time.h"

struct _time {
    t_object ob;
    double ticks;
    double ms;
    double samples; // the value in the unit "samples"
    double lookahead;
    t_symbol *unit;
    t_symbol *name; // the attribute name: the key in the owner's table
    int32_t flags;  // TIME_OPT
    t_object *owner;
    t_clock *clock;     // fixed units
    t_itmclock *tclock; // tempo-relative units
    method callback;
    t_symbol *eventlist;
    t_symbol *listenattr; // the owner's attribute that follows the value in ms
    double nextallowed;   // ms or ticks (time_schedule_limit)
    t_time *limitquantum;
    char defer;
    char listening;
    char pending;
    t_itm_bbu triple; // the last bars.beats.units given
    t_symbol *clockname;
    t_object *target; // what the callback receives
};

namespace tessel::builtins::time {

// The time values of one owner and the transport they all use, stored in
// the owner's obex under "time" and freed with it.
struct TimeInterface {
    t_object ob;
    std::vector<std::pair<t_symbol *, t_time *>> *table;
    t_itm *transport; // held with one reference
};

// The owner's interface, made (for the transport of that name) when missing
// and create is set.
TimeInterface *interfaceOf(t_object *owner, bool create, t_symbol *transportName);
// Parses and stores a value (the attribute setter and time_setvalue).
void setValueFromAtoms(t_time *t, t_atom_long argc, t_atom *argv);

} // namespace tessel::builtins::time
