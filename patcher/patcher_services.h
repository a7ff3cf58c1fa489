// What the kernel asks of the patcher model: the patcher an object stands in,
// the patcher's display of obtrusive errors and the order of its tabs.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::patcher {

// The patcher of an object (its box's patcher), or null when it stands in none.
t_object *patcherOfObject(t_object *x);

// Shows an error in the patcher's window; posts it as an object error when
// no window shows the patcher.
void postObtrusiveError(t_object *patcher, t_object *reporter, const char *text);

// 1 when tab a stands before tab b: a tab without a box first (a without a
// box gives 1, else b without one gives 0), then the boxes' "patching_rect"
// by smaller x, equal x broken by smaller y.
int32_t jpatcher_tabcompare(t_object *a, t_object *b);

} // namespace tessel::patcher
