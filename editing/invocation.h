// Invocations: a stored message (target, selector, atoms) that replays
// itself as a typed message on "invoke". Undoable edits keep them, and a
// patcher keeps those aimed at itself until it has a view.
#pragma once

#include "tessel/kernel/types.h"

// The record of the "invocation" class. It owns its atom block and every
// object an object atom in it names: recorded edits name boxes and cords by
// reference dictionaries or ids, never by bare pointers.
struct t_invocation {
    t_object ob;
    t_object *target;
    t_symbol *selector;
    int32_t argc;
    t_atom *argv; // a kernel block, null when argc is 0
};

// The "invocation" class in "nobox" (once); undomanager_initclass runs it.
void invocation_initclass(void);
// Copies the atoms as they are; objects named by object atoms pass into the
// invocation's ownership and are freed with it. Null when the class is not
// registered. A block that cannot be had leaves the invocation without atoms.
t_object *invocation_new(t_object *target, t_symbol *selector, t_atom_long argc, t_atom *argv);
// The invocation record of an object of the class, or null.
t_invocation *invocation_cast(void *x);
// Sends the selector with the atoms to the target; nothing without either.
void invocation_invoke(t_invocation *x);
// A new invocation of the same message with a deep copy of the atoms.
t_invocation *invocation_clone(t_invocation *x);
// The two invocations trade their target, selector and atoms.
void invocation_swapcontents(t_invocation *a, t_invocation *b);
