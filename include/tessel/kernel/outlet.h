/* Outlets: an object sends messages out of its outlets; each outlet holds an
 * ordered list of connections (the newest is served first) to objects, to
 * further inlets of objects, or to other outlets. Sends return 1 when the
 * walk ran and 0 when nothing was sent (null outlet, or the send guard
 * stopped it after a stack overflow). Connecting and disconnecting are safe
 * from any thread, also while sends run. */
#ifndef TESSEL_KERNEL_OUTLET_H
#define TESSEL_KERNEL_OUTLET_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Making and finding outlets. A type ("bang", "int", "float", "list" or any
 * selector) makes an outlet that sends only that message; null an untyped
 * one. outlet_new_sym links at the head of the owner's list (outlets made
 * right to left stand left to right), outlet_append at the tail,
 * outlet_insert_after after `after` (at the head when it is null). A null
 * owner gives an unlinked outlet. */
TESSEL_API t_outlet *outlet_new_sym(void *owner, t_symbol *type);
TESSEL_API t_outlet *outlet_append(void *owner, t_symbol *ignored, t_symbol *type);
TESSEL_API t_outlet *outlet_insert_after(void *owner, t_symbol *ignored, t_symbol *type, t_outlet *after);
TESSEL_API t_outlet *outlet_nth(void *owner, t_atom_long n);
TESSEL_API t_atom_long outlet_count(void *owner);
/* Asks the owner's patcher to remove the outlet's patch cords, then frees it. */
TESSEL_API void outlet_delete(t_outlet *x);

/* Connections: outlet_add gives 0 when connected, 1 when refused (with a
 * message); outlet_canadd gives 1 when outlet_add would connect, silently. */
TESSEL_API t_atom_long outlet_add(t_outlet *x, void *receiver);
TESSEL_API t_atom_long outlet_canadd(t_outlet *x, void *receiver);
TESSEL_API void outlet_rm(t_outlet *x, void *receiver);
/* 1 when a connection's receiver is the object or one of its inlets. */
TESSEL_API t_atom_long outlet_connectsto(t_outlet *x, void *object);
/* Calls the owner's "userconnect" method with the outlet (for a forwarding
 * outlet: the owners of the outlets behind it). */
TESSEL_API void outlet_notify(t_outlet *x);

/* Sending. */
TESSEL_API void *outlet_bang(t_outlet *x);
TESSEL_API void *outlet_int(t_outlet *x, t_atom_long n);
TESSEL_API void *outlet_float(t_outlet *x, double f);
TESSEL_API void *outlet_list(t_outlet *x, t_symbol *s, int16_t argc, t_atom *argv);
TESSEL_API void *outlet_anything(t_outlet *x, t_symbol *s, int16_t argc, t_atom *argv);
/* A selector without atoms; receivers without a method for it are told
 * at once ("doesn't understand"). */
TESSEL_API void *outlet_selector_strict(t_outlet *x, t_symbol *s);
/* The message to the owners of connected inlets whose class is `classname`,
 * called with the words (argc, argv). */
TESSEL_API void *outlet_msg(t_outlet *x, t_symbol *classname, t_symbol *s, int16_t argc, t_atom *argv);
/* The message to each connected object while its outlets send through the
 * grabbing outlet and the ones after it (up to x itself); a connection to
 * an inlet other than an object's leftmost is refused with "grab: can only
 * connect to leftmost inlet". */
TESSEL_API void *outlet_grabsend(t_outlet *x, t_outlet *grabbing, t_symbol *s, int16_t argc, t_atom *argv);
/* The message to the target while its outlets, from its leftmost, send
 * through the grabbing outlet and the ones after it, up to `stop` (null:
 * to the end of either list). */
TESSEL_API void *object_grabsend(t_object *target, t_outlet *stop, t_outlet *grabbing, t_symbol *s, int16_t argc,
                                 t_atom *argv);
TESSEL_API void *outlet_grabsend_each(t_outlet *x, t_outlet *grabbing, t_symbol *s, int16_t argc, t_atom *argv);

/* Monitors (patch-cord watchpoints): on the connection to `receiver`, sets
 * its flags (bit 0 monitored, bit 1 break) and keeps `monitor` (not owned)
 * in its extension under `key`. A monitored connection sends its monitor
 * "monitor" (selector, argc, argv) before each delivery. */
TESSEL_API void outlet_addmonitor(t_outlet *x, t_object *monitor, void *receiver, t_symbol *key, int32_t flags);
TESSEL_API void outlet_removemonitor(t_outlet *x, void *receiver, t_symbol *key, int32_t flags);

TESSEL_END_DECLS

#endif
