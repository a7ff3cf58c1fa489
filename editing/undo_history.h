// A patcher's undo history as a dictionary and in its edit log: written
// after each change of the stacks, read back and replayed when the
// workspace reopens a patcher whose run ended without closing it. Only
// histories of this program's own edit logs are taken, and of them only
// the edit messages the controller records. Main thread only.
#pragma once

#include "editing/undo_manager.h"
#include "tessel/kernel/types.h"

// The routine of the manager's history element: writes the edit log, or
// deletes it when nothing is left to save. Nothing while "crashrecovery"
// is "Never".
void undomanager_writehistory(t_undomanager *x);
// Stores the "undo" history of the commands that lead from the patcher's
// saved state to the present one; -1 (nothing stored) when there are none.
t_max_err undomanager_todictionary(t_undomanager *x, t_dictionary *d);
// Replaces both stacks with the history under "undo"; -1 (nothing changed)
// without one.
t_max_err undomanager_fromdictionary(t_undomanager *x, t_dictionary *d);
// Reads the controller's edit log and replays it from the patcher's saved
// state to the state the log was written in. True when it acted.
bool undomanager_restore(t_undomanager *x);

// Whether the controller replays the selector from a history: its edit
// messages, not its queries, transactions or clipboard.
bool jpatchercontroller_isrecordable(t_symbol *selector);

// The controller's edit log's name ("" without one), as the workspace
// records it.
const char *jpatchercontroller_logfilename(t_object *controller);
// The restore of the history the controller's edit log holds, made with the
// view as the controller's view; true when it acted.
bool jpatchercontroller_restorehistory(t_object *controller, t_object *view);

// Writes the controller's edit log again on the next quiet moment.
void jpatchercontroller_historychanged(t_object *controller);

// After a restore from the workspace: the notice that unsaved changes are
// back, posted in the patcher's view. True when it was posted; the second
// form asks the controller's patcher.
bool jpatchercontroller_announcerestored(t_object *patcher);
bool jpatchercontroller_announcerestored_all(t_object *controller);
