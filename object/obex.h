// Inside view of the obex: the teardown that freeing runs, the record flags
// that deferred work marks, and the copy of instance attributes for clones.
#pragma once

#include "tessel/object/obex.h"

namespace tessel::object {

// Frees the object's obex (after its class's free functions ran).
void obexTeardown(t_object *x);
// Sets record flags (made with the obex when the object has none yet).
void obexMarkFlags(t_object *x, uint32_t flags);
// Gives the copy a clone of each instance attribute of the source.
void cloneInstanceAttributes(t_object *src, t_object *copy);

} // namespace tessel::object
