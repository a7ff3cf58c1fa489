// Quitting: every road (the system's request, the "quit" messages of
// `tessel`, the closing of the last window) leads to application_tryquit,
// which may be refused or abandoned; only when every window has closed does
// it end the message loop, and the toolkit then calls the shutdown.
#pragma once

#include "tessel/app/runtime.h"
#include "tessel/app/tessel.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// Set once a quit attempt has decided to end the run; never cleared.
bool quitProceeding();

} // namespace tessel::app

// The "quit" message of `tessel` queues application_tryquit on the
// low-priority queue (also on the main thread, so the current message
// finishes first); "quitnow" calls it at once.
void *tessel_quit(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_quitnow(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
