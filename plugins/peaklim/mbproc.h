// The multiband dynamics engine of the qlv.peaklim~ plug-in: wideband gain
// control, a split into four or five bands with per-band gain control,
// downward expansion and look-ahead limiting, recombination, soft and hard
// clipping, adaptive stereo width, anti-denormal noise, meters with a meter
// history, and a named record of one-byte settings. One to six channels.
// The limiter object does not use it; it shares only the channel limiter.
// Callers own the record; every routine runs on the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "limiter_channel.h"
#include "mbproc_blocks.h"
#include "mbproc_dynamics.h"

// Channel slots, in the order the processing call takes its buffers.
enum t_mbproc_slot : int32_t {
    kSlotLeft = 0,
    kSlotRight,
    kSlotLeftSurround,
    kSlotRightSurround,
    kSlotCentre,
    kSlotLfe,
};
inline constexpr int32_t kMbprocBandSlots = 5; // every slot but the LFE
inline constexpr int32_t kMbprocMaxBands = 5;
inline constexpr int32_t kMbprocConfigurations = 6;

// Work buffers: one per slot, one per band of each non-LFE slot, and two
// scratch buffers; each has room for a block and the window a band limiter
// shifts it by.
inline constexpr int32_t kMbprocWorkBuffers = 33;
inline constexpr int32_t kMbprocWorkRoom = 100;
inline constexpr int32_t kMbprocMaxBlock = 65536;

// The meter history.
inline constexpr int32_t kMbprocHistoryEntries = 3500;
inline constexpr int32_t kMbprocHistoryBytes = 140;
inline constexpr int32_t kMbprocReaders = 4;
inline constexpr int32_t kMbprocHistoryMerge = 200;
inline constexpr int32_t kMbprocHistoryMinLag = 2;

// The meters' caps after the reset.
inline constexpr float kMbprocWideCap = 256.0f;
inline constexpr float kMbprocBandCap = 1.0f;

inline constexpr int32_t kMbprocRateAtReset = 44100;
// Samples after the reset at which the gain riders leave fast mode.
inline constexpr int64_t kMbprocFastSamples = 20000;

// ---- the settings record ---------------------------------------------------

inline constexpr int32_t kMbprocSettingsSize = 152;
inline constexpr int32_t kMbprocNameSize = 64;
inline constexpr int32_t kMbprocSettingCount = 62;
inline constexpr int32_t kMbprocFirstSetting = 76; // byte of value[0]
inline constexpr int32_t kMbprocBlockSize = 60;    // bytes the block entry copies
inline constexpr const char *kMbprocReferenceName = "REFERENCE SETTINGS";

struct t_mbproc_settings {
    uint8_t head[12];           // kept as given; no stage reads it
    char name[kMbprocNameSize]; // NUL-terminated
    uint8_t value[kMbprocSettingCount];
    uint8_t tail[14]; // kept as given
};
static_assert(sizeof(t_mbproc_settings) == kMbprocSettingsSize);
static_assert(offsetof(t_mbproc_settings, name) == 12);
static_assert(offsetof(t_mbproc_settings, value) == kMbprocFirstSetting);

