// Inside view of the registry, for the obex teardown.
#pragma once

#include "tessel/object/registry.h"

namespace tessel::object {

// Detaches a client that is being freed from every registered object it is
// still attached to.
void detachFromAllServers(t_object *x);

} // namespace tessel::object
