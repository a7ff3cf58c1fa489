// Four-character codes written as text (the kernel's helper, under the
// name the file code uses).
#pragma once

#include "kernel/fourcc.h"

namespace tessel::files {

using kernel::fourcc;

} // namespace tessel::files
