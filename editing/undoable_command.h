// Undoable commands: a named pair of invocation lists, one that performs
// an edit again ("do") and one that reverses it ("undo"), numbered by the
// undo manager that accepts it. Main thread only.
#pragma once

#include <cstdint>

#include "editing/invocation.h"
#include "tessel/kernel/types.h"

// The record of the "undoable_command" class. The do list grows at its end
// and the undo list at its front, so undo records made in the order the
// changes happen reverse them last change first. The tables only serve
// recording (they find an earlier record of the same change) and own
// nothing.
struct t_undoable_command {
    t_object ob;
    char *name; // a kernel block, "" when none was given
    int64_t serial;
    t_linklist *dolist;   // owns its invocations
    t_linklist *undolist; // owns its invocations
    t_hashtab *dotable;   // null until a hashed add
    t_hashtab *undotable;
    t_symbol *category;
};

// Whether two invocations record the same change, and the key of an
// invocation's change (0: none).
using t_invocation_match = t_atom_long (*)(t_invocation *existing, t_invocation *incoming);
using t_invocation_hash = uint64_t (*)(t_invocation *x);

// The flags of undoable_command_add.
enum : t_atom_long {
    UNDOABLE_REPLACE_IN_DO = 1, // a later record replaces the earlier in the do list
    UNDOABLE_REPLACE_ANY = 2,   // ... in either list
};

void undoable_command_initclass(void);
// A new command with a private copy of the name (null: ""). Null when the
// class is not registered.
t_undoable_command *undoable_command_new(const char *name);
void undoable_command_setname(t_undoable_command *x, const char *name);
t_undoable_command *undoable_command_cast(void *x);
// Adds the invocation (which passes to the command) to its do or undo list,
// unless the match function finds a record of the same change there: then
// the earlier record takes over the new one's contents in place when the
// flags ask for it, and the new one is dropped otherwise.
void undoable_command_add(t_undoable_command *x, t_linklist *list, t_atom_long flags, t_invocation *invocation,
                          t_invocation_match match, t_invocation_hash hash);
// Puts clones of the source's undo invocations, in its order, ahead of the
// command's own.
void undoable_command_copyundo(t_undoable_command *x, t_undoable_command *source);
// "invoke" to every invocation of the undo (do) list, in list order.
void undoable_command_invokeundo(t_undoable_command *x);
void undoable_command_invokedo(t_undoable_command *x);
// Frees the two lookup tables (not their values): once the command is
// finished nothing more is recorded into it.
void undoable_command_droptables(t_undoable_command *x);
