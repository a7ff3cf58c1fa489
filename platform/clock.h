// Monotonic clocks of the host system.
#pragma once

#include <cstdint>

namespace tessel::platform {

// Milliseconds since an arbitrary fixed origin (steady, high resolution).
double monotonicMs();
// Raw high-resolution counter and its frequency (ticks per second).
int64_t highResCounter();
int64_t highResFrequency();
// Milliseconds since the process started, as a 32-bit tick count.
uint32_t tickCountMs();

} // namespace tessel::platform
