// Inside view of container merging: the container class takes the merge
// messages from here when it is made.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::files {

// Adds "initmerge", the merge counts and "merge" to the container class.
void addMergeMethods(t_class *c);

} // namespace tessel::files
