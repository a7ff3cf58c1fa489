// One channel of the look-ahead peak limiter: its state record and the
// routines that set its timing and run it over a buffer. The record is
// touched by the audio thread only once processing runs; the object hands
// it new settings through the block routine (limiter_block.h).
#pragma once

#include <cstdint>

// Samples of history the delay buffer can hold.
constexpr int32_t kLimiterDelayCapacity = 500;

struct t_peaklim_channel {
    float peakGain;        // the gain the detector wants, at most 1
    float blockMinGain;    // smallest applied gain since the last meter reading
    int32_t holdCounter;   // samples left before the peak gain may rise
    float smoothedGain;
    float releaseFactor;   // multiplier of the peak gain per recovering sample
    int32_t holdLength;    // samples
    float smoothing;       // one-pole coefficient of the smoothed gain
    int32_t lookAheadBytes; // the look-ahead, 4 bytes per sample
    int32_t windowBytes;   // read only by in-place variants; kept for the layout
    float delay[kLimiterDelayCapacity]; // the last look-ahead samples of input
    float second[kLimiterDelayCapacity]; // used only by in-place variants
    float ceiling;         // limit of the output magnitude
    float slowGain;        // slow follower of the smoothed gain
};

// Timing types and window kinds: the two modes of the limiter object, and
// the band timings only the multiband engine uses.
enum : int32_t {
    kLimiterTypeShort = 1,     // 9 samples of look-ahead, hold 11, smoothing 1/4
    kLimiterTypeLong = 2,      // 39 samples of look-ahead, hold 41, smoothing 1/8
    kLimiterTypeBandShort = 3, // 79 samples of look-ahead, hold 81, smoothing 1/16
    kLimiterTypeBandLong = 4,  // 79 samples of look-ahead, hold 161, smoothing 1/16
};
enum : int32_t {
    kLimiterWindowShort = 1,    // 40 bytes
    kLimiterWindowLong = 2,     // 160 bytes
    kLimiterWindowBand = 3,     // 320 bytes
    kLimiterWindowBandLong = 4, // 320 bytes
};

// Sets the channel's timing and ceiling and clears its gains and history.
// The hold counter keeps its value. Unknown types and kinds leave the
// timing they would set as it was.
void peaklim_setmode(t_peaklim_channel *ch, int32_t type, float release, int32_t kind, float ceiling);
void peaklim_setceiling(t_peaklim_channel *ch, float ceiling);

// Look-ahead and window in samples.
inline int32_t peaklim_lookahead(const t_peaklim_channel *ch) { return ch->lookAheadBytes / 4; }
inline int32_t peaklim_window(const t_peaklim_channel *ch) { return ch->windowBytes / 4; }

// Limits n samples of in into out, delayed by the look-ahead. in and out
// must be different buffers and n at least the look-ahead.
void peaklim_limit(t_peaklim_channel *ch, const float *in, float *out, int32_t n);
// Two channels at once, each exactly as peaklim_limit runs it: their
// per-sample chains are independent, so the processor overlaps them.
void peaklim_limit_pair(t_peaklim_channel *a, const float *inA, float *outA, t_peaklim_channel *b, const float *inB,
                        float *outB, int32_t n);

// The in-place variants: buf holds n input samples and room for n plus the
// window (peaklim_window) in all; the output, delayed by the window,
// replaces the input, and the detector reads the sample look-ahead samples
// after the delayed one. The window's history is kept in the second
// buffer. With slow 0 the smoothed gain is applied without the slow
// follower.
void peaklim_limit_inplace(t_peaklim_channel *ch, float *buf, int32_t n, int32_t slow);
// The clamped variant, on separate buffers as peaklim_limit: the output is
// clamped to full scale, and an over sets the peak gain to 1/|x| (never
// below 1/64) instead of the ceiling's share.
void peaklim_limit_clamped(t_peaklim_channel *ch, const float *in, float *out, int32_t n);