// What each setting (value[i], byte 76 + i) drives, and by which law
// (mbproc_settings.cpp). Signed settings are decibel offsets read as a
// signed byte. Settings marked "kept" are stored and read by no stage.
enum t_mbproc_setting : int32_t {
    kSetWideTable = 0,    // wideband rider's rise-rate table, 0..100
    kSetWideTarget = 1,   // wideband rider's threshold
    kSetWideRise = 2,     // wideband rider's rise rate
    kSetWideFall = 3,     // wideband rider's fall rate
    kSetBandFirst = 4,    // per band b, at 4 + 4b: threshold, ratio, rise, fall
    kSetWideCeiling = 24, // wideband rider's ceiling gain
    kSetBandCeiling = 25, // the band riders' ceiling gain
    kSetWideRatio = 26,   // wideband rider's ratio
    kSetBandTable = 27,   // the band riders' rise-rate table
    kSetExpanderFirst = 28, // per band, signed: expander thresholds
    kSetExpanderChannels = 33, // expanders on up to this many channels; 0 off
    kSetExpanderDrive = 34,
    kSetWidthTarget = 35,
    kSetWidthLimit = 36,
    kSetWidthStep = 37,
    kSetWidthCap = 38,     // 0 turns the stereo width off
    kSetMixFirst = 39,     // per band: recombination gains
    kSetClipDrive = 44,    // the soft clipper's drive
    kSetFinalCeiling = 45, // the final limiters' ceiling
    kSetGateHigh = 46,     // signed: the gate's first threshold
    kSetGateLow = 47,      // signed: the gate's second threshold
    kSetWideOff = 48,      // non-zero: the wideband rider is switched off
    kSetFinalShort = 49,   // non-zero: the final limiters' short timing
    kSetShelfGain = 50,
    kSetLfeGain = 51,      // the bands' share in the LFE mix
    kSetOutputGain = 52,
    kSetBandCount = 53,    // 0 four bands, 1 five bands (byte 129)
    kSetShelfOrder = 54,   // 0..2: order 1..3
    kSetKept55 = 55,
    kSetKept56 = 56,
    kSetBandLimiting = 57, // non-zero: the band limiters run
    kSetLfeMix = 58,       // non-zero: the bands are mixed into the LFE (6 channels)
    kSetBandMutes = 59,    // bit b: band b + 1 replaced by noise
    kSetOutputMutes = 60,  // bit s: slot s's output replaced by noise
    kSetKept61 = 61,
};
inline constexpr int32_t kSetPerBand = 4;
enum : int32_t { kBandTarget = 0, kBandRatio = 1, kBandRise = 2, kBandFall = 3 };

// ---- the engine record -----------------------------------------------------

// The band split of one slot: a three-way split, then the rest split in two
// (four bands) or three (five bands).
struct t_mbproc_bandsplit {
    t_mbproc_split3 first;
    t_mbproc_split2 rest2;
    t_mbproc_split3 rest3;
};

struct t_mbproc {
    int32_t enabled; // the sample count and re-tuning of each call run only when set
    int32_t maxBlock;
    float *slot[kMbprocSlots]; // the current call's buffers
    float *work[kMbprocWorkBuffers];

    uint32_t noise;  // the anti-denormal noise
    uint32_t random; // the dither's 15-bit sequence

    t_mbproc_meter inputMeter[kMbprocSlots];
    t_mbproc_meter filteredMeter[kMbprocBandSlots];
    t_mbproc_meter bandMeter[kMbprocBandSlots][kMbprocMaxBands];
    t_mbproc_richmeter outputMeter[kMbprocSlots];

    t_gainrider rider[1 + kMbprocMaxBands]; // wideband, then one per band

    t_mbproc_pole dcBlocker[kMbprocSlots];
    t_mbproc_shelf shelf[kMbprocSlots];
    t_mbproc_filter highpass[kMbprocBandSlots]; // the input high-pass of each non-LFE slot
    t_mbproc_filter lfeLowpass;
    t_mbproc_bandsplit split[kMbprocBandSlots];
    t_mbproc_expander expander[kMbprocBandSlots][kMbprocMaxBands];

    t_peaklim_channel bandLimiter[kMbprocMaxBands][kMbprocBandSlots];
    t_peaklim_channel finalLimiter[kMbprocSlots];
    t_mbproc_lfedelay lfeDelay;
    t_mbproc_width width;

    t_mbproc_settings settings;
    uint8_t bandLimiting;
    uint8_t bandMute[kMbprocMaxBands];
    uint8_t outputMute[kMbprocSlots];
    uint8_t lfeMix;
    uint8_t widthOn;
    uint8_t wideRiderOff;
    int32_t expanderChannels;

    float crossover[4];
    float bandMix[kMbprocMaxBands];
    t_mbproc_gain outputGain;
    t_mbproc_gain lfeGain;
    t_mbproc_softclip clip;
    float gateHigh, gateLow;

    uint8_t history[kMbprocHistoryEntries][kMbprocHistoryBytes];
    uint32_t historyCount;
    uint32_t readerPosition[kMbprocReaders];

    int32_t sampleRate;
    int32_t bandsInUse;
    int32_t lastConfiguration;
    int64_t samplesSinceReset;
};

// ---- interface -------------------------------------------------------------

// The record and its work buffers of maxBlock + 100 samples, zero-filled;
// null for a block length outside 1 .. 65,536 or when an allocation fails
// (what was made is freed).
t_mbproc *mbproc_new(int32_t maxBlock);
void mbproc_free(t_mbproc *e);
// Seeds the noise, sets the meter caps, resets the expanders, gain riders and
// stereo width, sets the rate to 44,100, re-derives and applies the settings
// in use, names them "REFERENCE SETTINGS" and puts the gain riders into fast
// mode.
void mbproc_reset(t_mbproc *e);
void mbproc_setenabled(t_mbproc *e, int32_t on);

