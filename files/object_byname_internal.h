// Inside view of creation by class name: the hook that makes the
// object-by-name receiver use it.
#pragma once

#include "tessel/files/object_byname.h"

namespace tessel::files {

// Gives the object-by-name receiver its catch-all: an unknown name is made
// through newobj_create_byname.
void installObjectByNameReceiver();

} // namespace tessel::files
