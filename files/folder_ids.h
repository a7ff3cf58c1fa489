// How the container and plug-in code reach the path table: a folder's
// path identifier (found or made) and the full path of a file by folder
// and name.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::files {

// The identifier of a folder given by its absolute path; 0 when it can't
// be registered.
t_pathid folderPathId(const std::string &folder);
// The absolute path of a file in a folder of 0 or below; false when it
// can't be made.
bool fileFullPath(const char *name, t_pathid path, std::string *out);

} // namespace tessel::files
