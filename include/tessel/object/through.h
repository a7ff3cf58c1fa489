/* The through relay: the meeting point of a named message bus. One relay
 * of the class "through" is bound to the bus name; senders send into it and
 * its outlet is connected to every receiver. Receivers on other schedulers
 * are served by a peer relay per scheduler: a message sent from one
 * scheduler's thread to receivers of another is copied, queued on the peer
 * and sent out by the peer's clock, on the peer's scheduler, at the
 * sender's logical time. */
#ifndef TESSEL_OBJECT_THROUGH_H
#define TESSEL_OBJECT_THROUGH_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _through t_through;

/* Called once the message and every queued copy of it were delivered. */
typedef void (*t_through_done)(void *arg);

/* Deliver only to receivers of the sender's own scheduler. */
enum { THROUGH_FLAG_LOCAL_ONLY = 0x1 };

/* The relay of the name (made and bound on first use), with one more
 * reference; null with "%s: already exists" when the name is bound to an
 * object of another kind. */
TESSEL_API t_through *through_new(t_symbol *name);
/* Connects a receiver: to the relay itself for a null scheduler, else to
 * the scheduler's peer (made when missing). */
TESSEL_API void through_add(t_through *x, t_object *scheduler, void *receiver);
/* Disconnects it; a peer left without receivers is freed. */
TESSEL_API void through_removepeer(t_through *x, t_object *scheduler, void *receiver);
/* Sends to every receiver; a sender object is then told "handlesend". */
TESSEL_API void through_send(t_through *x, t_object *sender_scheduler, t_object *sender, int32_t flags,
                             t_symbol *s, t_atom_long argc, t_atom *argv, t_through_done done, void *done_arg);
/* Gives back one reference of through_new; the last one frees the relay,
 * which unbinds its name. */
TESSEL_API void through_release(t_through *x);
/* The peer relay that serves the scheduler's receivers, or null. */
TESSEL_API t_through *through_findpeer(t_through *x, t_object *scheduler);
/* Replaces the atoms the relay keeps for its owners with n new ones. */
TESSEL_API void through_storeatoms(t_through *x, t_atom_long n);

TESSEL_END_DECLS

#endif
