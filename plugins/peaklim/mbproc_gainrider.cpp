// The gain rider: an automatic gain control over up to six linked channels.
// Its gain rises every 64 samples by a step read from the rise-rate table
// (slower the higher the gain already is) until it meets its ceiling, and
// falls for every sample in which any linked channel, weighted, would pass
// the threshold. The gate slows or freezes the rise in quiet passages so
// that the rider does not pump up the noise floor.
#include <algorithm>
#include <cmath>

#include "mbproc_dynamics.h"

namespace {

constexpr int32_t kTableNumerator = 1966080000;
constexpr int32_t kTableOffset = 5000;
constexpr int32_t kTableSpacing = 6000;
constexpr int32_t kTableSettingUnit = 2560;
constexpr float kTableScale = 0x1p-17f;
constexpr float kFallFloor = 0x1p-17f;
constexpr float kFastFactor = 10.0f;
constexpr float kSlowGateDivisor = 3.0f;
constexpr float kTableIndexScale = 4.0f;

// The rise step of the next 64 samples.
float riseStep(const t_gainrider *r) {
    if (!(r->gain < r->ceiling && r->gain < r->limit)) return 0.0f;
    float rate = r->rise;
    if (r->fast) rate = rate * kFastFactor;
    if (r->gate == kRiderGateSlow) rate = rate / kSlowGateDivisor;
    else if (r->gate == kRiderGateFrozen) rate = 0.0f;
    const int32_t index = std::min(int32_t(r->gain * kTableIndexScale), kRiderTableSize - 1);
    return rate / float(kRiderUpdate) * r->table[index];
}

bool anyOver(float *const *buffers, int32_t count, int32_t i, float gain, const float *weight, float threshold) {
    bool over = false;
    for (int32_t c = 0; c < count; ++c)
        if (std::fabs(buffers[c][i] * gain * weight[c]) > threshold) over = true;
    return over;
}

float fallen(float gain, float fall) {
    const float g = gain - fall * gain - kFallFloor;
    return g < 0.0f ? 0.0f : g;
}

// The gain the channels get: gain^exponent, or the gain itself below 1
// while the exponent is off.
void settle(t_gainrider *r, float gain) {
    r->applied = !r->exponentOn && gain < 1.0f ? gain : std::pow(gain, r->exponent);
    r->inverse = r->applied != 0.0f ? 1.0f / r->applied : 0.0f;
}

void applyGain(float *const *buffers, int32_t count, int32_t n, float gain) {
    for (int32_t c = 0; c < count; ++c)
        for (int32_t i = 0; i < n; ++i) buffers[c][i] = buffers[c][i] * gain;
}

template <bool TwoStage> void ride(t_gainrider *r, float *const *buffers, int32_t count, int32_t n) {
    count = std::clamp(count, 0, kMbprocSlots);
    const float fall = r->fast ? r->fall * kFastFactor : r->fall;
    const float fall2 = r->fast ? r->fall2 * kFastFactor : r->fall2;
    for (int32_t i = 0; i < n; ++i) {
        if (r->counter <= 0) {
            r->counter = kRiderUpdate;
            r->step = riseStep(r);
        }
        --r->counter;
        float gain = r->gain + r->step * r->gain;
        if (gain > r->ceiling) gain = r->ceiling;
        if (anyOver(buffers, count, i, gain, r->weight, r->threshold)) gain = fallen(gain, fall);
        r->gain = gain;
        if constexpr (TwoStage) {
            float second = r->gain2 + r->step * r->gain2;
            if (second > gain) second = gain;
            if (anyOver(buffers, count, i, second, r->weight, r->threshold2)) second = fallen(second, fall2);
            r->gain2 = second;
        }
    }
    settle(r, TwoStage ? r->gain2 : r->gain);
    applyGain(buffers, count, n, r->applied);
}

} // namespace

void gainrider_reset(t_gainrider *r) {
    r->gain = 1.0f;
    r->ceiling = 1.0f;
    r->step = 0.0f;
    r->applied = 1.0f;
    r->inverse = 1.0f;
    r->exponent = 1.0f;
    r->exponentOn = 1;
    r->counter = 0;
    r->gate = kRiderGateNormal;
    r->limit = kRiderLimitAtReset;
    r->gain2 = 1.0f;
    std::fill(r->weight, r->weight + kMbprocSlots, 1.0f);
}

void gainrider_buildtable(t_gainrider *r, int32_t m0) {
    for (int32_t i = 0; i < kRiderTableSize; ++i) {
        const int32_t m = m0 + kTableSpacing * i;
        r->table[i] = float(kTableNumerator / m + kTableOffset) * kTableScale;
    }
    r->tableStart = m0;
}

void gainrider_settable(t_gainrider *r, int32_t setting) {
    const int32_t m0 = (100 - std::clamp(setting, 0, 100)) * kTableSettingUnit + 1;
    if (m0 != r->tableStart) gainrider_buildtable(r, m0);
}

void gainrider_run(t_gainrider *r, float *const *buffers, int32_t count, int32_t n) { ride<false>(r, buffers, count, n); }

void gainrider_run2(t_gainrider *r, float *const *buffers, int32_t count, int32_t n) { ride<true>(r, buffers, count, n); }
