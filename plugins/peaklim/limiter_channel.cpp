// The channel limiter: the detector watches the undelayed input and lowers
// the peak gain ahead of an over; the gain then passes a hold, a per-sample
// release, a smoothing stage and a slow follower, and the delayed sample is
// clamped to the ceiling last. Everything runs in single precision, in the
// order written: this file is built without contraction into fused
// multiply-adds, since the exact roundings are part of the result.
#include "limiter_channel.h"

#include <algorithm>
#include <cmath>

namespace {

// Time constant of the slow follower: 1,024 samples.
constexpr float kSlowFollowerRate = 0.0009765625f;
// Samples of both buffers a mode change clears.
constexpr int32_t kClearedHistory = 80;

struct LimiterTiming {
    int32_t hold;
    float smoothing;
    int32_t lookAheadBytes;
};

// The registers of the per-sample loop, loaded from the record once per
// call: c the ceiling, u the peak gain, d the smoothed gain, s the slow
// gain, m the block minimum gain, r the release factor, k the smoothing
// coefficient, h the hold counter and H the hold length.
struct LimiterRegisters {
    float c, u, d, s, m, r, k;
    int32_t h, H;

    // One output sample from the delayed sample y, then detection on x.
    inline float step(float y, float x) {
        if (h > 0) {
            --h;
        } else if (u < 1.0f) {
            u = u * r;
            if (u > 1.0f) u = 1.0f;
        }
        d = d + (u - d) * k;
        s = s + (d - s) * kSlowFollowerRate;
        const float g = d > s ? s : d;
        // The clamp, in the form that compiles to a max and a min (a
        // branch here would follow the signal).
        float out = g * y;
        out = out < -c ? -c : out;
        out = out > c ? c : out;
        if (g < m) m = g;
        if (x * u > c) {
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

} // namespace

void peaklim_setmode(t_peaklim_channel *ch, int32_t type, float release, int32_t kind, float ceiling) {
    ch->ceiling = ceiling;
    LimiterTiming timing{ch->holdLength, ch->smoothing, ch->lookAheadBytes};
    if (type == kLimiterTypeShort) timing = {11, 0.25f, 36};
    else if (type == kLimiterTypeLong) timing = {41, 0.125f, 156};
    ch->holdLength = timing.hold;
    ch->smoothing = timing.smoothing;
    ch->lookAheadBytes = timing.lookAheadBytes;
    if (kind == kLimiterWindowShort) ch->windowBytes = 40;
    else if (kind == kLimiterWindowLong) ch->windowBytes = 160;
    ch->releaseFactor = release;
    ch->smoothedGain = 1.0f;
    ch->peakGain = 1.0f;
    ch->blockMinGain = 1.0f;
    std::fill(ch->second, ch->second + kClearedHistory, 0.0f);
    std::fill(ch->delay, ch->delay + kClearedHistory, 0.0f);
    ch->slowGain = 1.0f;
}

void peaklim_setceiling(t_peaklim_channel *ch, float ceiling) { ch->ceiling = ceiling; }

namespace {

// The registers of a channel, its look-ahead clamped to what the call and
// the delay buffer hold.
LimiterRegisters limiterLoad(const t_peaklim_channel *ch, int32_t n, int32_t *lookAhead) {
    *lookAhead = std::clamp(peaklim_lookahead(ch), 0, std::min(n, kLimiterDelayCapacity));
    LimiterRegisters g{ch->ceiling, ch->peakGain, ch->smoothedGain, ch->slowGain, ch->blockMinGain,
                       ch->releaseFactor, ch->smoothing, ch->holdCounter, ch->holdLength};
    if (g.u < 0.0f || std::isnan(g.u)) g.u = 0.0f;
    if (g.m == 0.0f) g.m = 1.0f;
    if (g.u == 0.0f) g.u = 1.0f;
    return g;
}

// Keeps the last L inputs for the next call and stores the registers back.
void limiterStore(t_peaklim_channel *ch, const LimiterRegisters &g, const float *in, int32_t n, int32_t L) {
    std::copy(in + (n - L), in + n, ch->delay);
    ch->peakGain = g.u;
    ch->blockMinGain = g.m;
    ch->holdCounter = g.h;
    ch->smoothedGain = g.d;
    ch->slowGain = g.s;
}

// The delayed sample of output i: from the history for the first L
// outputs, else from the input L samples back.
inline float limiterDelayed(const t_peaklim_channel *ch, const float *in, int32_t i, int32_t L) {
    return i < L ? ch->delay[i] : in[i - L];
}

} // namespace

void peaklim_limit(t_peaklim_channel *ch, const float *in, float *out, int32_t n) {
    int32_t L = 0;
    LimiterRegisters g = limiterLoad(ch, n, &L);
    for (int32_t i = 0; i < L; ++i) out[i] = g.step(ch->delay[i], in[i]);
    for (int32_t i = L; i < n; ++i) out[i] = g.step(in[i - L], in[i]);
    limiterStore(ch, g, in, n, L);
}

void peaklim_limit_pair(t_peaklim_channel *a, const float *inA, float *outA, t_peaklim_channel *b, const float *inB,
                        float *outB, int32_t n) {
    int32_t La = 0, Lb = 0;
    LimiterRegisters ga = limiterLoad(a, n, &La), gb = limiterLoad(b, n, &Lb);
    const int32_t head = std::max(La, Lb);
    for (int32_t i = 0; i < head; ++i) {
        outA[i] = ga.step(limiterDelayed(a, inA, i, La), inA[i]);
        outB[i] = gb.step(limiterDelayed(b, inB, i, Lb), inB[i]);
    }
    for (int32_t i = head; i < n; ++i) {
        outA[i] = ga.step(inA[i - La], inA[i]);
        outB[i] = gb.step(inB[i - Lb], inB[i]);
    }
    limiterStore(a, ga, inA, n, La);
    limiterStore(b, gb, inB, n, Lb);
}
