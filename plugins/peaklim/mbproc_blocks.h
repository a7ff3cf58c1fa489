// The building blocks of the multiband dynamics engine: one-pole filters and
// their cascades, band splits, shelving, mixers and scalers, clippers, the
// noise generators, peak meters, the LFE delay and small utilities. Each
// keeps its state in its own small record; x is the input sample. All of it
// is single precision in the order written, built without fused
// multiply-adds, and every per-sample routine runs either one sample per
// step or unrolled four per step (the rest one by one) with the same result.
#pragma once

#include <cstdint>

// How a per-sample routine walks its block.
enum t_mbproc_loop : int32_t { kMbprocLoopPlain = 0, kMbprocLoopUnrolled = 1 };

// body(i) for i = 0 .. n-1, four per step when unrolled.
template <class Body> inline void mbproc_each(int32_t n, t_mbproc_loop loop, Body &&body) {
    int32_t i = 0;
    if (loop == kMbprocLoopUnrolled) {
        for (; i + 4 <= n; i += 4) {
            body(i);
            body(i + 1);
            body(i + 2);
            body(i + 3);
        }
    }
    for (; i < n; ++i) body(i);
}

// ---- one-pole filters ------------------------------------------------------

// Coefficient of the DC blocker's low-pass.
inline constexpr float kMbprocDcRate = 0.0019f;
// The fixed coefficients of the two-way splits and the fixed three-way split.
inline constexpr float kMbprocSplitHigh = 0.765625f;
inline constexpr float kMbprocSplitEighth = 0.125f;
inline constexpr float kMbprocSplit3FixedLow = 0.0078125f; // 1/128
inline constexpr float kMbprocSplit3FixedMid = 0.0625f;    // 1/16
// Highest order of the cascades and of the shelving filter.
inline constexpr int32_t kMbprocMaxOrder = 5;
inline constexpr int32_t kMbprocMaxShelfOrder = 3;

