// The getter side of the browser boxes' list-of-rows attributes ("selected"
// of "photogrid" and "results"): the rows go into the caller's atoms when it
// offers some (as many as fit), else into atoms made for it.
#pragma once

#include <cstddef>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"

namespace tessel::browser {

inline t_max_err rowsToAttrAtoms(const std::vector<int> &rows, t_atom_long *ac, t_atom **av) {
    const t_atom_long n = t_atom_long(rows.size());
    if (!*ac || !*av) {
        *av = n ? reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * size_t(n))) : nullptr;
        if (n && !*av) {
            *ac = 0;
            return KERNEL_ERR_OUT_OF_MEM;
        }
        *ac = n;
    } else if (*ac > n) {
        *ac = n;
    }
    for (t_atom_long i = 0; i < *ac; ++i) atom_setlong(*av + i, rows[size_t(i)]);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::browser
