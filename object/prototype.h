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

// A box dictionary whose maker puts its class defaults off ends the keys it
// was read with by "#jbox_readkeys_end" of 2 (1 otherwise): its maker knows
// that each default is the value the box starts with, and the defaults are
// copied in, after the mark as always, only when something asks for them
// (mergeDeferredDefaults). The mark goes with the rest of the box's making.
constexpr t_atom_long kDefaultsPutOff = 2;
bool defaultsDeferred(t_dictionary *d);
// Copies the put-off class defaults of c into d now, and the mark says so;
// nothing for a dictionary whose defaults are not put off.
void mergeDeferredDefaults(t_dictionary *d, t_class *c);

} // namespace tessel::object
