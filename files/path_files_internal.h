// Inside view of the file layer: what the binbuf writer and shutdown call.
#pragma once

namespace tessel::files {

// Names the binbuf writer's temporary file and its target, in the folder
// that bf_committempfile is given.
void setPendingCommit(const char *tempName, const char *targetName);

// Deletes every temporary copy made by path_copytotempfile, in the order
// they were made, and empties the list (at shutdown).
void deleteTemporaryCopies();

} // namespace tessel::files
