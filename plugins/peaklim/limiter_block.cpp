// The block routine of the limiter, run by the perform routines on the
// audio thread: it first takes up the settings the message side handed
// over, then limits both channels independently (no stereo link), applies
// the output gain and reads each channel's largest reduction as its meter
// level. No allocation, no lock, no call out of the plug-in.
#include "limiter_block.h"

#include <cstring>

#include "limiter_settings.h"
#include "peaklim.h"

namespace {

// Meter units per decade of gain: 830 / 20 = 41.5 units per decibel.
constexpr double kMeterUnitsPerDecade = -830.0;

bool limiterRuns(int32_t bypass, int32_t n) {
    return !bypass && n >= kPeaklimMinDirectVector && n <= kPeaklimMaxVector;
}

void limiterCopy(float *to, const float *from, int32_t n) {
    if (to != from) std::memmove(to, from, size_t(n) * sizeof(float));
}

void limiterScale(float *samples, int32_t n, float factor) {
    for (int32_t i = 0; i < n; ++i) samples[i] = samples[i] * factor;
}

bool limiterSharesAnInput(const float *out, const float *inL, const float *inR) { return out == inL || out == inR; }

} // namespace

void peaklim_process(t_peaklim *x, const float *inL, const float *inR, float *outL, float *outR, int32_t n) {
    peaklim_applypending(x);
    if (!limiterRuns(peaklim_load(x->bypass), n)) {
        for (float &level : x->meterLevel) peaklim_store(level, 0.0f);
        limiterCopy(outL, inL, n);
        limiterCopy(outR, inR, n);
        return;
    }
    // The limiter reads its input after writing output: an output that is
    // one of the inputs gets a copy of both inputs first (either output may
    // be the other channel's input).
    if (limiterSharesAnInput(outL, inL, inR) || limiterSharesAnInput(outR, inL, inR)) {
        std::memcpy(x->scratch[kPeaklimLeft], inL, size_t(n) * sizeof(float));
        std::memcpy(x->scratch[kPeaklimRight], inR, size_t(n) * sizeof(float));
        inL = x->scratch[kPeaklimLeft];
        inR = x->scratch[kPeaklimRight];
    }
    peaklim_limit_pair(&x->channel[kPeaklimLeft], inL, outL, &x->channel[kPeaklimRight], inR, outR, n);
    if (peaklim_load(x->outGainOn)) {
        const float factor = peaklim_load(x->outGainFactor);
        limiterScale(outL, n, factor);
        limiterScale(outR, n, factor);
    }
    for (int32_t c = 0; c < kPeaklimChannels; ++c) {
        t_peaklim_channel &ch = x->channel[c];
        const auto units = int32_t(log10_floor(double(ch.blockMinGain)) * kMeterUnitsPerDecade);
        peaklim_store(x->meterLevel[c], float(clamp_u8(units)));
        ch.blockMinGain = 1.0f;
    }
}