// a := a + (x - a) * k; out is the new a.
void mbproc_onepole(float *a, float k, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

struct t_mbproc_pole {
    float a;
};
// out = x - a after a := a + (x - a) * 0.0019.
void mbproc_dcblock(t_mbproc_pole *p, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

// Three chained one-pole low-passes with one coefficient.
struct t_mbproc_lowpass3 {
    float a, b, c;
};

// A two-way split: c is the third-order low-pass of x with k.
struct t_mbproc_split2 {
    t_mbproc_lowpass3 lp;
    float k;      // the settable variant's coefficient
    float g1, g2; // output gains; g1 is the single gain of the 1/8 variant
};
// k = 0.765625: low = g1 * c, high = (x - c) * g2.
void mbproc_split2_fixed(t_mbproc_split2 *s, const float *in, float *low, float *high, int32_t n,
                         t_mbproc_loop loop = kMbprocLoopPlain);
// k = 0.125: first = -(x - c) * g1, second = x.
void mbproc_split2_eighth(t_mbproc_split2 *s, const float *in, float *first, float *second, int32_t n,
                          t_mbproc_loop loop = kMbprocLoopPlain);
// The record's k: low = g1 * c, high = (x - c) * g2.
void mbproc_split2(t_mbproc_split2 *s, const float *in, float *low, float *high, int32_t n,
                   t_mbproc_loop loop = kMbprocLoopPlain);

// A three-way split: a = third-order low-pass of x with k1, b = third-order
// low-pass of (x - a) with k2; mid = g2 * b, high = (x - a - b) * g3.
struct t_mbproc_split3 {
    t_mbproc_lowpass3 low, mid;
    float k1, k2;
    float g1, g2, g3;
};
enum t_mbproc_split3_kind : int32_t {
    kMbprocSplit3Fixed = 0,    // k1 = 1/128, k2 = 1/16, x + a into the second low-pass; low = -g1 * a
    kMbprocSplit3Negated = 1,  // the record's coefficients; low = -g1 * a
    kMbprocSplit3Positive = 2, // the record's coefficients; low = g1 * a
};
void mbproc_split3(t_mbproc_split3 *s, t_mbproc_split3_kind kind, const float *in, float *low, float *mid, float *high,
                   int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

// The three-way split of 16-bit integer input, dithered: each word plus
// r = (a 15-bit random number - 16,384) * 2^-17 is scaled by 2^-15 and
// split as kMbprocSplit3Positive does; t = r * 2^-15 is added to the low
// and mid outputs and taken from the high one. random is the 15-bit
// sequence's state (mbproc_random15).
void mbproc_split3_dithered(t_mbproc_split3 *s, uint32_t *random, const int16_t *in, float *low, float *mid,
                            float *high, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

// A cascade of one-pole stages with one coefficient, of order 1..5.
struct t_mbproc_filter {
    float k;
    float dry;     // share of the input added to the cascade's output
    int32_t order; // 1..5; 0 passes the dry share alone
    float state[kMbprocMaxOrder];
};
// Each stage takes its own low-pass from its input; out = x * dry + the
// last stage.
void mbproc_highpass(t_mbproc_filter *f, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
enum t_mbproc_lowpass_kind : int32_t {
    kMbprocLowpassMixed = 0,    // x * dry + the order-th low-pass
    kMbprocLowpassAlone = 1,    // the order-th low-pass
    kMbprocLowpassNegative = 2, // its negative
};
void mbproc_lowpass(t_mbproc_filter *f, t_mbproc_lowpass_kind kind, const float *in, float *out, int32_t n,
                    t_mbproc_loop loop = kMbprocLoopPlain);

// Shelving of order 1..3: each stage turns x into
// x - low-pass(x, k2) + low-pass(x, k1); the last stage's output times gain.
struct t_mbproc_shelf {
    float k1, k2, gain;
    int32_t order;
    float low1[kMbprocMaxShelfOrder], low2[kMbprocMaxShelfOrder];
};
void mbproc_shelf(t_mbproc_shelf *f, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

// ---- mixers, scalers, clippers ---------------------------------------------

inline constexpr int32_t kMbprocMaxMixInputs = 5;
// out = sum of gain[i] * in[i] over count (2..5) inputs, summed in order.
void mbproc_mix(const float *const *in, const float *gain, int32_t count, float *out, int32_t n,
                t_mbproc_loop loop = kMbprocLoopPlain);

// A gain record: the gain and its inverse.
struct t_mbproc_gain {
    float gain;
    float inverse;
};
// Sets both; with limitToOne the gain is at most 1. A gain of 0 has the
// inverse 0.
void mbproc_setgain(t_mbproc_gain *g, float gain, int32_t limitToOne);
// out = in * 0.25; out = in * gain; out = in * inverse.
void mbproc_quarter(const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
void mbproc_scale(const t_mbproc_gain *g, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
void mbproc_scaleinverse(const t_mbproc_gain *g, const float *in, float *out, int32_t n,
                         t_mbproc_loop loop = kMbprocLoopPlain);

// Above 1 becomes 1; below -1, or not a number, becomes -1.
void mbproc_hardclip(const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
// For x > 0.5: 1.4733887 - 0.9313226 / (x + 0.45776367); the mirror below
// -0.5; unchanged between.
void mbproc_softclip_fixed(const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
// The settable soft clipper: for |x| above a, sign(x) * (b - d / (|x| + c)).
struct t_mbproc_softclip {
    float a, b, c, d;
};
// From a drive s: a = s/2, b = s * 48280/32768, c = s * 15000/32768 and
// d = s * 20000/32768 * s * 100000/65536, which for s = 1 is the fixed
// clipper and meets the straight line where the curve begins.
void mbproc_setsoftclip(t_mbproc_softclip *c, float drive);
void mbproc_softclip(const t_mbproc_softclip *c, const float *in, float *out, int32_t n,
                     t_mbproc_loop loop = kMbprocLoopPlain);

// ---- noise -----------------------------------------------------------------

// The anti-denormal noise: state := state * 196,314,165 + 907,633,515 (32-bit
// wrap); the sample is the state as a signed word times 2^-48.
inline constexpr uint32_t kMbprocNoiseSeed = 22222;
float mbproc_noisesample(uint32_t *state);
void mbproc_noise(uint32_t *state, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
void mbproc_addnoise(uint32_t *state, float *buf, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);
void mbproc_noiseplus(uint32_t *state, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

// A 15-bit random sequence (0 .. 32,767) of our own, so that the dither does
// not depend on the C library's rand(): the linear congruential generator
// state := state * 1,103,515,245 + 12,345, giving bits 16..30 of the state.
inline constexpr uint32_t kMbprocRandomSeed = 1;
inline constexpr int32_t kMbprocRandomMid = 16384;
int32_t mbproc_random15(uint32_t *state);

// ---- meters ----------------------------------------------------------------

// The magnitude peak of each block (at most the cap), its running maximum
// since the reset, and two held maxima: since the last history entry, and
// over the window before that.
struct t_mbproc_meter {
    float cap;
    float peak;
    float maximum;
    float held[2];
};
void mbproc_meter(t_mbproc_meter *m, const float *in, int32_t n);
// Moves the newer held maximum to the older and starts a new one.
void mbproc_meter_take(t_mbproc_meter *m);

// The richer meter: also the share of the block's samples beyond
// +-0.9999, and the last (up to) 100 block peaks with their mean, their
// maximum and a peak that decays by 0.9 per block.
inline constexpr int32_t kMbprocMeterPeaks = 100;
inline constexpr float kMbprocOverLevel = 0.9999f;
inline constexpr float kMbprocPeakDecay = 0.9f;
struct t_mbproc_richmeter {
    t_mbproc_meter meter;
    float overShare;
    float peaks[kMbprocMeterPeaks];
    int32_t filled; // peaks held, up to 100
    int32_t next;   // where the next block's peak goes
    float mean;
    float maximum;
    float decaying;
};
void mbproc_richmeter(t_mbproc_richmeter *m, const float *in, int32_t n);

// ---- the LFE delay ---------------------------------------------------------

inline constexpr int32_t kMbprocLfeDelaySize = 256; // a power of two
struct t_mbproc_lfedelay {
    float line[kMbprocLfeDelaySize];
    int32_t position;
    int32_t length; // samples, below the size
};
// Lengths outside 0 .. size - 1 are cut into that range.
void mbproc_lfedelay_setlength(t_mbproc_lfedelay *d, int32_t length);
void mbproc_lfedelay_clear(t_mbproc_lfedelay *d);
void mbproc_lfedelay(t_mbproc_lfedelay *d, const float *in, float *out, int32_t n, t_mbproc_loop loop = kMbprocLoopPlain);

// ---- small utilities -------------------------------------------------------

// The smallest of two to seven values (the later one wins a tie; a NaN
// loses unless it comes first).
template <class... Rest> inline float mbproc_min(float a, float b, Rest... rest) {
    static_assert(sizeof...(rest) <= 5, "two to seven values");
    const float m = b < a ? b : a;
    if constexpr (sizeof...(rest) == 0) return m;
    else return mbproc_min(m, rest...);
}
inline float mbproc_max(float a, float b) { return b > a ? b : a; }
inline float mbproc_notbelowzero(float x) { return x < 0.0f ? 0.0f : x; }
// x truncated toward zero to a multiple of 1/g.
float mbproc_truncto(float x, float g);
inline float mbproc_clamp(float x, float low, float high) { return x < low ? low : x > high ? high : x; }
// A value outside -32,768 .. 32,767 becomes 32,767.
inline int32_t mbproc_guard16(int32_t v) { return v < -32768 || v > 32767 ? 32767 : v; }
inline uint8_t mbproc_bytehold(uint8_t held, uint8_t v) { return v > held ? v : held; }
// A rate to the nearest of the rates the engine knows.
int32_t mbproc_snaprate(int32_t rate);
// Above t: 1; below -t: 2; else 0.
enum : int32_t { kMbprocInside = 0, kMbprocAbove = 1, kMbprocBelow = 2 };
inline int32_t mbproc_classify(float x, float t) { return x > t ? kMbprocAbove : x < -t ? kMbprocBelow : kMbprocInside; }
