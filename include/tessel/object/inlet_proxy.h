/* Inlet proxies: a small object behind one of an owner's inlets that
 * records the inlet's number before it delivers a message to the owner, in
 * a field of the owner and per thread, so that the owner's ordinary "int",
 * "bang", "list" or "anything" method can ask which inlet the message came
 * through. */
#ifndef TESSEL_OBJECT_INLET_PROXY_H
#define TESSEL_OBJECT_INLET_PROXY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _proxy t_proxy;

/* Makes the "proxy" class (start-up; a second call does nothing). */
TESSEL_API void proxy_initclass(void);

/* A proxy with inlet number `index` and a new inlet of the owner that
 * delivers to it: at the head of the owner's inlet list, at its end, or
 * right after `previous`'s inlet (at the head without one). `stuffloc`, when
 * given, is the owner's field that holds the inlet number during each
 * delivery (0 otherwise). */
TESSEL_API t_proxy *proxy_new(void *owner, int32_t index, int32_t *stuffloc);
TESSEL_API t_proxy *proxy_append(void *owner, int32_t index, int32_t *stuffloc);
TESSEL_API t_proxy *proxy_insert(void *owner, int32_t index, int32_t *stuffloc, t_proxy *previous);
/* A proxy behind an existing inlet of the owner. */
TESSEL_API t_proxy *proxy_new_forinlet(void *owner, int32_t index, int32_t *stuffloc, t_inlet *inlet);
/* The old inlet delivers to the owner again; the new one (may be null) to
 * the proxy. */
TESSEL_API void proxy_setinletptr(t_proxy *x, t_inlet *inlet);
TESSEL_API t_inlet *proxy_getinletptr(t_proxy *x);
/* Deletes its inlet, then frees the proxy. */
TESSEL_API void proxy_delete(t_proxy *x);
/* The inlet number of the proxy delivering to this owner on the calling
 * thread; 0 outside a delivery or when that proxy is not behind one of the
 * owner's inlets. */
TESSEL_API int32_t proxy_getinlet(t_object *owner);

TESSEL_END_DECLS

#endif
