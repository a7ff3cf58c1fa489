// What the box layer asks of the editing layer above it: the object
// prototypes a box offers to apply when one is dragged onto it, and the
// steps of the patcher's editing controller its own edits are made in. The
// table is installed at start-up; without it no box offers a prototype and
// the box layer's edits are made without a step (nothing to undo).
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::box {

struct BoxEditingServices {
    // The prototype name a dragged item (a path or a file name) gives: its
    // file name without a prototype file suffix. Null for an empty name.
    t_symbol *(*prototypeNameOf)(const char *item) = nullptr;
    // Whether the class has a prototype of that name.
    bool (*hasPrototype)(t_symbol *classname, t_symbol *name) = nullptr;
    // jpatchercontroller_setpatcherview and jpatchercontroller_begintransaction_tr:
    // a step named by the key's text, its notices going to the view the
    // user works in; the controller's "endtransaction" ends it.
    void (*setControllerView)(t_object *controller, t_object *view) = nullptr;
    t_max_err (*beginTransactionTr)(t_object *controller, const char *key) = nullptr;
};

// The installed table (all null until installed).
BoxEditingServices &boxEditingServices();
void installBoxEditingServices(const BoxEditingServices &services);

} // namespace tessel::box
