// Atoms leaving an object through an outlet with every object replaced by a
// symbol: a dictionary goes out as "dictionary" and its name (an unnamed one
// is registered under a unique name first, so the receiver can find it),
// other objects as placeholders.
#include <vector>

#include "object/dictionary_record.h"
#include "object/dictobj_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

int16_t count16(size_t n) { return int16_t(n > size_t(INT16_MAX) ? INT16_MAX : n); }

bool isNumberAtom(const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT; }

// The sending rule of several atoms: after a selector; else a list when the
// first is a number, a message named by the first when it is a symbol.
void sendMany(t_outlet *out, t_symbol *selector, t_atom_long argc, t_atom *argv) {
    if (selector) {
        outlet_anything(out, selector, count16(size_t(argc)), argv);
    } else if (isNumberAtom(argv[0])) {
        outlet_list(out, nullptr, count16(size_t(argc)), argv);
    } else if (argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym) {
        outlet_anything(out, argv[0].a_w.w_sym, count16(size_t(argc - 1)), argv + 1);
    }
}

} // namespace

namespace tessel::object {

void dictobjOutletAtoms(t_outlet *out, t_symbol *selector, t_atom_long argc, t_atom *argv) {
    if (!out) return;
    if (selector && !selector->s_name[0]) selector = nullptr;
    if (argc <= 0 || !argv) {
        if (selector) outlet_anything(out, selector, 0, nullptr);
        return;
    }
    if (argc == 1) {
        t_atom a = argv[0];
        if (a.a_type == ATOMTYPE_OBJ && isDictionary(a.a_w.w_obj)) {
            auto *d = reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
            t_symbol *name = dictobj_namefromptr(d);
            if (!name) {
                t_dictionary *registered = dictobj_register(d, &name);
                if (registered != d) return;
            }
            // Held while the receivers run: one of them may free the name.
            object_retain(a.a_w.w_obj);
            t_atom words[2];
            atom_setsym(words, gensym("dictionary"));
            atom_setsym(words + 1, name);
            if (selector) outlet_anything(out, selector, 2, words);
            else outlet_anything(out, gensym("dictionary"), 1, words + 1);
            dictobj_release(d);
            return;
        }
        if (a.a_type == ATOMTYPE_OBJ) {
            t_symbol *s = objectAtomSymbol(a.a_w.w_obj, true);
            t_atom word;
            atom_setsym(&word, s);
            if (selector) outlet_anything(out, selector, 1, &word);
            else outlet_anything(out, s, 0, nullptr);
            return;
        }
        if (selector) outlet_anything(out, selector, 1, &a);
        else outlet_atoms(out, 1, &a);
        return;
    }
    bool hasObjects = false;
    for (t_atom_long i = 0; i < argc && !hasObjects; ++i) hasObjects = argv[i].a_type == ATOMTYPE_OBJ;
    if (!hasObjects) {
        sendMany(out, selector, argc, argv);
        return;
    }
    std::vector<t_atom> copy(argv, argv + argc);
    for (t_atom &a : copy)
        if (a.a_type == ATOMTYPE_OBJ) atom_setsym(&a, objectAtomSymbol(a.a_w.w_obj, true));
    sendMany(out, selector, argc, copy.data());
}

} // namespace tessel::object

void dictobj_outlet_atoms(t_outlet *out, t_atom_long argc, t_atom *argv) {
    tessel::object::dictobjOutletAtoms(out, nullptr, argc, argv);
}
