// Inside view of the run options: the handler of "setoption" and the flags
// it sets, which file lookup, the container load pass and the load-bang
// object read. The flags are single bytes written without a lock; their
// readers tolerate a change at any time.
#pragma once

#include "tessel/app/tessel.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// Set by "searchformissingfiles" 0: file lookup looks only inside the open
// containers (the flag lives with file lookup, files/lookup_scope.h).
bool containerOnly();
// Set by "cantclosetoplevelpatchers": in standalone mode the main patcher's
// window gets no close box.
bool cantCloseTopLevelPatchers();

} // namespace tessel::app

// The "setoption" message of `tessel`: an option name and its value.
// Always 0.
void *tessel_setoption(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
