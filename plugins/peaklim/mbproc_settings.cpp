// From the multiband engine's one-byte settings to its coefficients, and
// what depends on the band count and the sample rate: the band limiters'
// timing, the LFE delay, the crossover and filter coefficients. Every law is
// computed in double precision and rounded to single once, as written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mbproc.h"

namespace {

// Turns one-byte settings into engine coefficients along two paths. derive covers what depends on
// band count and sample rate: input filters, band limiter timing, crossover and bandsInUse.
// mbproc_apply passes the settings through the laws into riders, expander, width, clipper and
// output stage, and calls derive only when the band count differs from bandsInUse. A new rate or
// block runs derive first and then mbproc_apply, because rider rates and the width step also scale
// with the rate. mbproc_setcrossover and mbproc_setmixgains write coefficients directly, and these
// hold until the matching path next overwrites them.
constexpr double kReferenceRate = 44100.0;

// The laws of a setting byte v.
double lawRatio(int32_t v) { return std::pow(1.04, double(v)); }
// Byte 0 gives 0.125 and byte 100 about 1.0, since the base to the power 100 is close to 8.
double lawTarget(int32_t v) { return std::pow(1.02101213, double(v)) * 0.125; }
// Runs from 1 at byte 0 to about 64 at byte 100.
double lawCeiling(int32_t v) { return std::pow(1.042465761, double(v)); }
// Inversely proportional to the sample rate: at 88,200 Hz the result is half that at 44,100 Hz.
double lawRise(int32_t v, int32_t rate) { return std::pow(1.06437, double(v)) * 3.0 * 0x1p-19 * kReferenceRate / double(rate); }
// Same growth per step as lawRise from a start 64/3 times higher, so equal bytes give a fall about
// 21 times the rise.
double lawFall(int32_t v, int32_t rate) { return std::pow(1.06437, double(v)) * 0x1p-13 * kReferenceRate / double(rate); }
// Six steps double the result: v = 0 gives about 1, v = -6 about 0.5 and v = -96 exactly 2^-16.
// The byte has to go through signedSetting first.
double lawGate(int32_t v) { return std::pow(1.12246201, double(v + 96)) * 0x1p-16; }
// At v = 0 the power is about 2^15, so the result is about 0.25.
double lawExpander(int32_t v) { return std::pow(1.12246204830937, double(v + 90)) * 0x1p-17; }
// Byte 0 gives 1, byte 50 about 4 and byte 100 about 16.
double lawMix(int32_t v) { return std::pow(1.028113826657, double(v)); }
// Mirrors lawMix: byte 100 gives 1 and byte 0 about 16.
double lawMixInverse(int32_t v) { return std::pow(1.028113826657, double(100 - v)); }
// Falls as the byte rises: 0 gives about 4, 50 about 2 and 100 exactly 1.
double lawDrive(int32_t v) { return std::pow(1.01395947979, double(100 - v)); }
// Byte 50 is close to unity gain; 0 gives 0.5 and 100 about 2.
double lawHalfGain(int32_t v) { return std::pow(1.01395948, double(v)) * 0.5; }

// From this byte up setRider leaves the law and uses an exponent of exactly 1; lawRatio(100) is
// only about 50.5, which would give about 0.98.
constexpr int32_t kInfiniteRatio = 100;

// Reads the byte as two's complement: 216 becomes -40 and 206 becomes -50.
int32_t signedSetting(const t_mbproc_settings *s, int32_t i) { return int32_t(int8_t(s->value[i])); }

int32_t bandCountOf(const t_mbproc_settings *s) { return s->value[kSetBandCount] ? 5 : 4; }

// Threshold, ratio and rates of a rider.
void setRider(t_gainrider *r, int32_t target, int32_t ratio, int32_t rise, int32_t fall, int32_t rate) {
    r->threshold = float(lawTarget(target));
    // Set before the exponent, which reads it. Ratio byte 0 gives ratio 1 and exponent 0; byte 18
    // gives a ratio of about 2.03 and an exponent of about 0.51.
    r->exponentOn = ratio < kInfiniteRatio;
    r->exponent = r->exponentOn ? float(1.0 - 1.0 / lawRatio(ratio)) : 1.0f;
    r->rise = float(lawRise(rise, rate));
    r->fall = float(lawFall(fall, rate));
}

// The final limiters' two timings.
constexpr float kFinalLongRelease = 1.00048828125f; // 1 + 1/2048
constexpr float kFinalShortRelease = 1.001953125f;  // 1 + 1/512

// The band limiters' timing by band count (type, release exponent p,
// ceiling); all of window kind 4.
struct BandTiming {
    // 0 marks an entry that derive skips, so with four bands the fifth limiter keeps its earlier
    // mode.
    int32_t type;
    // The release factor becomes 1 + 2^-p: 9 gives 1 + 1/512 and 11 gives 1 + 1/2048.
    int32_t p;
    float ceiling;
};
constexpr BandTiming kFourBands[kMbprocMaxBands] = {
    {kLimiterTypeBandLong, 10, 0.8515625f}, {kLimiterTypeBandLong, 10, 1.703125f},
    {kLimiterTypeShort, 9, 1.703125f},      {kLimiterTypeShort, 9, 0.73046875f},
    {0, 0, 0.0f},
};
constexpr BandTiming kFiveBands[kMbprocMaxBands] = {
    {kLimiterTypeBandLong, 11, 0.8515625f}, {kLimiterTypeBandLong, 10, 1.703125f},
    {kLimiterTypeBandLong, 10, 1.703125f},  {kLimiterTypeBandShort, 9, 1.703125f},
    {kLimiterTypeShort, 9, 0.73046875f},
};

// Crossover coefficients (/ 256) at the two rates that have them.
constexpr uint8_t kCrossover[2][2][4] = {
    {{4, 32, 196, 0}, {4, 29, 182, 0}},  // four bands: 44,100 and 48,000 Hz
    {{3, 19, 87, 206}, {3, 15, 81, 193}}, // five bands
};
constexpr float kLfeLowpassRate = 0.036621094f;
constexpr int32_t kLfeLowpassOrder = 5;

// The input high-pass and the shelving filter, scaled from 44,100 Hz.
constexpr double kHighpassAtReference = 0.0029296875;
constexpr int32_t kHighpassOrder = 2;
constexpr double kShelfLowAtReference = 0.03125;
constexpr double kShelfHighAtReference = 0.5;

// The cap matters below 22,050 Hz, where a reference value of 0.5 would scale past 1.
float rateScaled(double k, int32_t rate) { return float(std::min(1.0, k * kReferenceRate / double(rate))); }

// Gives each split its coefficients and unity gains.
void setSplits(t_mbproc *e) {
    // The splits hold copies, so this has to run after each change to e->crossover.
    for (t_mbproc_bandsplit &s : e->split) {
        s.first.k1 = e->crossover[0];
        s.first.k2 = e->crossover[1];
        s.rest2.k = e->crossover[2];
        s.rest3.k1 = e->crossover[2];
        s.rest3.k2 = e->crossover[3];
        s.first.g1 = s.first.g2 = s.first.g3 = 1.0f;
        s.rest2.g1 = s.rest2.g2 = 1.0f;
        s.rest3.g1 = s.rest3.g2 = s.rest3.g3 = 1.0f;
    }
}

void derive(t_mbproc *e, int32_t bands) {
    e->bandsInUse = bands;
    // Until a positive rate has been set, the reset rate stands in, which also keeps the divisions
    // by rate away from zero.
    const int32_t rate = e->sampleRate > 0 ? e->sampleRate : kMbprocRateAtReset;
    for (t_mbproc_filter &f : e->highpass) {
        f.k = rateScaled(kHighpassAtReference, rate);
        f.order = kHighpassOrder;
        f.dry = 0.0f;
    }
    for (t_mbproc_shelf &f : e->shelf) {
        f.k1 = rateScaled(kShelfLowAtReference, rate);
        f.k2 = rateScaled(kShelfHighAtReference, rate);
    }
    const BandTiming *timing = bands == 5 ? kFiveBands : kFourBands;
    // Table index b is zero-based while mbproc_setband counts bands from 1. The call for band 1
    // also sets the LFE delay.
    for (int32_t b = 0; b < kMbprocMaxBands; ++b)
        if (timing[b].type) mbproc_setband(e, b + 1, timing[b].type, timing[b].p, kLimiterWindowBandLong, timing[b].ceiling);
    // At any other rate the crossover and the LFE low-pass keep their present values, and
    // setSplits hands the present crossover out again.
    const int32_t rateIndex = rate == 44100 ? 0 : rate == 48000 ? 1 : -1;
    if (rateIndex >= 0) {
        const uint8_t *c = kCrossover[bands == 5][rateIndex];
        for (int32_t i = 0; i < 4; ++i) e->crossover[i] = float(c[i]) / 256.0f;
        e->lfeLowpass.k = kLfeLowpassRate;
        e->lfeLowpass.order = kLfeLowpassOrder;
    }
    setSplits(e);
}

// The factory default's 62 settings (four bands).
constexpr uint8_t kReference[kMbprocSettingCount] = {
    100, 28, 46, 50, 37, 50, 88, 60, 37, 50, 88, 86,  38,  50, 88, 88, 37, 50, 92, 92, 37,
    50,  64, 65, 46, 26, 25, 75, 216, 216, 216, 216, 206, 6, 63, 66, 21, 47, 11, 50, 50, 50,
    50,  50, 67, 85, 216, 196, 0, 0, 67, 49, 50, 0,   0,   50, 50, 1, 1, 0, 0, 0};

} // namespace

