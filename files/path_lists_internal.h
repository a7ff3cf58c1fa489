// Inside view of the path lists: what the path table and the file layer ask
// of them before the lists' own interface is needed.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// The identifier of the default list's first folder, or 0 when the list is
// empty. Identifier 0 stands for this folder.
t_pathid defaultPathId();

} // namespace tessel::files
