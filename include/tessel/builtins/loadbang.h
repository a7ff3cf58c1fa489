/* The load-bang queue: patchers waiting for their "loadbang", linked
 * through their "getnextloadbang" / "setnextloadbang" messages, newest at
 * the head. */
#ifndef TESSEL_BUILTINS_LOADBANG_H
#define TESSEL_BUILTINS_LOADBANG_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Puts the object at the head of the queue. */
TESSEL_API void loadbang_queueobject(t_object *x);
/* Sends "loadbang" and then "clean" to every queued object, the one queued
 * first first, and empties the queue. */
TESSEL_API void loadbang_dequeue(void);

TESSEL_END_DECLS

#endif
