// The style system's service to the object model in its first form:
// setting an object's style from a box dictionary.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::editing {

// When the object has a "style" attribute and the dictionary a "style"
// entry, sets the attribute from the entry.
void style_setfromdictionary(t_object *x, t_dictionary *d);

} // namespace tessel::editing
