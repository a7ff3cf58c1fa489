// The per-sample registers of a channel limiter, shared by every way of
// running one (separate buffers, in place, clamped to full scale): loaded
// from the record once per call, stepped sample by sample, stored back.
// Every step runs in single precision in the order written; the files that
// include this are built without contraction into fused multiply-adds.
#pragma once

#include "limiter_channel.h"

#include <cmath>

namespace peaklim_detail {

// Time constant of the slow follower: 1,024 samples.
constexpr float kSlowFollowerRate = 0.0009765625f;
// The clamped variant's floor of the peak gain and its output limit.
constexpr float kClampedGainFloor = 0.015625f;
constexpr float kFullScale = 1.0f;

// What one step does beyond the common release and smoothing.
enum class LimiterStep {
    Slow,    // with the slow follower: the channel limiter
    NoSlow,  // the smoothed gain applied as it is
    Clamped, // output clamped to full scale, peak gain 1/|x|, never below 1/64
};

// c the ceiling, u the peak gain, d the smoothed gain, s the slow gain, m
// the block minimum gain, r the release factor, k the smoothing
// coefficient, h the hold counter and H the hold length.
struct LimiterRegisters {
    float c, u, d, s, m, r, k;
    int32_t h, H;

    static LimiterRegisters load(const t_peaklim_channel *ch) {
        LimiterRegisters g{ch->ceiling, ch->peakGain, ch->smoothedGain, ch->slowGain, ch->blockMinGain,
                           ch->releaseFactor, ch->smoothing, ch->holdCounter, ch->holdLength};
        if (g.u < 0.0f || std::isnan(g.u)) g.u = 0.0f;
        if (g.m == 0.0f) g.m = 1.0f;
        if (g.u == 0.0f) g.u = 1.0f;
        return g;
    }

    void store(t_peaklim_channel *ch) const {
        ch->peakGain = u;
        ch->blockMinGain = m;
        ch->holdCounter = h;
        ch->smoothedGain = d;
        ch->slowGain = s;
    }

    // One output sample from the delayed sample y, then detection on x.
    template <LimiterStep Kind = LimiterStep::Slow> inline float step(float y, float x) {
        if (h > 0) {
            --h;
        } else if (u < 1.0f) {
            u = u * r;
            if (u > 1.0f) u = 1.0f;
        }
        d = d + (u - d) * k;
        float g = d;
        if constexpr (Kind != LimiterStep::NoSlow) {
            s = s + (d - s) * kSlowFollowerRate;
            g = d > s ? s : d;
        }
        // The clamp, in the form that compiles to a max and a min (a
        // branch here would follow the signal).
        const float limit = Kind == LimiterStep::Clamped ? kFullScale : c;
        float out = g * y;
        out = out < -limit ? -limit : out;
        out = out > limit ? limit : out;
        if (g < m) m = g;
        if constexpr (Kind == LimiterStep::Clamped) {
            const float magnitude = std::fabs(x);
            if (magnitude * u > c) {
                u = 1.0f / magnitude;
                h = H;
                if (u < kClampedGainFloor) u = kClampedGainFloor;
                if (u > 1.0f) u = 1.0f;
            }
        } else if (x * u > c) {
            u = c / x;
            h = H;
            if (u > 1.0f) u = 1.0f;
        } else if (x * u < -c) {
            u = (-1.0f / x) * c; // not -c / x: the rounding differs
            h = H;
            if (u > 1.0f) u = 1.0f;
        }
        return out;
    }
};

} // namespace peaklim_detail
