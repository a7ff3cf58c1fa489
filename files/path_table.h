// Inside view of the path table: conveniences for code that holds folder
// texts rather than records, and the table's size for tests.
#pragma once

#include <cstdint>
#include <string>

#include "tessel/kernel/types.h"

namespace tessel::files {

// The identifier of an existing folder given by its path text, registering
// it when needed; 0 when the text names no folder.
t_pathid pathTableAdd(const std::string &folder);

// The folder text of an identifier (0: the default path); false for an
// unknown identifier or a container volume.
bool pathTableFolder(t_pathid path, std::string *folder);

// The full path of a single file name in a folder, or of a full path given
// with the default path. False for an unknown folder, an empty or unsafe
// name, or a container volume.
bool pathTableFilePath(const char *name, t_pathid path, std::string *out);

// The number of slots, and the highest slot ever filled.
int32_t pathTableCapacity();
int32_t pathTableHigh();

} // namespace tessel::files
