// Inside view of plug-in loading: the class-file search that creation by
// class name and the class lookup share.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// The types a class's file may have, in the order they are tried.
constexpr int16_t kClassFileTypeCount = 9;
extern const t_fourcc kClassFileTypes[kClassFileTypeCount];

// Finds a class's file by name (MAX_PATH_CHARS bytes, changed in place) with
// those types: the loading container, the project or the path lists.
int16_t locateClassFile(char *name, t_pathid *path, t_fourcc *type);

// Loads the plug-in that holds the class: 0 when one was loaded, else -1.
t_max_err classfile_load(t_symbol *classname);

// Whether a box of that class can be made: its class is registered, or a
// plug-in on the search path brings it (loaded now, as the box's making
// would). A window built of boxes leaves out those it cannot make rather
// than posting "no such object" each time it opens.
bool boxClassAvailable(const char *classname);

} // namespace tessel::files
