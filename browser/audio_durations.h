// The audio owner's duration scale: 128 durations in milliseconds, the
// range slider's position v standing for entry 127 - v (the top of the
// slider is the shortest), and the labels beside the slider.
#pragma once

#include <string>

namespace tessel::browser {

constexpr int kDurationEntries = 128;
constexpr int kSliderTop = kDurationEntries - 1;

// The duration of an entry in milliseconds (0 outside the table).
double durationAt(int entry);
// The duration a slider position stands for.
inline double durationAtPosition(int position) { return durationAt(kSliderTop - position); }
// The label of a duration: "%d samples" below 200 ms (at 44.1 kHz), "%d
// ms" below a second, "%d seconds" above five seconds, else "%.1f seconds".
std::string durationLabel(double ms);

} // namespace tessel::browser
