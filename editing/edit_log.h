// The edit log of a patcher: a file in the preferences folder's
// "TesselEditorLogFiles" that holds the patcher's undo history while the
// patcher is open, so that edits not saved to the patcher's own file
// survive a crash. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

// The log folder (made when missing), or 0 when it cannot be had.
t_pathid editorlog_getfolder(void);
// Names a new log file after the local time ("[n]" added while the name is
// taken), creates it empty and tells the patcher's workspace entry. Does
// nothing when the controller has a log already.
void jpatchercontroller_createlogfile(t_object *controller);
// Deletes the controller's log file and forgets it; with the flag the
// patcher's workspace entry is told.
void jpatchercontroller_deletelogfile(t_object *controller, t_atom_long notify);
// Takes a log file named by the workspace (at most 511 characters) when a
// file of that name lies in the log folder; otherwise changes nothing.
void jpatchercontroller_setlogfile(t_object *controller, const char *name);
