// The path layer's default volume: the record of the default path.
#pragma once

#include <cstdint>

namespace tessel::files {

// The default-volume record (its first field is the 16-bit volume number),
// or null when no default volume is set.
const int16_t *defaultVolumeRecord();

} // namespace tessel::files
