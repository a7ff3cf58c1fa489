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

} // namespace tessel::app
