// What the kernel asks of the patcher model, installed as its services: the patcher an object stands in,
// the top patcher, the outlets-disabled byte, the patcher's display of
// obtrusive errors, the removal of the cords of an outlet or inlet, and the
// order of its tabs.
#pragma once

#include "tessel/kernel/types.h"
#include "tessel/patcher/lookups.h"

namespace tessel::patcher {

// Installs these as the kernel's patcher services (kernel/patcher_services.h),
// at the patcher class's set-up.
void installKernelServices();

// The patcher of an object (its box's patcher), or null when it stands in none.
t_object *patcherOfObject(t_object *x);

// The outermost patcher above any object, for the kernel's walks: a
// patcher climbs through its parents (the patcher itself when it is
// top-level); any other object climbs through the "#P" of each object
// extension, so it answers for objects that are not patchers where the
// "toppatcher" attribute (jpatcher_get_toppatcher) answers null. Null for
// null.
t_object *topPatcherOfObject(t_object *patcher);

// The patcher's outlets-disabled byte: 0 when the patcher is made, set and
// cleared only by the send guard. Safe from any thread; setting returns
// whether the byte changed (two threads setting it at once: one wins).
bool outletsDisabled(t_object *patcher);
bool setOutletsDisabled(t_object *patcher, bool on);

// Shows an error in the patcher's window; posts it as an object error when
// no window shows the patcher (jpatcher_postobtrusiveerror with no owner).
void postObtrusiveError(t_object *patcher, t_object *reporter, const char *text);

// The user cleared the patcher's pending errors: each entry's owner (when it
// has one) is sent "errordismissed" with the entry's parameter. Returns the
// number of entries cleared.
int32_t dismissObtrusiveErrors(t_object *patcher);
// Dismisses the patcher's oldest pending error (its owner is told); false
// when there is none.
bool dismissFirstObtrusiveError(t_object *patcher);
// The number of pending errors of the patcher.
int32_t pendingObtrusiveErrors(t_object *patcher);

// Asks the patcher to free every patch cord attached to the outlet or inlet
// of the box: "freelinesconnectedto" (box, 0, outlet or inlet).
void freeLinesConnectedTo(t_object *patcher, t_object *box, void *outletOrInlet);

// 1 when tab a stands before tab b: a tab without a box first (a without a
// box gives 1, else b without one gives 0), then the boxes' "patching_rect"
// by smaller x, equal x broken by smaller y.
int32_t jpatcher_tabcompare(t_object *a, t_object *b);

} // namespace tessel::patcher
