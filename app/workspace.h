// Inside view of the workspace: the file names, the reading of a workspace
// file a finished run left behind, and a reset for tests.
#pragma once

#include <string>
#include <vector>

#include "tessel/app/workspace.h"

namespace tessel::app {

// "tesselworkspace-<pid>.txt".
std::string workspaceFileName(int pid);

// Reads the workspace file: its device edits join the data, and each of its
// window entries is handed to the patcher class to reopen. A file that does
// not parse is reported, kept beside and replaced by an empty one. False
// when the file is missing or unusable. The reopened patchers go to
// `reopened` when given.
bool workspaceReadFile(const char *name, std::vector<t_object *> *reopened = nullptr);

// The workspace files of runs that have ended (runs still going keep
// theirs): with reopen, the newest is read, then removed; files holding an
// empty dictionary are removed. While "restorewindows" is off every such
// file is removed unread.
void workspaceRestorePrevious(bool reopen);

// The instance, made on first use; a workspace first made with
// offerPrevious reopens the previous run's windows after the current event.
// A quit attempt makes it without: a run's end reopens nothing.
t_tesselworkspace *workspaceGet(bool offerPrevious);

// Writes this run's workspace file now with the open windows' state as it
// stands (not a quit's): a run that ends without quitting leaves it for the
// next, which recovers the unsaved edits the patchers' edit logs hold.
// Nothing before the first window has made the workspace, or during a quit.
void workspaceCheckpoint();

// Frees the instance as at the end of the run (tests).
void workspaceFree();

} // namespace tessel::app
