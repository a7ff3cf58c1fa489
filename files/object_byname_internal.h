// Inside view of creation by class name: what it asks of the file kinds,
// installed by them at their start-up, and the hook that makes the
// object-by-name receiver use it.
#pragma once

#include "tessel/files/object_byname.h"

namespace tessel::files {

struct ObjectByNameServices {
    // Whether a text file is of the kind "reffile" (never made an object);
    // the file kinds install it.
    bool (*isReferenceFile)(const char *name, t_pathid path) = nullptr;
};

ObjectByNameServices &objectByNameServices();

// Gives the object-by-name receiver its catch-all: an unknown name is made
// through newobj_create_byname.
void installObjectByNameReceiver();

} // namespace tessel::files
