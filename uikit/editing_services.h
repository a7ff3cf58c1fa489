// What the shared components need of the editing layer and the patcher
// views, which stand above them: a named transaction around attribute
// changes of several objects, so that a panel's change is one undoable
// step; the program's drag, which a list's rows start and take; and a
// view's drawing context while an owner paints a row into it. The start-up
// installs them; while they are missing a panel sets the attributes
// directly and nothing is recorded, no row starts or takes a drag, and an
// owner paints without the view's context. Main thread only.
#pragma once

#include <string>

#include "patcher/drag_record.h"
#include "tessel/graphics/types.h"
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
    // The program's drag emptied for a new one, the text that names it, and
    // the drag a text names (null for none).
    patcher::DragRecord *(*newDrag)() = nullptr;
    std::string (*dragToString)() = nullptr;
    patcher::DragRecord *(*dragFromString)(const std::string &description) = nullptr;
    // patcherview_set_jgraphics: the view's drawing context (null clears).
    t_max_err (*setViewDrawingContext)(t_object *view, t_jgraphics *g) = nullptr;
};

EditingServices &editingServices();

} // namespace tessel::uikit
