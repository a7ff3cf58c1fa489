// B-spline curves over multi-channel control points: each channel (a
// coordinate, a colour component, a width) has its own degree, channels of
// degree below 1 stay constant, and every other channel is sampled evenly
// along each knot span.
#pragma once

#include <cstdint>
#include <vector>

namespace tessel::graphics::sketch {

struct SplinePoint {
    int32_t tag = 0; // carried along by copies
    std::vector<double> values;
};

struct SplineSpec {
    int32_t flags = 0; // bit 0: closed
    std::vector<int32_t> orders; // per channel; below 1: constant
    std::vector<SplinePoint> points;
};

struct SplineResult {
    // Per channel: one value for a constant channel, else the samples.
    std::vector<std::vector<double>> channels;
};

enum { kSplineClosed = 1 };

// Channels of order 3, no points.
SplineSpec sketch_spline_new(int32_t channels);
// n zeroed values, or a copy of the first n values and the tag of `from`
// when it has at least n.
SplinePoint sketch_point_new(int32_t channels, const SplinePoint *from);
// False (no result) when an interpolated channel has no control point.
bool sketch_spline_evaluate(const SplineSpec &spec, int32_t samplesPerSpan, SplineResult &out);

} // namespace tessel::graphics::sketch
