// The path layer's default volume in its first form: none is set.
#include "files/default_volume.h"

namespace tessel::files {

const int16_t *defaultVolumeRecord() { return nullptr; }

} // namespace tessel::files