int32_t mbproc_setband(t_mbproc *e, int32_t band, int32_t type, int32_t p, int32_t kind, float ceiling) {
    // Bands count from 1; an out-of-range band returns -1 with nothing changed.
    if (band < 1 || band > kMbprocMaxBands) return -1;
    t_peaklim_channel *limiters = e->bandLimiter[band - 1];
    // Clamping p holds the factor between 1 and 2: p = 0 gives 2, and from p = 24 on the sum
    // rounds to exactly 1 in single precision.
    const float release = float(1.0 + std::ldexp(1.0, -std::clamp(p, 0, 30)));
    for (int32_t s = 0; s < kMbprocBandSlots; ++s) {
        // Type 0 changes the ceiling alone and ignores p and kind.
        if (type == 0) peaklim_setceiling(&limiters[s], ceiling);
        else peaklim_setmode(&limiters[s], type, release, kind, ceiling);
    }
    // The window is read after the new mode is set, so the LFE delay follows band 1's new
    // look-ahead; a ceiling-only change leaves the delay alone.
    if (band == 1 && type != 0) mbproc_lfedelay_setlength(&e->lfeDelay, peaklim_window(&limiters[0]));
    return 0;
}

void mbproc_update(t_mbproc *e) { derive(e, bandCountOf(&e->settings)); }

