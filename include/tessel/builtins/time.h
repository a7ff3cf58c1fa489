/* Time values: an object's timed setting (an interval, a delay) that users
 * give in any unit and that the object schedules its callback with. Values
 * in fixed units run on a kernel clock (or a named setclock), values in
 * tempo-relative units on a transport clock of the owner's transport, so
 * they follow its tempo, seeks and time signature. A class declares the
 * attribute with class_time_addattr; each instance makes its value with
 * time_new and frees it with freeobject in its own free function. */
#ifndef TESSEL_BUILTINS_TIME_H
#define TESSEL_BUILTINS_TIME_H

#include "tessel/builtins/transport.h"

TESSEL_BEGIN_DECLS

typedef struct _time t_time;

/* Flags of time values (time_new) and time attributes (class bits). */
enum {
    TIME_OPT_POSITION = 0x1,      /* a position: bars and beats from 1, the bar reference applies */
    TIME_OPT_TICKUNITS = 0x2,     /* tempo-relative units only; default unit "ticks" */
    TIME_OPT_FIXEDUNITS = 0x4,    /* fixed units only */
    TIME_OPT_LOOKAHEAD = 0x8,     /* class: a "lookahead" attribute */
    TIME_OPT_SCHEDULE = 0x10,     /* make the kernel clock and the transport clock */
    TIME_OPT_DEFER = 0x20,        /* class: a "defer" attribute; value: clocks run time_tick */
    TIME_OPT_ISFIXED = 0x40,      /* state: the current unit is fixed */
    TIME_OPT_PERMANENT = 0x80,    /* permanent transport clock; setting the value schedules it */
    TIME_OPT_TRANSPORT = 0x100,   /* class: a "transport" attribute */
    TIME_OPT_EVENTLIST = 0x200,   /* class: an "eventlist" attribute */
    TIME_OPT_ASKSCHEDULE = 0x400, /* ask the owner "canschedule" before scheduling after a set */
    TIME_OPT_LISTENTICKSONLY = 0x800,
    TIME_OPT_NOUNIT = 0x1000,  /* itm_format leaves out the unit atom */
    TIME_OPT_HASBBU = 0x2000,  /* state: given as bars.beats.units */
    TIME_OPT_POSITIVE = 0x4000 /* negative parse results become 0 */
};

/* Declares the attribute (type "atom", style "time") and, by the flags,
 * its companions "lookahead", "defer", "transport" and "eventlist". */
TESSEL_API t_max_err class_time_addattr(t_class *c, const char *attrname, const char *attrlabel, int32_t flags);

/* The callback is called as callback(target, defer byte) by time_tick, and
 * as callback(owner) by a clock it drives directly. */
TESSEL_API t_time *time_new(t_object *owner, t_symbol *attrname, method tick, int32_t flags);
TESSEL_API t_time *time_new_custom(t_object *owner, t_symbol *attrname, method tick, int32_t flags, t_object *target);
TESSEL_API t_time *time_getnamed(t_object *owner, t_symbol *attrname);

/* Sets the value from atoms; a selector other than null and "list" comes
 * first. An unreadable value leaves it unchanged. */
TESSEL_API void time_setvalue(t_time *t, t_symbol *s, t_atom_long argc, t_atom *argv);
TESSEL_API t_itm *time_getitm(t_time *t);
TESSEL_API double time_getticks(t_time *t);
TESSEL_API double time_getms(t_time *t);
TESSEL_API t_atom_long time_isfixedunit(t_time *t);
/* Disables the owner's "quantize" and "transport" for a fixed unit. */
TESSEL_API void time_enable_attributes(t_time *t);
/* Phase of the transport within the value (0 to 1), its change per
 * sample (when slope is given) and the current ticks. */
TESSEL_API void time_getphase(t_time *t, double *phase, double *slope, double *ticks);

/* Scheduling; q is a quantum time value or null. */
TESSEL_API void time_schedule(t_time *t, t_time *q);
TESSEL_API void time_now(t_time *t, t_time *q);
/* At most one call per interval; values made with TIME_OPT_DEFER and
 * TIME_OPT_SCHEDULE. */
TESSEL_API void time_schedule_limit(t_time *t, t_time *q);
TESSEL_API void time_stop(t_time *t);
/* The clock function of TIME_OPT_DEFER values. */
TESSEL_API void time_tick(t_time *t);
/* The delay in ticks from now that lands on the quantum's grid. */
TESSEL_API double time_calcquantize(t_time *t, t_itm *x, t_time *q);
/* Keeps the owner's attribute of that name at the value in ms as the
 * tempo changes. */
TESSEL_API void time_listen(t_time *t, t_symbol *attrname, t_atom_long flags);
/* Schedules fixed units on the setclock bound to the name (or on the
 * scheduler when none is), moving a pending clock over. */
TESSEL_API void time_setclock(t_time *t, t_symbol *name);

TESSEL_END_DECLS

#endif
