// The placeholder box ("juibogus"): what a patcher holds in place of a box
// whose class is missing. It keeps the whole box dictionary (so the patcher
// saves back unchanged, under the missing class's name), grows inlets and
// outlets as cords name them, and quietly takes any message.
#include "box/box_internal.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::box {

namespace {

t_class *placeholderClass = nullptr;

void *placeholderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *b = static_cast<t_jbox *>(object_alloc(placeholderClass));
    if (!b) return nullptr;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_symbol *real = nullptr;
    if (d) dictionary_getsym(d, gensym("realclass"), &real);
    b->b_realclass = real ? real : gensym("");
    jbox_new(b, 0, argc, argv);
    jbox_ready(b);
    return b;
}

void placeholderFree(t_jbox *b) { jbox_free(b); }

void *ignoreBang(t_jbox *) { return nullptr; }
void *ignoreInt(t_jbox *, t_atom_long) { return nullptr; }
void *ignoreFloat(t_jbox *, double) { return nullptr; }
void *ignoreMessage(t_jbox *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

} // namespace

void placeholderInitClass() {
    if (placeholderClass) return;
    t_class *c = class_new("juibogus", reinterpret_cast<method>(placeholderNew), reinterpret_cast<method>(placeholderFree),
                           int32_t(sizeof(t_jbox)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMessage), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(ignoreMessage), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    placeholderClass = c;
}

} // namespace tessel::box