// Reads from s but does not store it in e->settings; mbproc_setsettings does the storing.
void mbproc_apply(t_mbproc *e, const t_mbproc_settings *s) {
    const uint8_t *v = s->value;
    const int32_t rate = e->sampleRate > 0 ? e->sampleRate : kMbprocRateAtReset;

    t_gainrider &wide = e->rider[0];
    gainrider_settable(&wide, v[kSetWideTable]);
    setRider(&wide, v[kSetWideTarget], v[kSetWideRatio], v[kSetWideRise], v[kSetWideFall], rate);
    wide.ceiling = float(lawCeiling(v[kSetWideCeiling]));
    for (int32_t b = 0; b < kMbprocMaxBands; ++b) {
        t_gainrider &r = e->rider[1 + b];
        const uint8_t *band = v + kSetBandFirst + kSetPerBand * b;
        gainrider_settable(&r, v[kSetBandTable]);
        setRider(&r, band[kBandTarget], band[kBandRatio], band[kBandRise], band[kBandFall], rate);
        r.ceiling = float(lawCeiling(v[kSetBandCeiling]));
        e->bandMix[b] = float(lawMix(v[kSetMixFirst + b]));
        // Bit b mutes band b, counting from bit 0.
        e->bandMute[b] = (v[kSetBandMutes] >> b) & 1;
    }

    e->expanderChannels = v[kSetExpanderChannels];
    const float drive = float(lawMixInverse(v[kSetExpanderDrive]));
    for (int32_t b = 0; b < kMbprocMaxBands; ++b) {
        const float threshold = float(lawExpander(signedSetting(s, kSetExpanderFirst + b)));
        // Every slot gets the same threshold for a band, and all bands share one drive.
        for (auto &slot : e->expander) {
            slot[b].threshold = threshold;
            slot[b].drive = drive;
        }
    }

    e->width.target = float(lawDrive(v[kSetWidthTarget]));
    e->width.limit = float(lawCeiling(v[kSetWidthLimit]));
    e->width.step = float(lawFall(v[kSetWidthStep], rate));
    e->width.cap = float(lawCeiling(v[kSetWidthCap]));
    e->widthOn = v[kSetWidthCap] != 0;

    mbproc_setsoftclip(&e->clip, float(lawDrive(v[kSetClipDrive])));
    e->gateHigh = float(lawGate(signedSetting(s, kSetGateHigh)));
    e->gateLow = float(lawGate(signedSetting(s, kSetGateLow)));
    e->wideRiderOff = v[kSetWideOff] != 0;

    // Maps the byte to an order from 1 to kMbprocMaxShelfOrder; larger bytes stay at the maximum.
    const int32_t shelfOrder = 1 + std::min<int32_t>(v[kSetShelfOrder], kMbprocMaxShelfOrder - 1);
    const float shelfGain = float(lawHalfGain(v[kSetShelfGain]));
    for (t_mbproc_shelf &f : e->shelf) {
        f.order = shelfOrder;
        f.gain = shelfGain;
    }
    // The 0 turns off the limit to one, so bytes above 50 can amplify.
    mbproc_setgain(&e->lfeGain, float(lawHalfGain(v[kSetLfeGain])), 0);
    mbproc_setgain(&e->outputGain, float(lawHalfGain(v[kSetOutputGain])), 0);
    e->bandLimiting = v[kSetBandLimiting] != 0;
    e->lfeMix = v[kSetLfeMix] != 0;
    for (int32_t slot = 0; slot < kMbprocSlots; ++slot) e->outputMute[slot] = (v[kSetOutputMutes] >> slot) & 1;

    const float ceiling = float(lawTarget(v[kSetFinalCeiling]));
    for (t_peaklim_channel &ch : e->finalLimiter) {
        if (v[kSetFinalShort]) peaklim_setmode(&ch, kLimiterTypeShort, kFinalShortRelease, kLimiterWindowShort, ceiling);
        else peaklim_setmode(&ch, kLimiterTypeBandLong, kFinalLongRelease, kLimiterWindowBandLong, ceiling);
    }
    // Compares against the count derive last stored, so an unchanged count leaves band timing and
    // crossover untouched.
    if (bandCountOf(s) != e->bandsInUse) derive(e, bandCountOf(s));
}

