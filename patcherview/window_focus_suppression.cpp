// While something changes values on the user's behalf (the inspector
// setting an attribute), a window that the change shows or raises must not
// take the keyboard focus from the window the user types in, nor come to
// the front over it. The windows ask this switch before they raise
// themselves.
#include "tessel/patcherview/jwind.h"

namespace {

bool suppressed = false;

} // namespace

void jwind_setfocussuppression(t_atom_long on) { suppressed = on != 0; }

t_atom_long jwind_getfocussuppression(void) { return suppressed ? 1 : 0; }
