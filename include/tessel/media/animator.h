/* A patcher's animator: one clock per patcher that steps every running
 * animation of its objects about thirty times a second. */
#ifndef TESSEL_MEDIA_ANIMATOR_H
#define TESSEL_MEDIA_ANIMATOR_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The patcher's animator, made on first use and freed with the patcher. */
TESSEL_API t_object *jpatcheranimator_get(t_object *patcher);
/* Animates the object for the duration: its "animate" (object, data,
 * progress 0..1, finished 0 or 1) is called at once and then every 33 ms,
 * last with progress 1.0 and finished 1. */
TESSEL_API void jpatcheranimator_add(t_object *animator, t_object *object, void *data, double duration);
/* Removes every animation of the object. */
TESSEL_API void jpatcheranimator_cancel(t_object *animator, t_object *object);

TESSEL_END_DECLS

#endif
