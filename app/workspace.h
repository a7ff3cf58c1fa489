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

// Reads, then removes, the newest workspace file of a run that has ended
// (runs still going keep theirs). While "restorewindows" is off the files
// of ended runs are removed unread.
void workspaceRestorePrevious();

// Frees the instance as at the end of the run (tests).
void workspaceFree();

} // namespace tessel::app
