// What the box layer asks of the editing layer above it: the object
// prototypes a box offers to apply when one is dragged onto it. The editing
// layer installs the table at start-up; without it no box offers one.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::box {

struct BoxEditingServices {
    // The prototype name a dragged item (a path or a file name) gives: its
    // file name without a prototype file suffix. Null for an empty name.
    t_symbol *(*prototypeNameOf)(const char *item) = nullptr;
    // Whether the class has a prototype of that name.
    bool (*hasPrototype)(t_symbol *classname, t_symbol *name) = nullptr;
};

// The installed table (all null until installed).
BoxEditingServices &boxEditingServices();
void installBoxEditingServices(const BoxEditingServices &services);

} // namespace tessel::box
