// Small atom helpers of the parameter system's accessors: answering a
// getter with atoms (the caller's array or a new block) and reading values.
#pragma once

#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"

namespace tessel::params {

// Answers a getter with n atoms: into the caller's array when it gave one
// (at most its count), else into a new block the caller frees. 0, or -1
// when the block could not be made.
inline t_max_err giveAtoms(t_atom_long *ac, t_atom **av, t_atom_long n, const t_atom *src) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (n <= 0) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    return atoms_copy(n, src, ac, av) == KERNEL_ERR_NONE ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

inline t_max_err giveLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return giveAtoms(ac, av, 1, &a);
}

inline t_max_err giveFloat(t_atom_long *ac, t_atom **av, double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return giveAtoms(ac, av, 1, &a);
}

inline t_max_err giveSym(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    return giveAtoms(ac, av, 1, &a);
}

// The atoms an accessor read, freed when the value goes.
struct OwnedAtoms {
    t_atom_long count = 0;
    t_atom *atoms = nullptr;
    OwnedAtoms() = default;
    OwnedAtoms(const OwnedAtoms &) = delete;
    OwnedAtoms &operator=(const OwnedAtoms &) = delete;
    ~OwnedAtoms() {
        if (atoms) sysmem_freeptr(atoms);
    }
    bool empty() const { return count <= 0 || !atoms; }
};

} // namespace tessel::params
