// Monotonic clocks of the host system.
#pragma once

#include <cstdint>

namespace tessel::platform {

// Milliseconds since an arbitrary fixed origin (steady, high resolution).
double monotonicMs();
// Nanoseconds of the monotonic clock that timers' absolute deadlines use.
int64_t monotonicNs();
// Raw high-resolution counter and its frequency (ticks per second).
int64_t highResCounter();
int64_t highResFrequency();
// Milliseconds since the process started, as a 32-bit tick count.
uint32_t tickCountMs();

} // namespace tessel::platform
