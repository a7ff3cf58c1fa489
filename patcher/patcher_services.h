// What the kernel asks of the patcher model: the patcher an object stands in
// and the patcher's display of obtrusive errors.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::patcher {

// The patcher of an object (its box's patcher), or null when it stands in none.
t_object *patcherOfObject(t_object *x);

// Shows an error in the patcher's window; posts it as an object error when
// no window shows the patcher.
void postObtrusiveError(t_object *patcher, t_object *reporter, const char *text);

} // namespace tessel::patcher
