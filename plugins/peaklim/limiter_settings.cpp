// Gains, ceiling and display values of the limiter's settings. The mix of
// double- and single-precision steps is deliberate and part of the result
// (a ceiling of gain(60)/gain(60) must come out exactly 1): every
// conversion is written out, and this file is built without contraction
// into fused multiply-adds.
#include "limiter_settings.h"

#include <cmath>

#include "peaklim.h"

namespace {

// One step of the gain law: 16^(1/50).
constexpr double kGainStep = 1.05701804056138;
constexpr double kGainAtZero = 0.0625;
constexpr int32_t kUnityGainSetting = 50;

// The release factors of the two modes: 1 + 1/512 and 1 + 1/1024.
constexpr float kReleaseMode0 = 1.001953125f;
constexpr float kReleaseMode1 = 1.0009765625f;

} // namespace

double peaklim_gain(int32_t v) { return std::pow(kGainStep, double(v)) * kGainAtZero; }

void peaklim_updategains(t_peaklim *x, int32_t reinit) {
    const int32_t in = peaklim_load(x->inGain);
    const int32_t out = peaklim_load(x->outGain);
    float inverseInGain;
    if (in == kUnityGainSetting && out == kUnityGainSetting) {
        // Neither gain multiplies; the factor keeps its last value.
        peaklim_store(x->outGainOn, int32_t(0));
        inverseInGain = 1.0f;
    } else {
        const float a = float(peaklim_gain(in));
        inverseInGain = 1.0f / a;
        peaklim_store(x->outGainFactor, float(peaklim_gain(out)) * a);
        peaklim_store(x->outGainOn, int32_t(1));
    }
    // gain(threshold) / gain(input gain): the input gain is never applied
    // to the signal, the ceiling moves instead.
    const float ceiling =
        float(std::pow(kGainStep, double(peaklim_load(x->threshold))) * double(inverseInGain * 0.0625f));
    peaklim_store(x->ceiling, ceiling);
    // Release: the audio side reads the ceiling after it sees the request.
    if (reinit) std::atomic_ref<int32_t>(x->timingRequest).store(1, std::memory_order_release);
}

void peaklim_applypending(t_peaklim *x) {
    // A plain load first: the exchange, a locked write, is paid only when a
    // request is there.
    std::atomic_ref<int32_t> request(x->timingRequest);
    const bool reinit = request.load(std::memory_order_acquire) && request.exchange(0, std::memory_order_acquire);
    const float ceiling = peaklim_load(x->ceiling);
    for (t_peaklim_channel &ch : x->channel) {
        if (!reinit) {
            peaklim_setceiling(&ch, ceiling);
        } else if (peaklim_load(x->mode) == 0) {
            peaklim_setmode(&ch, kLimiterTypeShort, kReleaseMode0, kLimiterWindowShort, ceiling);
        } else {
            peaklim_setmode(&ch, kLimiterTypeLong, kReleaseMode1, kLimiterWindowLong, ceiling);
        }
    }
}

double log10_floor(double x) { return std::log10(x > 0.000001 ? x : 0.000001); }

int32_t clamp_u8(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
