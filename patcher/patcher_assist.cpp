// A patcher's "assist": the box that shows a subpatcher asks it for the
// assistance of the box's inlets and outlets, and the subpatcher answers
// with that of its inlet or outlet box of that number.
#include "patcher/arrangement.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::patcher {

namespace {

constexpr t_atom_long kInlet = 1; // the direction of an inlet; 2 is an outlet

void *patcherAssist(t_jpatcher *p, void *, t_atom_long direction, t_atom_long index, char *text) {
    if (!p || !text || index < 0) return nullptr;
    t_symbol *wanted = gensym(direction == kInlet ? "inlet" : "outlet");
    for (t_object *box : boxesOf(p)) {
        if (object_classname(box) != wanted) continue;
        method getindex = zgetfn(box, gensym("getindex"));
        if (!getindex || reinterpret_cast<t_atom_long (*)(t_object *)>(getindex)(box) != index + 1) continue;
        if (method assist = zgetfn(box, gensym("assist")))
            reinterpret_cast<void *(*)(t_object *, void *, t_atom_long, t_atom_long, char *)>(assist)(
                box, nullptr, direction, index, text);
        return nullptr;
    }
    return nullptr;
}

} // namespace

void addAssistMessage(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(patcherAssist), "assist", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcher
