// Inside view of the prototype registry: building it from a list of
// "object-prototypes" roots, in search order.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::editing {

// Scans each root's class folders, the earlier roots first; the
// application's own root (0: none among them) leaves the search path once
// scanned. Only the first call with roots builds anything.
void buildPrototypeRegistry(const std::vector<t_pathid> &roots, t_pathid applicationRoot);

} // namespace tessel::editing
