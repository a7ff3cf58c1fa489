// What the shared components need of the editing controller, which stands
// above them: a named transaction around attribute changes of several
// objects, so that a panel's change is one undoable step. The start-up
// installs them; while they are missing a panel sets the attributes
// directly and nothing is recorded. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit {

struct EditingServices {
    // jpatchercontroller_begintransaction_tr: a transaction named by the
    // key's text in the element table "transactions".
    t_max_err (*beginTransaction)(t_object *controller, const char *key) = nullptr;
    // jpatchercontroller_setattrforobjects: one "setattr" of the attribute
    // on the objects of the atoms; inherit -1 leaves the style marks alone.
    t_max_err (*setAttrForObjects)(t_object *controller, t_atom_long objc, t_atom *objv, t_symbol *attr,
                                   t_atom_long inherit, t_atom_long argc, t_atom *argv) = nullptr;
    t_max_err (*endTransaction)(t_object *controller) = nullptr;
};

EditingServices &editingServices();

} // namespace tessel::uikit
