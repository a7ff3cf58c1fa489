// Inside view of the path lists: what the path table, path initialisation
// and the path cache ask of them beyond the public interface.
#pragma once

#include <string>
#include <vector>

#include "tessel/files/path_lists.h"

namespace tessel::files {

// The identifier of the default list's first folder, or 0 when the list is
// empty. Identifier 0 stands for this folder.
t_pathid defaultPathId();

// While set, walks pass over subfolders of these names at any depth; null
// turns the set off. The caller keeps the names alive while it is set.
void setWalkSkipSet(std::vector<std::string> *names);

// The lists that file lookup walks, by kind.
enum class PathList { Search, Default, Support };
t_pathnode *pathListHead(PathList list);
// Appends a top node (not recursive); false when the folder is already in
// the list or the identifier is 0.
bool pathListAppend(PathList list, t_pathid id);
// Removes the folder's node; false when it was not in the list.
bool pathListRemove(PathList list, t_pathid id);

// The search list's node of a folder, or null.
t_pathnode *searchListNode(t_pathid id);

// The rescan of a search-list folder that changed on disk: gone folders
// leave the list with their walk's nodes, new subfolders of a recursive
// folder join it, removed ones leave, and the folder is cached anew.
void searchpath_folderchanged(void *user, t_pathid id);

} // namespace tessel::files
