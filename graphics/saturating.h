// Caller-given numbers as integers and fractions for every value they can
// have: NaN and values past the range saturate, so no conversion whose
// result would be undefined is ever reached.
#pragma once

#include <climits>

namespace tessel::graphics {

// A double as an int, saturating at the int range (NaN gives 0).
inline int saturatingInt(double d) {
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return int(d);
}

// A double as a long, saturating at the long range (NaN gives 0).
inline long saturatingLong(double d) {
    if (!(d == d)) return 0;
    if (d >= 9.2e18) return LONG_MAX;
    if (d <= -9.2e18) return LONG_MIN;
    return long(d);
}

// A double truncated to an int within lo..hi (NaN gives 0, then clamped).
inline int clampedInt(double d, int lo, int hi) {
    const int v = saturatingInt(d);
    return v < lo ? lo : (v > hi ? hi : v);
}

// How far from the origin a rectangle's corners are held before they reach
// the toolkit: no surface comes near, and the width and height between two
// such corners are still ints.
constexpr int kCornerReach = 1 << 29;

// v within 0..1; NaN counts as 0, like any value not above 0.
inline double unitFraction(double v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

} // namespace tessel::graphics
