// The multiband engine's filters: one-pole low-passes and the DC blocker,
// the band splits made of third-order low-pass chains, the high- and
// low-pass cascades, the shelving filter and the LFE delay line. Each runs
// its state in locals over the block and stores it back once.
#include <algorithm>

#include "mbproc_blocks.h"

namespace {

// One step of a one-pole low-pass.
inline float pole(float &a, float x, float k) {
    // Moves the state by the fraction k of its distance to x: from 0 with x = 1 and k = 0.25 it
    // gives 0.25, then 0.4375.
    a = a + (x - a) * k;
    return a;
}

// One step of a third-order chain: three poles with one coefficient.
inline float chain3(t_mbproc_lowpass3 &s, float x, float k) {
    // Each pole takes the already updated output of the one before, so the order matters: from
    // zero state, x = 1 and k = 0.5 give 0.5, 0.25 and 0.125.
    pole(s.a, x, k);
    pole(s.b, s.a, k);
    return pole(s.c, s.b, k);
}

} // namespace

void mbproc_onepole(float *a, float k, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    float s = *a;
    mbproc_each(n, loop, [&](int32_t i) { out[i] = pole(s, in[i], k); });
    *a = s;
}

void mbproc_dcblock(t_mbproc_pole *p, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    float a = p->a;
    mbproc_each(n, loop, [&](int32_t i) {
        // Read before out[i] is written, because mbproc_process passes the same buffer as input
        // and output.
        const float x = in[i];
        out[i] = x - pole(a, x, kMbprocDcRate);
    });
    p->a = a;
}

void mbproc_split2_fixed(t_mbproc_split2 *s, const float *in, float *low, float *high, int32_t n, t_mbproc_loop loop) {
    t_mbproc_lowpass3 lp = s->lp;
    const float g1 = s->g1, g2 = s->g2;
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        const float c = chain3(lp, x, kMbprocSplitHigh);
        low[i] = g1 * c;
        // The high band is what the chain left over, so with both gains at 1 the two bands add up
        // to x again.
        high[i] = (x - c) * g2;
    });
    s->lp = lp;
}

void mbproc_split2_eighth(t_mbproc_split2 *s, const float *in, float *first, float *second, int32_t n,
                          t_mbproc_loop loop) {
    t_mbproc_lowpass3 lp = s->lp;
    const float g = s->g1;
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        const float c = chain3(lp, x, kMbprocSplitEighth);
        // The first output is the inverted high-pass part; the second is the untouched input, not
        // the matching low band.
        first[i] = -(x - c) * g;
        second[i] = x;
    });
    s->lp = lp;
}

void mbproc_split2(t_mbproc_split2 *s, const float *in, float *low, float *high, int32_t n, t_mbproc_loop loop) {
    t_mbproc_lowpass3 lp = s->lp;
    const float k = s->k, g1 = s->g1, g2 = s->g2;
    mbproc_each(n, loop, [&](int32_t i) {
        // mbproc_process passes one buffer as both in and high in its four-band layout, so the
        // sample must be taken before either output is stored.
        const float x = in[i];
        const float c = chain3(lp, x, k);
        low[i] = g1 * c;
        high[i] = (x - c) * g2;
    });
    s->lp = lp;
}

void mbproc_split3(t_mbproc_split3 *s, t_mbproc_split3_kind kind, const float *in, float *low, float *mid, float *high,
                   int32_t n, t_mbproc_loop loop) {
    t_mbproc_lowpass3 lo = s->low, mi = s->mid;
    const bool fixed = kind == kMbprocSplit3Fixed;
    const float k1 = fixed ? kMbprocSplit3FixedLow : s->k1, k2 = fixed ? kMbprocSplit3FixedMid : s->k2;
    const float g1 = s->g1, g2 = s->g2, g3 = s->g3;
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        const float a = chain3(lo, x, k1);
        // The second chain normally sees what the first left over; the fixed kind feeds it the sum
        // instead, matching its inverted low band below.
        const float b = chain3(mi, fixed ? x + a : x - a, k2);
        low[i] = kind == kMbprocSplit3Positive ? g1 * a : -g1 * a;
        mid[i] = g2 * b;
        // For the positive kind at unit gains the bands rebuild x: x = 1, a = 0.25 and b = 0.5
        // leave 0.25 here.
        high[i] = (x - a - b) * g3;
    });
    s->low = lo;
    s->mid = mi;
}

