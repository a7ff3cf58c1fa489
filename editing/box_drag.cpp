/*
 * Turns a set of boxes into a drag item that carries them as a registered dictionary. beginBoxDrag
 * copies the boxes, registers the copy under a name and gives the drag service an item that holds
 * both. The item answers the name through "getname". It also keeps one registration count, which
 * its free method gives back, so the dictionary stays registered while the item lives.
 */
#include "editing/box_drag.h"

#include <cstddef>

#include "editing/controller_edits.h"
#include "editing/drag_service.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"

namespace tessel::editing {

namespace {

struct BoxDrag {
    t_object ob;
    t_symbol *dragrole;
    t_symbol *name;      // the copy's name among the named dictionaries
    t_dictionary *boxes; // one registration count of the copy
};

void *getnameMethod(BoxDrag *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

void boxdragFree(BoxDrag *x) {
    if (x->boxes) dictobj_release(x->boxes);
}

t_class *boxdragClass() {
    static t_class *c = [] {
        t_class *k = class_new("boxdrag", nullptr, reinterpret_cast<method>(boxdragFree), int32_t(sizeof(BoxDrag)),
                               nullptr, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(BoxDrag, dragrole))));
        class_addmethod(k, reinterpret_cast<method>(getnameMethod), "getname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

std::string beginBoxDrag(t_object *controller, t_atom_long argc, t_atom *argv) {
    t_dictionary *copy = copyOfBoxes(controller, argc, argv);
    if (!copy) return {};
    t_symbol *name = nullptr;
    t_dictionary *registered = dictobj_register(copy, &name);
    auto *item = static_cast<BoxDrag *>(object_alloc(boxdragClass()));
    if (!registered || !name || !item) {
        // The count is given back here because the item has not taken it over yet.
        if (registered) dictobj_release(registered);
        if (item) object_free(item);
        return {};
    }
    item->dragrole = gensym("patcherdictionary");
    item->name = name;
    item->boxes = registered;
    // Comes before dragOwnItem: beginning a drag lets the last one's items go, and an item added
    // earlier would go with them.
    newDrag();
    dragOwnItem(&item->ob);
    return dragToString();
}

} // namespace tessel::editing
