// Inside view of the system timer: the scheduler time the last tick
// computed, the period settings of the application, and the step to a
// reference time.
#pragma once

#include <cstdint>

namespace tessel::kernel {

// The scheduler time of the latest tick; the pump's scheduler service runs
// the global pass with it.
double systimerSchedulerTime();
bool systimerStarted();

// The "interval" message: 1 to 20 ms accepted, other values ignored.
void systimerIntervalMessage(double ms);
// The "setinterval" preference: any value, below 1 raised to 1.
void systimerIntervalPreference(double ms);
double systimerPeriod();
// The period the running timer was made with (0 when none), and the
// generation that its ticks carry.
double systimerArmedPeriod();
uint64_t systimerGeneration();

// Brings the system timer into step with a reference time when it differs
// by more than the tolerance.
void systimerStepTo(double reference, double tolerance);

} // namespace tessel::kernel
