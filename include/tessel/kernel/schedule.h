/* Scheduled calls: one-shot method calls at a later time without a clock of
 * the caller's own. The call and copies of its atoms are kept in an element
 * with its own clock on the owner's scheduler, run once and freed; the
 * defer forms hand the call to the main thread when it falls due. Freeing
 * the owner first drops the call. Scheduled queues hand 64-bit values from
 * one thread to a function in the scheduler, up to 32 per run. */
#ifndef TESSEL_KERNEL_SCHEDULE_H
#define TESSEL_KERNEL_SCHEDULE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* fn is called as fn(owner, selector, argc, argv). Results: 0, or -1 when
 * the call could not be made (also for a time or delay that is not a
 * finite number). Times are absolute logical times (a time
 * already past runs at once); delays count from now, negative ones as 0. */
TESSEL_API t_max_err schedule(void *owner, method fn, int32_t time, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API t_max_err schedulef(void *owner, method fn, double time, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API t_max_err schedule_delay(void *owner, method fn, int32_t delay, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API t_max_err schedule_fdelay(void *owner, method fn, double delay, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API t_max_err schedule_defer(void *owner, method fn, int32_t delay, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API t_max_err schedule_fdefer(void *owner, method fn, double delay, t_symbol *s, int16_t argc, t_atom *argv);

/* A scheduled queue: fn(owner, value) runs on the scheduler's thread for
 * each queued value, in order. One thread pushes. Free it with freeobject. */
TESSEL_API t_object *schedule_queue_new(void *owner, method fn);
/* 0, or -1 when the queue is full (the value is dropped). */
TESSEL_API t_max_err schedule_queue(t_object *queue, t_atom_long value);

TESSEL_END_DECLS

#endif
