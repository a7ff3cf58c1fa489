// Inside view of the typed callers, for dispatch.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::kernel {

// Calls f with the converted atoms as plain arguments, after self unless
// maker is set. An unsupported mix posts "unknown argument combination"
// and calls nothing.
void *callTyped(method f, void *self, bool maker, t_symbol *s, int n, const t_atom *atoms);

} // namespace tessel::kernel
