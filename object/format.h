// Inside view of format strings: the va_list forms that the typed call
// families build their atoms with.
#pragma once

#include <cstdarg>

#include "tessel/object/format.h"

namespace tessel::object {

// Most atoms a format builds without a caller's array, and most a source
// letter (@, b, p, v) contributes.
constexpr t_atom_long kFormatMostAtoms = 2048;

t_max_err atomSetFormatV(t_atom_long *ac, t_atom **av, const char *fmt, va_list ap);
t_max_err atomGetFormatV(t_atom_long ac, t_atom *av, const char *fmt, va_list ap);

} // namespace tessel::object
