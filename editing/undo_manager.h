// The undo manager of one patcher: the undo and redo stacks of finished
// commands, the serial numbers it gives them, and the replay of their
// lists. It belongs to the patcher's editing controller. Main thread only;
// the stacks are kernel lists that lock themselves for each operation.
#pragma once

#include <cstdint>

#include "editing/undoable_command.h"
#include "tessel/kernel/types.h"

// The record of the "undomanager" class. While undoing or redoing is raised
// the patcher's edits are being replayed, and no edit records itself.
struct t_undomanager {
    t_object ob;
    t_object *controller;  // the owner; not owned
    t_linklist *undostack; // newest first; owns its commands
    t_linklist *redostack; // most recently undone first; owns its commands
    int64_t serialcounter; // the last serial given; only grows in a run
    int64_t savedserial;   // reported for an empty undo stack
    t_undoable_command *current; // the command being replayed; not owned
    t_qelem *historyelement;     // writes the history once per burst
    uint8_t undoing, redoing;    // replay depth counters
    uint8_t restoring;           // set while a history restore runs
};

// Registers "undomanager", "invocation" and "undoable_command", in that
// order (once).
void undomanager_initclass(void);
t_undomanager *undomanager_new(t_object *controller);
// Gives the command the next serial, puts it on top of the undo stack and
// frees the redo stack; the history is saved on the next quiet moment.
void undomanager_push(t_undomanager *x, t_undoable_command *command);
// Replays the top command's undo (do) list and moves it to the other stack;
// -1 when there is nothing to undo (redo).
t_max_err undomanager_undo(t_undomanager *x);
t_max_err undomanager_redo(t_undomanager *x);
// The name of the top command, "" for an empty stack.
const char *undomanager_topundoname(t_undomanager *x);
const char *undomanager_topredoname(t_undomanager *x);
t_symbol *undomanager_topundocategory(t_undomanager *x);
t_symbol *undomanager_topredocategory(t_undomanager *x);
// The serial of the top undo command; the saved serial for an empty stack.
int64_t undomanager_topserialnumber(t_undomanager *x);
bool undomanager_canundo(t_undomanager *x);
bool undomanager_canredo(t_undomanager *x);
// Whether the manager's commands are being replayed now.
bool undomanager_replaying(t_undomanager *x);
void undomanager_schedulesave(t_undomanager *x);
// Frees both stacks with their commands.
void undomanager_clearstacks(t_undomanager *x);
