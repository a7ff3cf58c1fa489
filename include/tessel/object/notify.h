/* Notification: an object tells its attached clients that something
 * happened to it ("free", "attr_modified", "hashtab_entry_new", ...). */
#ifndef TESSEL_OBJECT_NOTIFY_H
#define TESSEL_OBJECT_NOTIFY_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

TESSEL_API t_max_err object_notify(void *x, t_symbol *s, void *data);

TESSEL_END_DECLS

#endif
