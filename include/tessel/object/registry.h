/* The registry: objects registered under a name in a namespace, found by
 * name, and released registration by registration. */
#ifndef TESSEL_OBJECT_REGISTRY_H
#define TESSEL_OBJECT_REGISTRY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The object registered under the name in the namespace, or null. */
TESSEL_API void *object_findregistered(t_symbol *name_space, t_symbol *s);
/* Drops one registration reference: 0 when the registration ended (or the
 * object was not registered), -1 when it goes on. */
TESSEL_API t_max_err object_unregister(void *x);

TESSEL_END_DECLS

#endif
