/* Clocks and schedulers: a clock calls its function at a logical time in
 * milliseconds; schedulers keep clocks in a time-ordered list. One global
 * scheduler serves the program; others may run in their own time or be
 * chained to it. While a clock runs on time (within the slop), the current
 * time is the clock's own logical time, so timed events keep exact spacing
 * even when a pass runs a little late. Schedulers are objects. */
#ifndef TESSEL_KERNEL_CLOCK_H
#define TESSEL_KERNEL_CLOCK_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Clocks. fn is called as fn(owner). Free a clock with freeobject. */
TESSEL_API t_clock *clock_new(void *owner, method fn);
TESSEL_API t_clock *clock_new_withscheduler(void *owner, method fn, t_object *scheduler);
TESSEL_API void clock_delay(t_clock *c, t_atom_long ms);
TESSEL_API void clock_fdelay(t_clock *c, double ms);
TESSEL_API void clock_fdelay2(t_clock *c, double delay, double offset);
TESSEL_API void clock_set(t_clock *c, t_atom_long time);
TESSEL_API void clock_fset(t_clock *c, double time);
TESSEL_API void clock_fset2(t_clock *c, double time, double offset);
TESSEL_API void clock_unset(t_clock *c);
/* The calling thread's current time in milliseconds. (The system's C
 * library owns the name clock_gettime, so the kernel's carries a prefix.) */
TESSEL_API double tessel_clock_gettime(void);
TESSEL_API void clock_getftime(double *time);
TESSEL_API void clock_getftime_nocache(double *time);

/* Schedulers. */
TESSEL_API t_object *scheduler_new(void);
TESSEL_API t_object *scheduler_set(t_object *s);
TESSEL_API t_object *scheduler_get(void);
TESSEL_API t_object *scheduler_fromobject(t_object *x);
TESSEL_API t_atom_long scheduler_run(t_object *s, double until);
TESSEL_API void scheduler_gettime(t_object *s, double *time);
TESSEL_API void scheduler_settime(t_object *s, double time);
TESSEL_API void scheduler_getaudioschedulertime(t_object *s, double *time);
TESSEL_API void scheduler_setaudioschedulertime(t_object *s, double time);
TESSEL_API void scheduler_shift(t_object *s, double ms);
TESSEL_API void scheduler_purgeowner(t_object *s, t_object *x);

/* Scheduler control. */
TESSEL_API int32_t sched_setpollthrottle(int32_t n, int32_t *old);
TESSEL_API int32_t sched_isinpoll(void);
TESSEL_API void sched_suspend(void);
TESSEL_API void sched_resume(void);
TESSEL_API void sched_set_takeover(int32_t on);

/* The record bound to the symbol "__takeover", through which an outside
 * audio driver runs the scheduler: it writes time, then calls tick. */
typedef struct _sched_takeover {
    void (*tick)(void);
    void (*set_takeover)(int32_t on);
    double time; /* milliseconds, written by the driver */
    double samplerate_khz;
    double ms_per_sample;
    double samplerate_khz_2;
    double ms_per_sample_2;
    int32_t *driver_value;
    int64_t spare;
    uint8_t *overdrive;
} t_sched_takeover;

TESSEL_END_DECLS

#endif
