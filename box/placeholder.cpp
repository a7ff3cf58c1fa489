// The placeholder box ("juibogus"): what a patcher holds in place of a box
// whose class is missing. It keeps the whole box dictionary (so the patcher
// saves back unchanged, under the missing class's name, which its
// "realclass" attribute answers), grows inlets and outlets as cords name
// them, and quietly takes any message.
#include <cstddef>

#include "box/box_internal.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::box {

namespace {

struct PlaceholderBox {
    t_jbox b;
    t_symbol *realclass; // the missing class's name
};

t_class *placeholderClass = nullptr;

void *placeholderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<PlaceholderBox *>(object_alloc(placeholderClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_symbol *real = nullptr;
    if (d) dictionary_getsym(d, gensym("realclass"), &real);
    x->realclass = real ? real : gensym("");
    jbox_ready(&x->b);
    return x;
}

void placeholderFree(PlaceholderBox *x) { jbox_free(&x->b); }

void *ignoreBang(PlaceholderBox *) { return nullptr; }
void *ignoreInt(PlaceholderBox *, t_atom_long) { return nullptr; }
void *ignoreFloat(PlaceholderBox *, double) { return nullptr; }
void *ignoreMessage(PlaceholderBox *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

} // namespace

void placeholderInitClass() {
    if (placeholderClass) return;
    t_class *c = class_new("juibogus", reinterpret_cast<method>(placeholderNew), reinterpret_cast<method>(placeholderFree),
                           int32_t(sizeof(PlaceholderBox)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("realclass", gensym("symbol"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, nullptr,
                                     nullptr, int32_t(offsetof(PlaceholderBox, realclass))));
    class_addmethod(c, reinterpret_cast<method>(ignoreBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMessage), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMessage), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    placeholderClass = c;
}

} // namespace tessel::box
