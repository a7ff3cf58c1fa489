// Inside view of the special folders: the folder texts that path texts of
// the relative kinds refer to, and what path initialisation sets.
#pragma once

#include <string>

#include "tessel/files/path.h"

namespace tessel::files {

// The folder a path type is relative to (2 the application folder, 4 the
// support folder, 6 the desktop, 7 the profile folder, 8 the temporary
// folder, 9 the user's product folder), or null when it is not available.
t_symbol *referenceFolder(int type);

// The temporary folder's name for an executable's file name: "temp64-" and
// the name without its suffix, cut to 19 characters when longer than 20.
std::string tempFolderName(const std::string &executable);

// Removes the temporary folder this run made (at shutdown, once its
// temporary copies are gone); a run that made none removes nothing.
void removeTemporaryFolder();

// The user's product folder (path_usertesselfolder), made first with
// create when it does not exist yet; 0 when it cannot be had.
t_pathid userProductFolder(bool create);

// Set by path initialisation.
void setApplicationFolder(t_pathid id);
void setSupportFolder(t_pathid id);

} // namespace tessel::files
