// Inside view of format strings: the va_list forms that the typed call
// families build their atoms with.
#pragma once

#include <cstdarg>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/format.h"

namespace tessel::object {

// Most atoms a format builds without a caller's array, and most a source
// letter (@, b, p, v) contributes.
constexpr t_atom_long kFormatMostAtoms = 2048;

t_max_err atomSetFormatV(t_atom_long *ac, t_atom **av, const char *fmt, va_list ap);
t_max_err atomGetFormatV(t_atom_long ac, t_atom *av, const char *fmt, va_list ap);

// Atoms made by a format, a text or another source for one call, freed when
// the holder goes; err is the making's result.
struct MadeAtoms {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_max_err err = KERNEL_ERR_NONE;
    MadeAtoms() = default;
    MadeAtoms(const MadeAtoms &) = delete;
    MadeAtoms &operator=(const MadeAtoms &) = delete;
    ~MadeAtoms() { sysmem_freeptr(av); }
    void parse(const char *text) {
        err = text ? atom_setparse(&ac, &av, text) : t_max_err(KERNEL_ERR_INVALID_PTR);
    }
};

} // namespace tessel::object
