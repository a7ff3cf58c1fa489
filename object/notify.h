// Inside view of notification: the call of one listener's "notify" method,
// and the telling of a registration that has just ended.
#pragma once

#include <cstddef>

#include "tessel/object/notify.h"

namespace tessel::object {

// notify(listener, name, message, sender, data), when the listener has one.
void callNotify(t_object *listener, t_symbol *name, t_symbol *msg, void *sender, void *data);

// object_notify of an object the caller knows to be live (it asked, and
// nothing that could free it ran since).
t_max_err notifyLive(t_object *x, t_symbol *msg, void *data);

// Whether object_notify of the object would call anyone: itself attached
// to itself, a client, or its box's listeners.
bool notificationsReachSomeone(t_object *x);

// Tells the object itself (when attached to itself), the clients given and
// its box, as object_notify does, for a registration whose record is no
// longer reachable.
void notifyEndedRegistration(t_object *x, t_symbol *name, t_symbol *msg, t_object *const *clients, size_t count);

} // namespace tessel::object
