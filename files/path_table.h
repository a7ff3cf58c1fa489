// The path table in its first form: folders of the operating system known
// by negative path identifiers, and 0 for the default folder (the process's
// current folder). Search paths and containers build on it later.
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::files {

// Enters a folder and returns its identifier (negative); a folder entered
// before keeps its identifier. 0 when the table is full.
t_pathid pathTableAdd(const std::string &folder);

// The folder of an identifier of 0 or less; false for an unknown one.
bool pathTableFolder(t_pathid path, std::string *folder);

// The full path of a file in a folder of the table. An absolute name in the
// default folder stands for itself. False for an unknown folder, an empty
// name, or a positive identifier (containers are not open here).
bool pathTableFilePath(const char *name, t_pathid path, std::string *out);

} // namespace tessel::files
