// The patcher attributes whose getter or setter does more than store: values
// computed from the lists, the views and the parent chain, and setters that
// refuse values or tell the views what changed.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Getter protocol of the attribute layer: fills the caller's atoms when it
// gave some (at most *ac), else a new block of n atoms. Returns the atoms to
// write and sets *ac; null when nothing can be written.
t_atom *getterOut(t_atom_long *ac, t_atom **av, t_atom_long n);

// Whether the patcher's "imprint" is on, as attributeLongAskedOften asks it
// (a box's save asks it twice, at every box): read from the patcher's record
// where that is what the attribute answers (the class's own offset
// attribute, unfiltered with the default getter, and no attribute of the
// patcher's own of that name), else asked.
bool patcherImprints(t_object *patcher);

// Declares the attributes of the class "jpatcher" in their order, with
// their attribute-attributes; the format attributes and the two process
// tables join at their places.
void declarePatcherAttributes(t_class *c);

// Tells every view of the patcher that the attribute changed.
void notifyViewsOf(t_jpatcher *x, t_symbol *what);

} // namespace tessel::patcher
