// What the kernel and the runtime ask of the patcher model: the top patcher
// and the outlets-disabled byte for the send guard, the error entry a
// patcher shows, the removal of the cords of a freed outlet or inlet, the
// cord of a connection, and the order of patcher tabs. The patcher layer
// installs them at its set-up (before any patcher exists); until then there is no patcher to ask, and
// each call answers as it would for an object that stands in none.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::kernel {

struct PatcherServices {
    // The patcher an object stands in, or null.
    t_object *(*patcherOfObject)(t_object *x) = nullptr;
    // The outermost patcher above a patcher or an object, or null.
    t_object *(*topPatcherOfObject)(t_object *patcher) = nullptr;
    // The patcher's outlets-disabled byte; setting returns whether it changed.
    bool (*outletsDisabled)(t_object *patcher) = nullptr;
    bool (*setOutletsDisabled)(t_object *patcher, bool on) = nullptr;
    // Shows an error in the patcher's window (an object error when none
    // shows the patcher), with an owner told of its dismissal.
    void (*postObtrusiveError)(t_object *patcher, t_object *reporter, const char *text) = nullptr;
    void (*postOwnedObtrusiveError)(t_object *patcher, t_object *reporter, const char *text, t_object *owner) = nullptr;
    // Frees every patch cord attached to the box's outlet or inlet.
    void (*freeLinesConnectedTo)(t_object *patcher, t_object *box, void *outletOrInlet) = nullptr;
    // The patch cord that made the outlet's connection to the receiver, or
    // null (the message tracer marks it).
    t_object *(*cordOfConnection)(t_outlet *outlet, t_object *receiver) = nullptr;
    // 1 when tab a stands before tab b.
    int32_t (*tabCompare)(t_object *a, t_object *b) = nullptr;
};

PatcherServices &patcherServices();

} // namespace tessel::kernel
