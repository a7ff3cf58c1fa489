// Inside view of class prototypes: the step registration runs for each
// class attribute, and the copy of the defaults a given dictionary lacks.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

// Stores the attribute's "default" (or "defaultname") value in the class
// prototype under the attribute's name; nothing without either.
void prototypeStep(t_class *c, t_object *attr);
// Copies into d the prototype entries it lacks (owned objects as clones).
void prototypeCopyMissing(t_dictionary *d, t_class *c);

} // namespace tessel::object