void mbproc_split3_dithered(t_mbproc_split3 *s, uint32_t *random, const int16_t *in, float *low, float *mid,
                            float *high, int32_t n, t_mbproc_loop loop) {
    constexpr float kWordScale = 0x1p-15f;
    constexpr float kDitherScale = 0x1p-17f;
    t_mbproc_lowpass3 lo = s->low, mi = s->mid;
    const float k1 = s->k1, k2 = s->k2, g1 = s->g1, g2 = s->g2, g3 = s->g3;
    uint32_t state = *random;
    mbproc_each(n, loop, [&](int32_t i) {
        // The 15-bit draw times 2^-17 spans just under a quarter of one 16-bit step. One draw per
        // sample keeps the sequence tied to the sample count.
        const float r = float(mbproc_random15(&state) - kMbprocRandomMid) * kDitherScale;
        const float x = (float(in[i]) + r) * kWordScale;
        const float t = r * kWordScale;
        const float a = chain3(lo, x, k1);
        const float b = chain3(mi, x - a, k2);
        // The dither is already inside x; t is added again to low and mid and subtracted from
        // high, so at unit gains the bands sum to x + t.
        low[i] = g1 * a + t;
        mid[i] = g2 * b + t;
        high[i] = (x - a - b) * g3 - t;
    });
    *random = state;
    s->low = lo;
    s->mid = mi;
}

namespace {

// Bounds the stage count to the state array; order 0 skips the cascade, leaving y equal to x.
int32_t cascadeOrder(const t_mbproc_filter *f) { return std::clamp(f->order, 0, kMbprocMaxOrder); }

} // namespace

void mbproc_highpass(t_mbproc_filter *f, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    const int32_t order = cascadeOrder(f);
    const float k = f->k, dry = f->dry;
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        float y = x;
        // Each stage subtracts its own low-pass from the running signal, updating f->state in
        // place: from zero state, x = 1 and k = 0.25 leave 0.75 after one stage.
        for (int32_t j = 0; j < order; ++j) y = y - pole(f->state[j], y, k);
        out[i] = x * dry + y;
    });
}

void mbproc_lowpass(t_mbproc_filter *f, t_mbproc_lowpass_kind kind, const float *in, float *out, int32_t n,
                    t_mbproc_loop loop) {
    const int32_t order = cascadeOrder(f);
    const float k = f->k, dry = f->dry;
    mbproc_each(n, loop, [&](int32_t i) {
        const float x = in[i];
        float y = x;
        for (int32_t j = 0; j < order; ++j) y = pole(f->state[j], y, k);
        // Only the mixed kind uses dry; any kind other than mixed or alone returns the cascade
        // inverted.
        out[i] = kind == kMbprocLowpassMixed ? x * dry + y : kind == kMbprocLowpassAlone ? y : -y;
    });
}

void mbproc_shelf(t_mbproc_shelf *f, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    const int32_t order = std::clamp(f->order, 0, kMbprocMaxShelfOrder);
    const float k1 = f->k1, k2 = f->k2, gain = f->gain;
    mbproc_each(n, loop, [&](int32_t i) {
        float y = in[i];
        for (int32_t j = 0; j < order; ++j) {
            // Removes the low part found with k2, then the next line adds back the one found with
            // k1. Both poles read the same y, so equal coefficients and states would return it
            // unchanged.
            const float high = y - pole(f->low2[j], y, k2);
            y = high + pole(f->low1[j], y, k1);
        }
        out[i] = y * gain;
    });
}

namespace {

// Masking wraps indices only if the size is a power of two. It also handles negative ones: with 8
// slots, position 2 and length 5 give -3 & 7 = 5.
constexpr int32_t kLfeMask = kMbprocLfeDelaySize - 1;

} // namespace

void mbproc_lfedelay_setlength(t_mbproc_lfedelay *d, int32_t length) {
    // A delay of the full size would wrap onto the sample just written, so the longest is one
    // less.
    d->length = std::clamp(length, 0, kMbprocLfeDelaySize - 1);
}

void mbproc_lfedelay_clear(t_mbproc_lfedelay *d) { std::fill(d->line, d->line + kMbprocLfeDelaySize, 0.0f); }

void mbproc_lfedelay(t_mbproc_lfedelay *d, const float *in, float *out, int32_t n, t_mbproc_loop loop) {
    int32_t at = d->position & kLfeMask;
    const int32_t length = std::clamp(d->length, 0, kMbprocLfeDelaySize - 1);
    mbproc_each(n, loop, [&](int32_t i) {
        // Stored before the read, so length 0 returns the current sample and in-place use works.
        d->line[at] = in[i];
        out[i] = d->line[(at - length) & kLfeMask];
        at = (at + 1) & kLfeMask;
    });
    d->position = at;
}
