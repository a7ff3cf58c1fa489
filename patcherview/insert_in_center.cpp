// The view's "insertincenter" (class name, the long 1, optionally a point
// x y): the object palettes and the object explorer put a chosen class into
// the patcher in front with it. A box class of its own becomes that box; any
// other name an object box holding it. The box stands at the point, or in
// the middle of the visible canvas without one, and is one undoable step.
#include <cstdio>

#include "tessel/editing/controller.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::patcherview {

namespace {

// The controller's flags of a box made on the canvas (placed, selected,
// brought to the front).
constexpr t_atom_long kCanvasBoxFlags = 0x51;

void *insertInCenter(t_patcherview *v, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_symbol *name = argc >= 1 && argv ? atom_getsym(argv) : nullptr;
    if (!name || !*name->s_name || !v->patcher) return nullptr;
    double x = argc >= 4 ? atom_getfloat(argv + 2) : 0, y = argc >= 4 ? atom_getfloat(argv + 3) : 0;
    if (x == 0 && y == 0) {
        double visible[4] = {0, 0, 0, 0};
        object_method(v, gensym("getvisiblecanvasrect"), visible);
        x = visible[0] + visible[2] / 2;
        y = visible[1] + visible[3] / 2;
    }
    t_class *c = class_findbyname(gensym("box"), name);
    const bool ownBox = c && class_is_ui(c) && name != gensym("newobj");
    char text[600];
    if (ownBox)
        std::snprintf(text, sizeof text, "@patching_position %.2f %.2f @tesselclass %s", x, y, name->s_name);
    else
        std::snprintf(text, sizeof text, "@patching_position %.2f %.2f @tesselclass newobj @text \"%s\"", x, y,
                      name->s_name);
    t_dictionary *box = dictionary_sprintf("%s", text);
    t_object *ctl = jpatcher_get_controller(v->patcher);
    if (!box || !ctl) {
        if (box) object_free(box);
        return nullptr;
    }
    jpatchercontroller_setpatcherview(ctl, &v->ob);
    jpatchercontroller_createobject(ctl, box, kCanvasBoxFlags);
    jpatchercontroller_setpatcherview(ctl, nullptr);
    object_free(box);
    return nullptr;
}

} // namespace

void addInsertMessages(t_class *c) { class_addmethod(c, reinterpret_cast<method>(insertInCenter), "insertincenter", ATOMTYPE_GIMME, 0); }

} // namespace tessel::patcherview
