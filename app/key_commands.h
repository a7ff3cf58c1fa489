// Inside view of the key-command table: the handlers of `tessel` that fill
// it and answer lookups.
#pragma once

#include "app/tessel_object.h"
#include "tessel/app/keycommand.h"

namespace tessel::app {

void *tessel_definecommand(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_definecommandinstructions(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
t_max_err tessel_lookupcommand(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
t_max_err tessel_lookupcommandinstructions(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);

// The key that runs a command of a patcher window: a "patcher" key whose
// definition is the command's message alone, else the key that places an
// object of that class; null without one. Of several keys, the first in
// character order.
t_symbol *patcherKeyForCommand(t_symbol *message);

} // namespace tessel::app
