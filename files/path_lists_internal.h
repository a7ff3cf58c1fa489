// Inside view of the path lists: what the path table and the file layer ask
// of them before the lists' own interface is needed.
#pragma once

#include "tessel/files/path_lists.h"
#include "tessel/kernel/types.h"

namespace tessel::files {

// The identifier of the default list's first folder, or 0 when the list is
// empty. Identifier 0 stands for this folder.
t_pathid defaultPathId();

// The lists that file lookup walks, by kind, and the least that callers
// need to fill them before the full list layer exists.
enum class PathList { Search, Default, Support };
t_pathnode *pathListHead(PathList list);
// Appends a top node (not recursive); false when the folder is already in
// the list or the identifier is 0.
bool pathListAppend(PathList list, t_pathid id);
// Removes the folder's node; false when it was not in the list.
bool pathListRemove(PathList list, t_pathid id);

} // namespace tessel::files
