// Invocations: a stored message (target, selector, atoms) that replays
// itself as a typed message on "invoke". Undoable edits keep them, and a
// patcher keeps those aimed at itself until it has a view.
#pragma once

#include "tessel/kernel/types.h"

// The "invocation" class in "nobox" (once).
void invocation_initclass(void);
// Copies the atoms as they are; objects named by object atoms pass into the
// invocation's ownership and are freed with it. Null when the class is not
// registered.
t_object *invocation_new(t_object *target, t_symbol *selector, t_atom_long argc, t_atom *argv);
