// The rest of a matched message as "route" and "messfilt" send it when the
// match value is dropped: nothing gives bang, a leading symbol becomes the
// selector, a single number stays a number, several atoms that begin with a
// number become a list. Any other first atom sends nothing.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::builtins {

void sendWithoutSelector(t_outlet *out, t_atom_long argc, t_atom *argv);

} // namespace tessel::builtins
