// Filling the answer of an attribute getter: into the caller's atoms when it
// gave enough of them, else into a new block the caller frees.
#pragma once

#include "tessel/kernel/atom.h"

namespace tessel::patcherview {

// The n atoms to fill, or null when there is no room and no memory.
inline t_atom *getterAtoms(t_atom_long *ac, t_atom **av, t_atom_long n) {
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != KERNEL_ERR_NONE) return nullptr;
    return *av;
}

inline t_max_err answerLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom *a = getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, v);
    return KERNEL_ERR_NONE;
}

inline t_max_err answerObject(t_atom_long *ac, t_atom **av, void *o) {
    t_atom *a = getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setobj(a, o);
    return KERNEL_ERR_NONE;
}

inline t_max_err answerSymbol(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom *a = getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, s);
    return KERNEL_ERR_NONE;
}

inline t_max_err answerDoubles(t_atom_long *ac, t_atom **av, const double *v, t_atom_long n) {
    t_atom *a = getterAtoms(ac, av, n);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    for (t_atom_long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::patcherview
