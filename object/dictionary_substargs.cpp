// "#N" patcher arguments inside a box dictionary: a box built inside a
// patcher that has arguments gets them substituted into its saved values in
// place, and keeps the unsubstituted atoms when that changed anything, so
// the box can save the text it was given.
#include <cstring>
#include <string>

#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/message_eval.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace {

// The text an atom shows: a string object's text, a symbol's name, else
// the atom's text form.
std::string shownText(const t_atom &a) {
    if (atomisstring(&a)) return string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym) return a.a_w.w_sym->s_name;
    return atom_string(&a);
}

// Turns a string-object atom of the copy into the symbol of its text.
void copyStringToSymbol(t_atom &a) {
    atom_setsym(&a, gensym(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj))));
}

} // namespace

t_atom_long dictionary_getatoms_substargs(t_dictionary *d, t_symbol *key, t_atom_long argc, t_atom *argv,
                                          t_atom_long *outc, t_atom **outv) {
    if (outc) *outc = 0;
    if (outv) *outv = nullptr;
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    // The atoms in place: substitution writes into the dictionary.
    if (!d || !key || dictionary_getatoms_ext(d, key, 0, &n, &atoms) != KERNEL_ERR_NONE || n <= 0 || !atoms)
        return 0;
    t_atom *copy = nullptr;
    if (outc && outv) {
        copy = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n) * sizeof(t_atom)));
        if (copy) std::memcpy(copy, atoms, size_t(n) * sizeof(t_atom));
    }
    bool changed = false;
    for (t_atom_long i = 0; i < n; ++i) {
        // A replaced string object stays alive while the copy points at it.
        if (!atom_substarg(atoms + i, argc, argv, '#', 0, copy ? 1 : 0)) continue;
        if (!copy) continue;
        t_atom &kept = copy[i];
        if (atomisstring(&kept)) {
            // The dictionary's atom no longer refers to the string it held.
            t_object *string = kept.a_w.w_obj;
            copyStringToSymbol(kept);
            freeobject(string);
        }
        if (kept.a_type != ATOMTYPE_SYM || shownText(kept) != shownText(atoms[i])) changed = true;
    }
    if (!copy) return 0;
    if (!changed) {
        sysmem_freeptr(copy);
        return 0;
    }
    for (t_atom_long i = 0; i < n; ++i)
        if (atomisstring(copy + i)) copyStringToSymbol(copy[i]);
    *outc = n;
    *outv = copy;
    return 1;
}
