// Files dragged into the program from the system travel as the program's
// one drag, like everything dragged inside it: one item per file (class
// "filedrag" in "nobox"), whose role is the file's kind ("patcher",
// "audiofile", ...), or "folder" or "file". The drag is keyed by its list
// of paths, so the toolkit's repeated questions about one list reuse it.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "patcher/drag_record.h"
#include "tessel/kernel/types.h"

namespace tessel::editing {

// The drag carrying these paths: the current drag when it carries the same
// list (isNew false), else a fresh drag keyed by the list, with its items
// made (isNew true). The key is stored through `key` when given.
patcher::DragRecord *dragFromFiles(const std::vector<std::string> &paths, t_symbol **key, bool &isNew);

// The key of a list of paths: a digest of the whole list.
t_symbol *fileListKey(const std::vector<std::string> &paths);

// A file item: what "getname" answers and its "dragrole".
t_object *filedragNew(t_symbol *key, t_symbol *name, t_symbol *role);
// After a drop, each file that lies in a folder file lookup searches is
// named by its file name alone.
void dragShortenFileNames(patcher::DragRecord *drag);

} // namespace tessel::editing
