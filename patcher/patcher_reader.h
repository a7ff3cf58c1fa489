// Reading the patcher dictionary form: what the constructor and the file
// loader share with the reader.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::patcher {

// The patcher dictionary P of a dictionary given either as {"patcher": P}
// or as P itself.
t_dictionary *innerPatcherDictionary(t_dictionary *d);

// The "appversion" stored for a patcher dictionary that has none: version
// 5.0.0 "x86", without "modernui". A new dictionary the caller owns.
t_dictionary *olderAppVersion();

} // namespace tessel::patcher
