// Inside view of system time: the pure conversions behind the exported
// calls, so that they can be checked with chosen clock readings.
#pragma once

#include <cstdint>

#include "tessel/kernel/systime.h"

namespace tessel::kernel {

// Ticks of 1/60 s for a millisecond counter reading.
uint64_t ticksFromMs(uint32_t ms);
// The local standard time's offset east of UTC in seconds (Z): a 2012
// midnight read as UTC minus the same midnight read as local time, taken at
// the start of January, or of July where that is smaller (daylight saving in
// January, south of the equator).
int64_t localStandardOffset();
// Seconds since 1904 for a time value, with the given Z.
uint64_t secondsFromTime(int64_t timeMs, int64_t z);
// The time value of seconds since 1904, with the given Z.
int64_t timeFromSeconds(uint64_t secs, int64_t z);

// The external time and the SMPTE time in ms that named clocks can follow.
// They are 0 from the start: no source of outside time exists on this
// system, and the setters are the one place such a source would write.
double externalTimeMs();
double smpteTimeMs();
void setExternalTimeMs(double ms);
void setSmpteTimeMs(double ms);

} // namespace tessel::kernel
