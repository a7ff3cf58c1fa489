// The path cache's lookup as file lookup calls it: the search list's files
// by exact name, or by name completed with a suffix of one of the types.
// 0 with the name as found, the folder and the type; -1 when not found.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

int16_t pathCacheLookup(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count);

} // namespace tessel::files
