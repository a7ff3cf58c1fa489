// The resampler's prepared kernel tables: made once at start-up, freed at
// shutdown; a built-in kernel is refused while its table is missing.
#pragma once

namespace tessel::graphics {

void bitwrap_setup();
void bitwrap_release();

} // namespace tessel::graphics
