// A box class: jbox_initclass gives a class the common box attributes and
// messages its flag word asks for, marks it as made from a box dictionary
// and records where its object extension lives. Plug-in classes call it
// through the exported interface before they register in the "box"
// namespace, so the flag values and names are fixed.
#include <algorithm>
#include <cstddef>

#include "box/box_internal.h"
#include "graphics/mgraphics_record.h"
#include "object/class_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object.h"
#include "tessel/object/obex.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::box {

namespace {

t_symbol *layoutKey() {
    static t_symbol *const k = gensym("#jbox_layout");
    return k;
}

// The object a box's messages act on: the held object, else the box.
t_object *subject(t_jbox *b) { return b->b_object ? b->b_object : &b->b_ob; }

// "message": a typed message to the held object.
void *boxMessage(t_jbox *b, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYM || !b->b_object) return nullptr;
    typedmess(b->b_object, av->a_w.w_sym, int16_t(ac - 1), av + 1);
    return nullptr;
}

void *boxHelp(t_jbox *b, t_symbol *, t_atom_long, t_atom *) {
    jbox_help(subject(b));
    return nullptr;
}

void *boxReference(t_jbox *b, t_symbol *, t_atom_long, t_atom *) {
    jbox_reference(subject(b));
    return nullptr;
}

void *boxOpenquery(t_jbox *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

t_max_err boxSubpatcher(t_jbox *b, t_symbol *, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (!rv) return KERNEL_ERR_GENERIC;
    t_object *found = nullptr;
    if (b->b_object && b->b_object != &b->b_ob) {
        t_atom_long index = ac > 0 && av ? atom_getlong(av) : 0;
        found = object_subpatcher(b->b_object, &index, nullptr);
    }
    atom_setobj(rv, found);
    return KERNEL_ERR_NONE;
}

t_max_err boxUnderstands(t_jbox *b, t_symbol *, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (!rv) return KERNEL_ERR_GENERIC;
    t_atom_long yes = 0;
    if (b->b_object && ac > 0 && av && av->a_type == ATOMTYPE_SYM) yes = zgetfn(b->b_object, av->a_w.w_sym) ? 1 : 0;
    atom_setlong(rv, yes);
    return KERNEL_ERR_NONE;
}

void *boxStartprogress(t_jbox *b, double value) {
    if (b->b_patcher) object_method(b->b_patcher, gensym("startprogress"), b, &value);
    return nullptr;
}

void *boxStopprogress(t_jbox *b) {
    if (b->b_patcher) object_method(b->b_patcher, gensym("stopprogress"), b);
    return nullptr;
}

// "color": an index into the box colour table (clamped to its sixteen
// entries), or red, green, blue and an optional alpha; components above 1
// count in 0..255.
void *boxColorMessage(t_jbox *b, t_symbol *, t_atom_long ac, t_atom *av) {
    if (!av || ac < 1 || ac == 2) return nullptr;
    t_jrgba c;
    if (ac == 1) {
        c = boxColorEntry(std::clamp<t_atom_long>(atom_getlong(av), 0, 15));
    } else {
        auto component = [](const t_atom *a) {
            double v = atom_getfloat(a);
            return v > 1 ? v / 255.0 : v;
        };
        c = t_jrgba{component(av), component(av + 1), component(av + 2), ac >= 4 ? atom_getfloat(av + 3) : 1.0};
    }
    t_atom rgba[4];
    atom_setfloat(rgba, c.red);
    atom_setfloat(rgba + 1, c.green);
    atom_setfloat(rgba + 2, c.blue);
    atom_setfloat(rgba + 3, c.alpha);
    // Through the attribute where the class has one, so that its watchers
    // hear of it; the field otherwise.
    static t_symbol *const sColor = gensym("color");
    if (object_attr_get(&b->b_ob, sColor)) {
        object_attr_setvalueof(&b->b_ob, sColor, 4, rgba);
    } else {
        b->b_color = c;
        tellPatcher(b, sColor);
    }
    jbox_redraw(b);
    return nullptr;
}

} // namespace

void markBoxClass(t_class *c, int32_t flags) {
    // Stored shifted with the low bit set, so that flags 0 still mark.
    class_extra_storeflags(c, layoutKey(), reinterpret_cast<t_object *>((intptr_t(flags) << 1) | 1), COLLFLAG_DATA);
}

int32_t boxClassFlags(t_class *c) {
    if (!c) return 0;
    return int32_t(reinterpret_cast<intptr_t>(class_extra_lookup(c, layoutKey())) >> 1);
}

bool isBoxClass(t_class *c) { return c && class_extra_lookup(c, layoutKey()) != nullptr; }

void declareColorMessage(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(boxColorMessage), "color", ATOMTYPE_GIMME, 0);
}

void declareBoxMessages(t_class *c, int32_t flags) {
    auto add = [c](auto fn, const char *name, int16_t type) {
        class_addmethod(c, reinterpret_cast<method>(fn), name, type, 0);
    };
    add(boxMessage, "message", ATOMTYPE_GIMME);
    add(boxHelp, "help", ATOMTYPE_GIMME);
    add(boxReference, "reference", ATOMTYPE_GIMME);
    add(boxOpenquery, "openquery", ATOMTYPE_GIMME);
    add(boxSubpatcher, "subpatcher", ATOMTYPE_GIMMEBACK);
    add(boxUnderstands, "understands", ATOMTYPE_GIMMEBACK);
    add(boxBpupdate, "bpupdate", ATOMTYPE_CANT);
    add(boxAppendToDictionary, "appendtodictionary", ATOMTYPE_CANT);
    add(boxContextmenu, "boxcontextmenu", ATOMTYPE_CANT);
    declareStackingMessages(c);
    add(boxDump, "boxdump", ATOMTYPE_CANT);
    add(boxIosetup, "iosetup", ATOMTYPE_CANT);
    add(boxDynletBegin, "dynlet_begin", ATOMTYPE_CANT);
    add(boxDynletEnd, "dynlet_end", ATOMTYPE_CANT);
    add(boxDynletUpdate, "dynlet_update", ATOMTYPE_CANT);
    declareDragMessages(c);
    add(jbox_notify, "notify", ATOMTYPE_CANT);
    add(boxStartprogress, "startprogress", ATOMTYPE_CANT);
    add(boxStopprogress, "stopprogress", ATOMTYPE_CANT);
    declareFontMessages(c, flags);
    declareTextMessages(c, flags);
    if (flags & JBOX_VIEWHOST) declareViewHostMessages(c);
}

} // namespace tessel::box

using namespace tessel::box;

t_max_err jbox_initclass(t_class *c, int32_t flags) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    class_obexoffset_set(c, int32_t(offsetof(t_jbox, b_obex)));
    markBoxClass(c, flags);
    declareBoxAttributes(c, flags);
    declareBoxMessages(c, flags);
    // Box classes are made from their box dictionary; a user-interface box
    // is its own object.
    c->flags |= CLASS_FLAG_BOX | CLASS_FLAG_NEWDICTIONARY | CLASS_FLAG_UIOBJECT;
    registerViewHostClass();
    // A drawing object working for a box draws it again through the box.
    tessel::graphics::mgraphics::installOwnerRedraw([](t_object *owner) {
        if (t_jbox *b = asBox(owner)) jbox_redraw(b);
    });
    return KERNEL_ERR_NONE;
}
