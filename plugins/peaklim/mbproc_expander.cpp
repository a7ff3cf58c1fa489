// The per-band downward expander: a level follower drives a gain state that
// climbs quickly toward the level held over the last samples and sinks
// slowly once the level has fallen well below it, so that a band below its
// threshold is turned down with it while louder material passes at unity.
#include <cmath>

#include "mbproc_dynamics.h"

namespace {

constexpr double kLevelStep = 1.12246204830937; // one decibel
constexpr int32_t kStartSteps = 42;
constexpr double kStartScale = 0x1p-17;
constexpr float kFollow = 16.0f;
constexpr int32_t kUpdateEvery = 4;
constexpr float kClimb = 1.03125f;
constexpr float kSink = 0.99609375f;
constexpr float kGainFloor = 1e-10f;
constexpr float kHeldDecay = 0.998046875f;

} // namespace

float mbproc_expander_start() { return float(std::pow(kLevelStep, double(kStartSteps)) * kStartScale); }

void mbproc_expander_reset(t_mbproc_expander *e) {
    e->level = 0.0f;
    e->held = 0.0f;
    e->threshold = e->b = mbproc_expander_start();
    e->phase = 0;
}

void mbproc_expand(t_mbproc_expander *e, const float *in, float *out, int32_t n) {
    float level = e->level, held = e->held, b = e->b;
    const float threshold = e->threshold, drive = e->drive;
    int32_t phase = e->phase;
    for (int32_t i = 0; i < n; ++i) {
        const float x = in[i];
        level = level + (std::fabs(x * drive) - level) / kFollow;
        if (++phase == kUpdateEvery) {
            phase = 0;
            if (level > held) held = level;
            if (held > threshold) held = threshold;
            if (b < held) {
                b = b * kClimb;
            } else if (held < b * 0.5f) {
                b = b * kSink;
                if (b < kGainFloor) b = kGainFloor;
            }
            if (b > threshold) b = threshold;
            held = held * kHeldDecay;
        }
        out[i] = x * b / threshold;
    }
    e->level = level;
    e->held = held;
    e->b = b;
    e->phase = phase;
}