// Re-derives what depends on the band count and the rate: filter records,
// the band limiters' timing, the LFE delay and the crossover coefficients.
void mbproc_update(t_mbproc *e);
// Converts each setting of s into its coefficient and sets the final
// limiters; re-derives when s asks for another band count.
void mbproc_apply(t_mbproc *e, const t_mbproc_settings *s);
void mbproc_setsettings(t_mbproc *e, const t_mbproc_settings *s);
void mbproc_loadreference(t_mbproc *e);
void mbproc_writereference(t_mbproc_settings *s);
// Stores a rate, re-derives and applies.
void mbproc_setrate(t_mbproc *e, int32_t rate);
// Re-derives and applies the settings in use; the second form first copies
// 60 bytes into them from the first setting on.
void mbproc_refresh(t_mbproc *e);
void mbproc_setblock(t_mbproc *e, const uint8_t *block);
// The per-band set-up: band 1..5, a limiter type, release 1 + 1/2^p, a
// window kind and a ceiling for the band's limiters, or only the ceiling when
// type is 0; band 1 also sets the LFE delay to its window. Returns 0, or -1
// for a band outside 1..5.
int32_t mbproc_setband(t_mbproc *e, int32_t band, int32_t type, int32_t p, int32_t kind, float ceiling);

// Processes one block of n samples in place: the six slot buffers in slot
// order (those the configuration leaves out may be null), configuration
// 1..6, the sample rate. Calls with another configuration, with n outside
// 1 .. the record's block length, or with an active slot's buffer null,
// change nothing. Non-finite input samples enter as silence.
void mbproc_process(t_mbproc *e, float *const *slots, int32_t configuration, int32_t sampleRate, int32_t n);
// The slots a configuration 1..6 makes active, one bit per slot (0 for
// others).
uint32_t mbproc_activeslots(int32_t configuration);

// Accessors.
void mbproc_getsettings(const t_mbproc *e, t_mbproc_settings *out);
uint32_t mbproc_historycount(const t_mbproc *e);
// Writes up to the room left after the engine's own bytes into the entry
// the next call completes; returns the bytes written.
int32_t mbproc_setlevels(t_mbproc *e, const uint8_t *levels, int32_t count);
void mbproc_setcrossover(t_mbproc *e, const uint8_t *values); // four bytes, / 256
void mbproc_setmixgains(t_mbproc *e, const uint8_t *values);  // five bytes, / 256
// The filter records' states (input high-passes and the LFE low-pass).
void mbproc_setfilterstarts(t_mbproc *e, float value);

// The history: one entry per call (mbproc_snapshot fills it). readhistory
// copies the entry lag places before the newest (lag at least 2) and merges
// into it the byte-wise maxima of the entries since that reader's last
// read, at most 200; returns 0, or -1 for an unknown reader (out is then
// zeroed).
void mbproc_snapshot(t_mbproc *e, uint8_t *entry);
int32_t mbproc_readhistory(t_mbproc *e, uint8_t *out, int32_t lag, int32_t reader);

// Where the engine's own bytes lie in a history entry.
enum : int32_t {
    kHistInput = 0,      // six slot levels: 80 log10(level) + 249
    kHistFiltered = 6,   // six
    kHistOutput = 12,    // six
    kHistSlots = 18,     // the active slots' mask
    kHistFinal = 19,     // six final-limiter reductions: -830 log10(gain)
    kHistRider = 25,     // six rider reductions: -140 log10(gain / ceiling)
    kHistRiderLevel = 31, // six: ~trunc(106.301699 log10(applied / 256))
    kHistBands = 37,     // 25 band levels: 140 log10(level * scale + 1) + 249
    kHistRatios = 62,    // five band gains against the wideband one, and the width: 200 log10(a / b)
    kHistBandLimit = 68, // five band reductions: -415 log10(gain)
    kHistOutputLevel = 73, // 425 log10(x / 4) + 255
    kHistCaller = 74,    // caller-supplied levels to the end
};
// The mask bits of the slots.
enum : uint8_t {
    kMaskLeftSurround = 1,
    kMaskLeft = 2,
    kMaskCentre = 4,
    kMaskRight = 8,
    kMaskRightSurround = 16,
    kMaskLfe = 32,
};
