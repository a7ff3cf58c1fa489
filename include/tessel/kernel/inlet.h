/* Inlets: the further inlets of an object (the object itself is its
 * leftmost inlet). An inlet accepts one message type (or every message when
 * untyped) and maps it to a method of its receiver. */
#ifndef TESSEL_KERNEL_INLET_H
#define TESSEL_KERNEL_INLET_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* An inlet of `owner` that passes `type` messages (null: every message) to
 * the receiver's `selector` method (null: none). inlet_new_sym links at the
 * head of the owner's list, inlet_append at the tail, inlet_insert_after
 * after `after` (at the head when it is null). */
TESSEL_API t_inlet *inlet_new_sym(void *owner, void *receiver, t_symbol *type, t_symbol *selector);
TESSEL_API t_inlet *inlet_append(void *owner, void *receiver, t_symbol *type, t_symbol *selector);
TESSEL_API t_inlet *inlet_insert_after(void *owner, void *receiver, t_symbol *type, t_symbol *selector,
                                       t_inlet *after);
/* The owner itself for 0, else the (n-1)-th inlet of its list. */
TESSEL_API void *inlet_nth(void *owner, t_atom_long n);
TESSEL_API t_atom_long inlet_count(void *owner);
TESSEL_API void inlet_to(t_inlet *x, void *receiver);
/* Asks the owner's patcher to remove the inlet's patch cords, then frees it. */
TESSEL_API void inlet_delete(t_inlet *x);

/* The default delivery of a list to an object: its "list" method, or else
 * the atoms spread over its inlets, the first to its own "int" or "float". */
TESSEL_API void stdlist(t_object *x, t_symbol *s, int16_t argc, t_atom *argv);

TESSEL_END_DECLS

#endif
