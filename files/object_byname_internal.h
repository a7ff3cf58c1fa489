// Inside view of creation by class name: what it asks of the patcher layer,
// installed by that layer at its start-up, and the hook that makes the
// object-by-name receiver use it.
#pragma once

#include "tessel/files/object_byname.h"

namespace tessel::files {

struct ObjectByNameServices {
    // Makes a patcher file an abstraction with the caller's atoms (the
    // loader numbers the instance); null when it cannot. Without it no
    // abstraction is made.
    t_object *(*makeAbstraction)(const char *name, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv) =
        nullptr;
    // Whether the loader ran out of memory: every creation then gives null.
    bool (*outOfMemory)() = nullptr;
    // Whether a text file is a reference file (never made an object).
    bool (*isReferenceFile)(const char *name, t_pathid path) = nullptr;
};

ObjectByNameServices &objectByNameServices();

// Gives the object-by-name receiver its catch-all: an unknown name is made
// through newobj_create_byname.
void installObjectByNameReceiver();

} // namespace tessel::files
