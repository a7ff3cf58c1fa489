// The adaptive stereo width: the side signal is scaled by a width w that
// creeps, every 64 samples, toward the value that brings the side's
// envelope to a set share of the mid's, so that near-mono material is
// widened and wide material is left alone.
#include <cmath>

#include "mbproc_dynamics.h"

namespace {

constexpr float kHighpassRate = 0.25f;
constexpr float kEnvelopeRate = 0.00390625f; // 1/256
constexpr float kSideFloor = 1e-7f;
constexpr int32_t kWidthUpdate = 64;

float envelopeStep(float &low, float &env, float x) {
    low = low + (x - low) * kHighpassRate;
    const float high = x - low;
    env = env + (std::fabs(high) - env) * kEnvelopeRate;
    return env;
}

} // namespace

void mbproc_width_reset(t_mbproc_width *s) {
    s->w = 1.0f;
    s->sideLow = s->midLow = 0.0f;
    s->sideEnv = s->midEnv = 0.0f;
    s->counter = 0;
}

void mbproc_width(t_mbproc_width *s, float *left, float *right, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float L = left[i], R = right[i];
        const float S = (L - R) * s->w;
        const float M = L + R;
        envelopeStep(s->sideLow, s->sideEnv, S);
        envelopeStep(s->midLow, s->midEnv, M);
        if (++s->counter >= kWidthUpdate) {
            s->counter = 0;
            const float side = s->sideEnv > kSideFloor ? s->sideEnv : kSideFloor;
            float want = s->target * s->midEnv / side;
            if (want < 1.0f) want = 1.0f;
            if (want > s->limit) want = s->limit;
            if (s->w < want) {
                s->w = s->w + s->step;
                if (s->w > want) s->w = want;
            } else if (s->w > want) {
                s->w = s->w - s->step;
                if (s->w < want) s->w = want;
            }
            if (s->w > s->cap) s->w = s->cap;
        }
        left[i] = (M + S) * 0.5f;
        right[i] = (M - S) * 0.5f;
    }
}
