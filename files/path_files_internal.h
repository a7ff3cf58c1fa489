// Inside view of the file layer: what the binbuf writer and shutdown call.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// Names the binbuf writer's temporary file and its target, in the folder
// that bf_committempfile is given.
void setPendingCommit(const char *tempName, const char *targetName);

// Deletes every temporary copy made by path_copytotempfile, in the order
// they were made, and empties the list (at shutdown).
void deleteTemporaryCopies();

// Renames `from` over `to` in the same folder in one step: a file already
// at `to` is replaced whole, never removed first. 0 or -1.
int16_t replaceFile(const char *from, t_pathid path, const char *to);

} // namespace tessel::files
