// The object box ("newobj"): a box that holds an object made from its text,
// the class name first and the arguments after it, in the patcher's class
// namespace. The held object knows its box ("#B") and its patcher ("#P");
// the box shows the held object's inlets and outlets, and owns it.
#include <string>

#include "box/box_internal.h"
#include "box/box_services.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

using tessel::object::isLiveObject;

namespace tessel::box {

namespace {

t_class *objectBoxClass = nullptr;

// The text's words as atoms in a new block, or none.
bool textAtoms(t_dictionary *d, t_atom_long *ac, t_atom **av) {
    *ac = 0;
    *av = nullptr;
    if (!d) return false;
    // Read as the string it is where it is one: interning a whole box text
    // as a symbol would only fill the symbol table.
    static t_symbol *const sText = gensym("text");
    const char *text = nullptr;
    if (!dictionary_entryisstring(d, sText) || dictionary_getstring(d, sText, &text) != KERNEL_ERR_NONE) {
        t_symbol *s = nullptr;
        if (dictionary_getsym(d, sText, &s) == KERNEL_ERR_NONE && s) text = s->s_name;
    }
    if (!text || !*text) return false;
    return atom_setparse(ac, av, text) == KERNEL_ERR_NONE && *ac > 0 && *av;
}

// Makes the held object, with the box current as "#B" so that the object
// learns which box holds it.
t_object *makeHeld(t_jbox *b, t_atom_long ac, t_atom *av) {
    if (ac < 1 || av->a_type != ATOMTYPE_SYM) return nullptr;
    t_jpatcher *p = tessel::patcher::asPatcher(b->b_patcher);
    t_symbol *ns = p && p->classnamespace ? p->classnamespace : gensym("box");
    t_symbol *sB = gensym("#B");
    void *previousBox = sB->s_thing;
    sB->s_thing = b;
    raiseOneShotBoxFlag();
    t_object *held = nullptr;
    // The namespace's class factory makes the object: for "box" the object
    // maker, which also loads a missing class's plug-in or an abstraction
    // of that name. A maker that cannot take the name leaves it to the
    // registered classes.
    t_object *factory = jpatcher_getclassfactory(b->b_patcher);
    t_symbol *name = av->a_w.w_sym;
    bool factoryTakes = factory && (ns != gensym("box") || zgetfn(factory, name) || zgetfn(factory, gensym("anything")));
    if (factoryTakes)
        held = static_cast<t_object *>(typedmess(factory, name, int16_t(ac - 1), av + 1));
    else if (ns == gensym("box"))
        held = static_cast<t_object *>(object_new_typed(ns, name, ac - 1, av + 1));
    takeOneShotBoxFlag();
    sB->s_thing = previousBox;
    if (!held || !isLiveObject(held)) return nullptr;
    object_obex_storeflags(held, gensym("#B"), b, COLLFLAG_REF);
    return held;
}

void *objectBoxNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    bool hasText = textAtoms(d, &ac, &av);
    auto *b = static_cast<t_jbox *>(object_alloc(objectBoxClass));
    if (!b) {
        sysmem_freeptr(av);
        return nullptr;
    }
    jbox_new(b, 0, argc, argv);
    if (hasText) {
        b->b_object = makeHeld(b, ac, av);
        sysmem_freeptr(av);
        // A box whose object cannot be made is not made either: the patcher
        // puts a placeholder holding the whole box dictionary in its place.
        if (!b->b_object) {
            object_free(b);
            return nullptr;
        }
    }
    jbox_ready(b);
    return b;
}

void objectBoxFree(t_jbox *b) {
    t_object *held = b->b_object;
    jbox_free(b);
    b->b_object = nullptr;
    if (held && isLiveObject(held)) object_free(held);
}

// "understands": whether the held object has a method for the selector.
t_max_err objectBoxUnderstands(t_jbox *b, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
    t_atom_long yes = 0;
    if (b->b_object && argc > 0 && argv && argv->a_type == ATOMTYPE_SYM)
        yes = zgetfn(b->b_object, argv->a_w.w_sym) ? 1 : 0;
    if (rv) atom_setlong(rv, yes);
    return KERNEL_ERR_NONE;
}

// A subpatcher held by the object is the box's.
void *objectBoxSubpatcher(t_jbox *b, t_atom_long index, void *arg) {
    if (!b->b_object) return nullptr;
    t_atom_long i = index;
    return object_subpatcher(b->b_object, &i, arg);
}

} // namespace

void objectBoxInitClass() {
    if (objectBoxClass) return;
    t_class *c = class_new("newobj", reinterpret_cast<method>(objectBoxNew), reinterpret_cast<method>(objectBoxFree),
                           int32_t(sizeof(t_jbox)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, 0);
    // The box is not the object: messages go to the object it holds.
    c->flags &= ~uint32_t(CLASS_FLAG_UIOBJECT);
    class_addmethod(c, reinterpret_cast<method>(objectBoxUnderstands), "understands", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, reinterpret_cast<method>(objectBoxSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    objectBoxClass = c;
}

void objectBoxFromLegacyArgs(t_dictionary *d, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!d || argc < 0 || (argc > 0 && !argv)) return;
    double v[3] = {0, 0, 100};
    for (int i = 0; i < 3 && i < argc; ++i) v[i] = atom_getfloat(argv + i);
    t_rect r{v[0], v[1], v[2], 20};
    dictionary_appendtrect(d, gensym("patching_rect"), &r);
    if (argc <= 4) return;
    char *text = nullptr;
    t_atom_long size = 0;
    if (atom_gettext(argc - 4, argv + 4, &size, &text, 0) == KERNEL_ERR_NONE && text) {
        dictionary_appendstring(d, gensym("text"), text);
        sysmem_freeptr(text);
    }
}

} // namespace tessel::box