void mbproc_setsettings(t_mbproc *e, const t_mbproc_settings *s) {
    // Callers may pass the engine's own record; memcpy must not be given overlapping ranges, so
    // that copy is skipped.
    if (s != &e->settings) std::memcpy(&e->settings, s, sizeof(t_mbproc_settings));
    mbproc_apply(e, &e->settings);
}

void mbproc_writereference(t_mbproc_settings *s) {
    // Clearing first leaves the final byte of a kMbprocNameSize name zero, since strncpy stops one
    // short of it.
    std::memset(s, 0, sizeof(t_mbproc_settings));
    std::strncpy(s->name, kMbprocReferenceName, kMbprocNameSize - 1);
    std::memcpy(s->value, kReference, sizeof(kReference));
}

void mbproc_loadreference(t_mbproc *e) {
    mbproc_writereference(&e->settings);
    mbproc_apply(e, &e->settings);
}

// mbproc_update stores the band count in bandsInUse, so the mbproc_apply after it does not run
// derive a second time.
void mbproc_setrate(t_mbproc *e, int32_t rate) {
    e->sampleRate = rate > 0 ? rate : kMbprocRateAtReset;
    mbproc_update(e);
    mbproc_apply(e, &e->settings);
}

void mbproc_refresh(t_mbproc *e) {
    mbproc_update(e);
    mbproc_apply(e, &e->settings);
}

// block must hold kMbprocBlockSize bytes; the name stays. Unlike mbproc_setsettings this always
// runs derive, which puts the band limiters back on their table timing.
void mbproc_setblock(t_mbproc *e, const uint8_t *block) {
    std::memcpy(e->settings.value, block, kMbprocBlockSize);
    mbproc_refresh(e);
}

// Needs four bytes: 196 becomes 0.765625. At 44,100 or 48,000 Hz the next derive replaces them
// with the table's values.
void mbproc_setcrossover(t_mbproc *e, const uint8_t *values) {
    for (int32_t i = 0; i < 4; ++i) e->crossover[i] = float(values[i]) / 256.0f;
    setSplits(e);
}

// Linear, unlike lawMix: 64 gives 0.25 and 255 stays just under 1. The next mbproc_apply
// overwrites these gains.
void mbproc_setmixgains(t_mbproc *e, const uint8_t *values) {
    for (int32_t b = 0; b < kMbprocMaxBands; ++b) e->bandMix[b] = float(values[b]) / 256.0f;
}
