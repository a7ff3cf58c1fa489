// Inside view of method objects: the class's start-up and what class
// declaration needs to make and inspect them.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

// Makes the "method_object" class (object-system start-up, first slot).
void methodObjectClassInit();
// A new method object holding a copy of the entry, or null.
t_object *methodObjectFromEntry(const t_messlist &entry);
// The method object's own attribute table (obex "attributes"), or null.
t_hashtab *methodObjectAttributes(t_object *mo);

} // namespace tessel::object
