// The multiband engine's mixers, scalers and clippers, and the small
// utilities its stages share (truncation to a grid, sample-rate snapping).
#include <cmath>

#include "mbproc_blocks.h"

namespace {

// The fixed soft clipper's knee and curve.
constexpr float kSoftKnee = 0.5f;
// The curve tends to this value for large input, so output can pass 1: an input of 1 gives about
// 0.835, and 1 is crossed near 1.51.
constexpr float kSoftTop = 1.4733887f;
constexpr float kSoftBend = 0.9313226f;
constexpr float kSoftShift = 0.45776367f;
// The settable clipper's constants per unit of drive.
constexpr float kSoftTopPerDrive = 48280.0f / 32768.0f;
// With drive 1 these constants reproduce the fixed clipper's curve.
constexpr float kSoftShiftPerDrive = 15000.0f / 32768.0f;
constexpr float kSoftBendPerDrive = 20000.0f / 32768.0f;
constexpr float kSoftBendPerDriveAgain = 100000.0f / 65536.0f;

constexpr float kQuarter = 0.25f;

} // namespace

void mbproc_mix(const float *const *in, const float *gain, int32_t count, float *out, int32_t n, t_mbproc_loop loop) {
    // A count outside the range returns with out unwritten, so its old contents remain.
    if (count < 2 || count > kMbprocMaxMixInputs) return;
    mbproc_each(n, loop, [&](int32_t i) {
        float sum = gain[0] * in[0][i];
        for (int32_t j = 1; j < count; ++j) sum = sum + gain[j] * in[j][i];
        out[i] = sum;
    });
}

void mbproc_setgain(t_mbproc_gain *g, float gain, int32_t limitToOne) {
    // Clipped before the inverse is taken, so the pair stays reciprocal. Only the upper side is
    // limited.
    if (limitToOne && gain > 1.0f) gain = 1.0f;
    g->gain = gain;
    // Zero gain gets inverse 0, so mbproc_scaleinverse yields zeros instead of dividing by zero.
    g->inverse = gain != 0.0f ? 1.0f / gain : 0.0f;
}

void mbproc_quarter(const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    mbproc_each(n, loop, [&](int32_t i) { out[i] = in[i] * kQuarter; });
}

void mbproc_scale(const t_mbproc_gain *g, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    const float gain = g->gain;
    mbproc_each(n, loop, [&](int32_t i) { out[i] = in[i] * gain; });
}

void mbproc_scaleinverse(const t_mbproc_gain *g, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    const float inverse = g->inverse;
    mbproc_each(n, loop, [&](int32_t i) { out[i] = in[i] * inverse; });
}

void mbproc_hardclip(const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        // A NaN fails both comparisons and comes out as -1.
        out[i] = x > 1.0f ? 1.0f : x >= -1.0f ? x : -1.0f;
    });
}

void mbproc_softclip_fixed(const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        // At the knee the curve gives about 0.501 against 0.5 on the straight part, so the join is
        // almost seamless.
        if (x > kSoftKnee) out[i] = kSoftTop - kSoftBend / (x + kSoftShift);
        else if (x < -kSoftKnee) out[i] = -(kSoftTop - kSoftBend / (-x + kSoftShift));
        else out[i] = x;
    });
}

void mbproc_setsoftclip(t_mbproc_softclip *c, float drive) {
    c->a = drive * 0.5f;
    c->b = drive * kSoftTopPerDrive;
    c->c = drive * kSoftShiftPerDrive;
    // Drive enters twice because the curve is drive * f(x / drive): drive 2 moves the knee to 1
    // and the top to about 2.95.
    c->d = drive * kSoftBendPerDrive * (drive * kSoftBendPerDriveAgain);
}

void mbproc_softclip(const t_mbproc_softclip *c, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    const float a = c->a, b = c->b, shift = c->c, d = c->d;
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        const float magnitude = std::fabs(x);
        if (magnitude > a) {
            // Computed on the magnitude and given its sign back below, which keeps the curve
            // symmetric about zero.
            const float curve = b - d / (magnitude + shift);
            out[i] = x < 0.0f ? -curve : curve;
        } else {
            out[i] = x;
        }
    });
}

// Steps are 1 / g wide and rounding goes toward zero: 0.3 with g = 256 becomes 76 / 256 =
// 0.296875. g must not be 0.
float mbproc_truncto(float x, float g) { return std::trunc(x * g) / g; }

// The tests depend on their order; 32000 is what remains for 28,001 to 38,000. Anything lower,
// including zero and negative rates, gives 22050.
int32_t mbproc_snaprate(int32_t rate) {
    if (rate > 90000) return 96000;
    if (rate > 80000) return 88200;
    if (rate > 46000) return 48000;
    if (rate >= 38001) return 44100;
    if (rate < 28001) return 22050;
    return 32000;
}
