// The channel limiter: the detector watches the undelayed input and lowers
// the peak gain ahead of an over; the gain then passes a hold, a per-sample
// release, a smoothing stage and a slow follower, and the delayed sample is
// clamped to the ceiling last. Everything runs in single precision, in the
// order written: this file is built without contraction into fused
// multiply-adds, since the exact roundings are part of the result.
#include "limiter_channel.h"

#include <algorithm>

#include "limiter_registers.h"

namespace {

using peaklim_detail::LimiterRegisters;

// Samples of both buffers a mode change clears.
constexpr int32_t kClearedHistory = 80;

struct LimiterTiming {
    int32_t hold;
    float smoothing;
    int32_t lookAheadBytes;
};

} // namespace

void peaklim_setmode(t_peaklim_channel *ch, int32_t type, float release, int32_t kind, float ceiling) {
    ch->ceiling = ceiling;
    LimiterTiming timing{ch->holdLength, ch->smoothing, ch->lookAheadBytes};
    if (type == kLimiterTypeShort) timing = {11, 0.25f, 36};
    else if (type == kLimiterTypeLong) timing = {41, 0.125f, 156};
    else if (type == kLimiterTypeBandShort) timing = {81, 0.0625f, 316};
    else if (type == kLimiterTypeBandLong) timing = {161, 0.0625f, 316};
    ch->holdLength = timing.hold;
    ch->smoothing = timing.smoothing;
    ch->lookAheadBytes = timing.lookAheadBytes;
    if (kind == kLimiterWindowShort) ch->windowBytes = 40;
    else if (kind == kLimiterWindowLong) ch->windowBytes = 160;
    else if (kind == kLimiterWindowBand || kind == kLimiterWindowBandLong) ch->windowBytes = 320;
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
    return LimiterRegisters::load(ch);
}

// Keeps the last L inputs for the next call and stores the registers back.
void limiterStore(t_peaklim_channel *ch, const LimiterRegisters &g, const float *in, int32_t n, int32_t L) {
    std::copy(in + (n - L), in + n, ch->delay);
    g.store(ch);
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
