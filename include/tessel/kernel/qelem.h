/* Queue elements and deferred calls: work that must run on the main thread,
 * or later and only once. A queue element is queued once however often it
 * is set before it runs; the main-thread pump serves the queue in bounded
 * passes. Deferred calls copy a method call and its atoms into a one-shot
 * element that is dropped when its owner is freed first. */
#ifndef TESSEL_KERNEL_QELEM_H
#define TESSEL_KERNEL_QELEM_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Called as fn(owner) on the main thread. */
TESSEL_API t_qelem *qelem_new(void *owner, method fn);
TESSEL_API void qelem_set(t_qelem *q);
TESSEL_API void qelem_front(t_qelem *q);
TESSEL_API void qelem_unset(t_qelem *q);
TESSEL_API void qelem_free(t_qelem *q);
TESSEL_API void qelem_idleset(t_qelem *q);
TESSEL_API void qelem_idlefront(t_qelem *q);
TESSEL_API void qelem_idleunset(t_qelem *q);
TESSEL_API void qelem_idlefree(t_qelem *q);

/* Deferred calls: fn(owner, selector, argc, argv) on the main thread, with
 * copies of the atoms. defer and defer_medium call at once (and return
 * null) when already on the main thread; the others always queue and return
 * the deferred call. The selector "idlepriority" keeps a call from being
 * dropped with its owner. */
TESSEL_API void *defer(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API void *defer_low(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API void *defer_medium(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API void *defer_front(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API void *defer_sys_low(void *owner, method fn, t_symbol *s, int16_t argc, t_atom *argv);

/* Throttle of the queue pass; -1 keeps it. Returns the value in force and
 * stores the previous one through old when it is not null. */
TESSEL_API int32_t sched_setqueuethrottle(int32_t n, int32_t *old);
TESSEL_API int32_t sched_isinqueue(void);
TESSEL_API int32_t sched_idledequeue(void);
TESSEL_API void qelem_purgeowner(t_object *x);

/* The passes the main-thread pump runs. */
TESSEL_API void sched_queue_service(void);
TESSEL_API void sysqelem_service(void);

TESSEL_END_DECLS

#endif
