// The gain-changing stages of the multiband engine: the gain rider (an
// automatic gain control over up to six linked channels), its rise-rate
// table, the per-band downward expander and the adaptive stereo width.
#pragma once

#include <cstdint>

inline constexpr int32_t kMbprocSlots = 6;

// ---- gain rider ------------------------------------------------------------

inline constexpr int32_t kRiderTableSize = 64;
inline constexpr int32_t kRiderUpdate = 64;      // samples between rise steps
inline constexpr float kRiderLimitAtReset = 128.0f;
inline constexpr int32_t kRiderTableStartAtCreation = 128001;
enum : int32_t { kRiderGateNormal = 0, kRiderGateSlow = 1, kRiderGateFrozen = 2 };

struct t_gainrider {
    float gain;     // the current gain
    float ceiling;  // the gain never rises above it
    float step;     // rise per sample, relative to the gain, for this update
    float fall;     // fall per over sample, relative to the gain
    float rise;     // rise rate
    float applied;  // gain^exponent, applied to the linked channels
    float inverse;  // 1 / applied (0 while applied is 0)
    float exponent; // 1 - 1/ratio
    int32_t exponentOn;
    int32_t counter; // samples left until the next rise step
    int32_t fast;    // rise and fall times 10
    int32_t gate;    // kRiderGate...
    float threshold; // a linked channel's level above it pulls the gain down
    float limit;     // a second limit of the rise
    float table[kRiderTableSize];
    int32_t tableStart; // m0 the table was built from
    float weight[kMbprocSlots];
    // The two-stage variant's second gain, which never exceeds the first.
    float gain2;
    float threshold2;
    float fall2;
};

// Gains 1, unity exponent, gate normal, limit 128, weights 1; the table is
// kept.
void gainrider_reset(t_gainrider *r);
// The rise-rate table of a setting 0..100: entry i is
// (1,966,080,000 div m + 5,000) * 2^-17 for m = m0 + 6,000 * i, with
// m0 = (100 - setting) * 2,560 + 1. Unchanged when m0 is the one in use.
void gainrider_settable(t_gainrider *r, int32_t setting);
void gainrider_buildtable(t_gainrider *r, int32_t m0);
// Runs the rider over n samples of count linked buffers (weights by
// position) and multiplies each by the gain it applies. The two-stage form
// applies its second gain.
void gainrider_run(t_gainrider *r, float *const *buffers, int32_t count, int32_t n);
void gainrider_run2(t_gainrider *r, float *const *buffers, int32_t count, int32_t n);

// ---- downward expander -----------------------------------------------------

// level follows |x * drive| by 1/16 per sample; every fourth sample the held
// level and the gain state b move (see the routine); out = x * b / threshold.
struct t_mbproc_expander {
    float level;
    float held;
    float b;
    float threshold;
    float drive;
    int32_t phase; // samples since the last update, 0..3
};
// Threshold and b at their start value, 1.12246204830937^42 * 2^-17.
float mbproc_expander_start();
void mbproc_expander_reset(t_mbproc_expander *e);
void mbproc_expand(t_mbproc_expander *e, const float *in, float *out, int32_t n);

// ---- stereo width ----------------------------------------------------------

// S = (L - R) * w and M = L + R; envelopes of both after a high-pass,
// rectified and smoothed; every 64 samples w moves by step toward
// target * env(M) / env(S), within 1 .. limit and never above cap.
struct t_mbproc_width {
    float w;
    float sideLow, midLow; // the high-passes' low-pass states
    float sideEnv, midEnv;
    int32_t counter;
    float step, target, limit, cap;
};
void mbproc_width_reset(t_mbproc_width *s);
void mbproc_width(t_mbproc_width *s, float *left, float *right, int32_t n);
