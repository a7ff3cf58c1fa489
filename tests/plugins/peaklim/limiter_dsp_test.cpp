// The limiter's signal processing on its own, without the runtime: gains and
// ceilings, known signals in and exact samples out, the bypass, buffers
// shared between inputs and outputs, the hand-over of new settings at the
// next block, and random signals against the float32 model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "limiter_block.h"
#include "limiter_model.h"
#include "limiter_settings.h"
#include "peaklim.h"

namespace {

using peaklim_model::Settings;

// Drives the limiter's block routine with known and random signals and compares the samples with
// exact values or with a reference model. DspLimiter builds a record ready to run, and its run
// methods cut a signal into vectors and collect the output. To change settings later, a test
// writes the fields and calls peaklim_updategains; the channels take them over when the next block
// is processed. Comparisons are by bit pattern: firstDifference gives the first differing index,
// the shorter length if only the sizes differ, or size_t(-1) for identical signals.
size_t firstDifference(const std::vector<float> &a, const std::vector<float> &b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return i;
    return a.size() == b.size() ? size_t(-1) : std::min(a.size(), b.size());
}

// A limiter record as the constructor leaves it, in zeroed memory as the
// kernel gives it.
class DspLimiter {
public:
    explicit DspLimiter(const Settings &s = {}) : x_(static_cast<t_peaklim *>(std::calloc(1, sizeof(t_peaklim)))) {
        x_->threshold = s.threshold;
        x_->inGain = s.inGain;
        x_->outGain = s.outGain;
        x_->mode = s.mode;
        x_->bypass = s.bypass;
        // Works out the gains from the fields set above, so it has to follow them. Applying the
        // pending settings right after it gives the channels their ceilings without a block having
        // run, which the gain tests rely on.
        peaklim_updategains(x_, 1);
        peaklim_applypending(x_);
    }
    ~DspLimiter() { std::free(x_); }
    // The destructor frees the record, so a copy would free it twice.
    DspLimiter(const DspLimiter &) = delete;
    DspLimiter &operator=(const DspLimiter &) = delete;

    t_peaklim *operator->() const { return x_; }
    t_peaklim *get() const { return x_; }

    // Runs whole vectors of both channels through the block routine.
    void run(const std::vector<float> &inL, const std::vector<float> &inR, std::vector<float> &outL,
             std::vector<float> &outR, int vector) {
        // The fill value of -7 makes any sample the block routine fails to write stand out in a
        // comparison.
        outL.assign(inL.size(), -7.0f);
        outR.assign(inR.size(), -7.0f);
        // Only whole vectors are processed: 130 samples in vectors of 64 stop after 128, and the
        // last two outputs keep the fill value. Both inputs must have the same length.
        for (size_t at = 0; at + size_t(vector) <= inL.size(); at += size_t(vector))
            peaklim_process(x_, &inL[at], &inR[at], &outL[at], &outR[at], vector);
    }
    // The same signal on both channels; the left output.
    std::vector<float> runMono(const std::vector<float> &in, int vector) {
        std::vector<float> outL, outR;
        run(in, in, outL, outR, vector);
        // Equal inputs must give bitwise equal channels, which is why returning the left one is
        // enough.
        EXPECT_EQ(firstDifference(outL, outR), size_t(-1));
        return outL;
    }

private:
    t_peaklim *x_;
};

std::vector<float> impulse(size_t length, size_t at, float height) {
    std::vector<float> v(length, 0.0f);
    v[at] = height;
    return v;
}

// Noise with loud bursts, so the limiter both holds and releases.
std::vector<float> burstyNoise(size_t length, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> v(length);
    for (size_t i = 0; i < length; ++i) {
        // The level changes every 700 samples in a cycle of 2100: samples 700 to 1399 reach up to
        // 4.0, the rest stay within 0.6, below a ceiling of 1.
        float loud = (i / 700) % 3 == 1 ? 4.0f : 0.6f;
        v[i] = noise(rng) * loud;
    }
    return v;
}

} // namespace

TEST(LimiterGains, TheThresholdSetsACeilingOfSixteenToThePowerOfItsDistanceFromFifty) {
    struct Case {
        int threshold;
        float ceiling;
    } cases[] = {{0, 0.0625f}, {50, 1.0f}, {100, 16.0f}, {75, 4.0f}, {25, 0.25f}};
    // The ceiling is 16 to the power (threshold - 50) / 50: 75 gives 16^0.5 = 4 and 25 gives
    // 16^-0.5 = 0.25. These are powers of two, so exact float comparison is sound.
    for (const Case &c : cases) {
        DspLimiter x({c.threshold});
        EXPECT_EQ(x->ceiling, c.ceiling) << c.threshold;
        EXPECT_EQ(x->channel[0].ceiling, c.ceiling);
        EXPECT_EQ(x->channel[1].ceiling, c.ceiling);
        EXPECT_EQ(x->outGainOn, 0);
    }
}

TEST(LimiterGains, InputGainSixtyWithOutputGainFortyGivesAUnityFactorThatIsStillApplied) {
    DspLimiter x({50, 60, 40});
    // Raising the input gain by 10 lowers the ceiling to 16^(-10/50), about 0.574. The output gain
    // of 40 cancels the 60 in the factor, yet the switch depends on the settings and not on the
    // factor being 1.
    EXPECT_EQ(x->ceiling, 0.574349165f);
    EXPECT_EQ(x->outGainFactor, 1.0f);
    EXPECT_EQ(x->outGainOn, 1);
    // Back to unity gains: the switch goes off and the factor stays.
    x->inGain = 50;
    x->outGain = 50;
    peaklim_updategains(x.get(), 0);
    EXPECT_EQ(x->outGainOn, 0);
    EXPECT_EQ(x->outGainFactor, 1.0f);
    EXPECT_EQ(x->ceiling, 1.0f);
}

TEST(LimiterSignal, AnImpulseComesOutAtTheCeilingOneLookAheadLate) {
    struct Case {
        int mode;
        size_t lookAhead;
    } cases[] = {{0, 9}, {1, 39}};
    const size_t at = 100;
    for (const Case &c : cases) {
        DspLimiter x({50, 50, 50, c.mode});
        // With a ceiling of 1 the impulse of 4 is reduced to exactly 1. It enters at 100 and
        // leaves at 109 in mode 0 or at 139 in mode 1, with zeros everywhere else.
        std::vector<float> out = x.runMono(impulse(64 * 100, at, 4.0f), 64);
        for (size_t i = 0; i < out.size(); ++i) {
            if (i == at + c.lookAhead) EXPECT_EQ(out[i], 1.0f) << "mode " << c.mode;
            else ASSERT_EQ(out[i], 0.0f) << "mode " << c.mode << " sample " << i;
        }
    }
}

TEST(LimiterSignal, AfterAnImpulseTheGainRecoversOverAboutFourThousandSamples) {
    const size_t at = 100;
    // Each call starts a fresh limiter, so the signal's length decides when the gain is read.
    // Whole vectors only are run: 3108 samples become 48 vectors, or 3072 samples, and 5156 become
    // 5120.
    auto appliedGainAfter = [&](size_t samples) {
        DspLimiter y;
        y.runMono(impulse(samples, at, 4.0f), 64);
        // The smaller of the two followers is the gain that counts.
        return std::min(y->channel[0].smoothedGain, y->channel[0].slowGain);
    };
    EXPECT_LT(appliedGainAfter(at + 3008), 0.99f);
    EXPECT_GT(appliedGainAfter(at + 5056), 0.99f);
}

TEST(LimiterSignal, ADirectCurrentAboveTheCeilingComesOutExactlyAtTheCeiling) {
    DspLimiter x;
    std::vector<float> out = x.runMono(std::vector<float>(64 * 50, 2.0f), 64);
    // The first 9 outputs come from the empty look-ahead; after that a gain of 0.5 turns 2.0 into
    // exactly 1.0, with no slow approach to the ceiling.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 9 ? 0.0f : 1.0f) << i;
    // Half the gain: about 6 dB, 249 meter units.
    EXPECT_EQ(x->meterLevel[0], 249.0f);
    EXPECT_EQ(x->meterLevel[1], 249.0f);
    // The minimum is back at 1 after the block although the gain is near one half, so the next
    // block's meter starts afresh.
    EXPECT_EQ(x->channel[0].blockMinGain, 1.0f);
}

TEST(LimiterSignal, FullScaleInputAtUnitySettingsNeverExceedsOne) {
    DspLimiter x;
    std::vector<float> in(64 * 40);
    // A square wave that flips sign every 50 samples, so peaks of both polarities are limited.
    for (size_t i = 0; i < in.size(); ++i) in[i] = (i / 50) % 2 ? 2.0f : -2.0f;
    for (float v : x.runMono(in, 128)) ASSERT_LE(std::fabs(v), 1.0f);
}

TEST(LimiterSignal, SilenceLeavesTheMetersAtZeroAndTheMinimumGainAtOne) {
    DspLimiter x;
    x.runMono(std::vector<float>(64 * 4, 0.0f), 64);
    EXPECT_EQ(x->meterLevel[0], 0.0f);
    EXPECT_EQ(x->meterLevel[1], 0.0f);
    EXPECT_EQ(x->channel[0].blockMinGain, 1.0f);
}

TEST(LimiterSignal, BypassAndUnusableSizesPassTheInputBitForBit) {
    // Long enough for two vectors of the largest size tried, 2049.
    std::vector<float> signal = burstyNoise(2049 * 2, 7);
    // A NaN and a negative zero show that samples are copied and not computed. The bitwise
    // comparison matters here: a NaN never equals itself, and -0.0 equals 0.0.
    signal[5] = std::nanf("");
    signal[6] = -0.0f;
    // Two vectors of each size.
    auto twoVectors = [&](int vector) { return std::vector<float>(signal.begin(), signal.begin() + vector * 2); };
    for (int vector : {64, 2048}) {
        DspLimiter x({50, 50, 50, 0, 1});
        // Preset to a nonzero value, so that the zero expected below must have been written by the
        // bypass.
        x->meterLevel[0] = x->meterLevel[1] = 17.0f;
        std::vector<float> in = twoVectors(vector);
        EXPECT_EQ(firstDifference(in, x.runMono(in, vector)), size_t(-1)) << vector;
        EXPECT_EQ(x->meterLevel[0], 0.0f);
    }
    // Just outside the usable range, since 40 and 2048 are processed in the model cases below.
    // Bypass is off here, so the size alone makes the input pass through.
    for (int vector : {39, 2049}) {
        DspLimiter x;
        std::vector<float> in = twoVectors(vector);
        EXPECT_EQ(firstDifference(in, x.runMono(in, vector)), size_t(-1)) << vector;
    }
}

TEST(LimiterSignal, BuffersSharedBetweenInputsAndOutputsGiveTheSameSamples) {
    std::vector<float> l = burstyNoise(64 * 64, 1), r = burstyNoise(64 * 64, 2);
    DspLimiter apart({40, 60, 55});
    std::vector<float> outL, outR;
    apart.run(l, r, outL, outR, 64);

    DspLimiter inPlace({40, 60, 55});
    std::vector<float> bufL = l, bufR = r;
    for (size_t at = 0; at < l.size(); at += 64)
        peaklim_process(inPlace.get(), &bufL[at], &bufR[at], &bufL[at], &bufR[at], 64);
    EXPECT_EQ(firstDifference(outL, bufL), size_t(-1));
    EXPECT_EQ(firstDifference(outR, bufR), size_t(-1));

    // Crossed: each output is the other channel's input.
    DspLimiter crossed({40, 60, 55});
    std::vector<float> a = l, b = r;
    for (size_t at = 0; at < l.size(); at += 64)
        peaklim_process(crossed.get(), &a[at], &b[at], &b[at], &a[at], 64);
    EXPECT_EQ(firstDifference(outL, b), size_t(-1));
    EXPECT_EQ(firstDifference(outR, a), size_t(-1));
}

TEST(LimiterSignal, ANewModeReachesTheChannelsAtTheNextBlockAndEmptiesTheLookAhead) {
    DspLimiter x;
    std::vector<float> dc(64 * 8, 0.5f);
    x.runMono(dc, 64);
    x->mode = 1;
    // The 1 goes with the changed mode; the tests that change only gains or the threshold pass 0.
    peaklim_updategains(x.get(), 1);
    EXPECT_EQ(peaklim_lookahead(&x->channel[0]), 9); // not yet
    std::vector<float> out = x.runMono(dc, 64);
    EXPECT_EQ(peaklim_lookahead(&x->channel[0]), 39);
    // The look-ahead was full of 0.5 from the earlier blocks, so 39 zeros prove it was emptied.
    // After them 0.5 passes unchanged, being below the ceiling.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < 39 ? 0.0f : 0.5f) << i;
}

TEST(LimiterSignal, ANewThresholdReachesTheChannelsAtTheNextBlock) {
    DspLimiter x;
    x->threshold = 0;
    peaklim_updategains(x.get(), 0);
    // The update alone must leave the channel as it was; the lower ceiling arrives with the block
    // below.
    EXPECT_EQ(x->channel[0].ceiling, 1.0f);
    std::vector<float> out = x.runMono(std::vector<float>(64, 1.0f), 64);
    EXPECT_EQ(x->channel[0].ceiling, 0.0625f);
    EXPECT_EQ(out.back(), 0.0625f); // the clamp follows at once
}

TEST(LimiterSignal, OneChannelAloneLimitsAsItDoesBesideAnother) {
    std::vector<float> l = burstyNoise(64 * 32, 21), r = burstyNoise(64 * 32, 22);
    DspLimiter both({45, 50, 50, 1}); // no output gain: the block routine applies it
    std::vector<float> outL, outR;
    both.run(l, r, outL, outR, 64);
    DspLimiter alone({45, 50, 50, 1});
    std::vector<float> single(l.size());
    // Goes straight to one channel and leaves channel 0 unfed, so equal results show that neither
    // channel influences the other.
    for (size_t at = 0; at < l.size(); at += 64) peaklim_limit(&alone->channel[1], &r[at], &single[at], 64);
    EXPECT_EQ(firstDifference(outR, single), size_t(-1));
    EXPECT_EQ(alone->channel[1].slowGain, both->channel[1].slowGain);
}

TEST(LimiterSignal, TheSlowFollowerStallsJustBelowOneInSinglePrecision) {
    DspLimiter x;
    // One impulse followed by about 96000 samples of recovery. Near 1 the follower's steps become
    // too small to change a float, so it stops between the two bounds below and never reaches 1.
    x.runMono(impulse(64 * 1500, 100, 4.0f), 64);
    peaklim_model::Channel model;
    model.setMode(0, 1.0f);
    for (float v : impulse(64 * 1500, 100, 4.0f)) model.step(v);
    EXPECT_EQ(x->channel[0].slowGain, model.slow);
    EXPECT_GT(x->channel[0].slowGain, 0.99996f);
    EXPECT_LT(x->channel[0].slowGain, 0.99998f);
}

struct ModelCase {
    Settings settings;
    int vector;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModelCase. Failures then name the settings instead of dumping bytes.
void PrintTo(const ModelCase &c, std::ostream *os) {
    *os << "threshold " << c.settings.threshold << ", ingain " << c.settings.inGain << ", outgain "
        << c.settings.outGain << ", mode " << c.settings.mode << ", vector " << c.vector;
}

class LimiterAgainstModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(LimiterAgainstModel, RandomSignalsComeOutBitForBitAsTheModelsDo) {
    const ModelCase &c = GetParam();
    // Rounds up to a whole number of vectors beyond 16384, so run leaves no remainder: a vector of
    // 40 gives 410 * 40 = 16400 samples.
    const size_t length = size_t(c.vector) * (16384 / size_t(c.vector) + 1);
    // Different seeds for the two channels, so that swapped channels would show.
    std::vector<float> l = burstyNoise(length, 11), r = burstyNoise(length, 12);
    DspLimiter x(c.settings);
    std::vector<float> outL, outR;
    peaklim_model::Stereo model(c.settings);
    std::vector<float> wantL, wantR;
    model.run(l, r, wantL, wantR, c.vector);
    x.run(l, r, outL, outR, c.vector);
    EXPECT_EQ(firstDifference(outL, wantL), size_t(-1));
    EXPECT_EQ(firstDifference(outR, wantR), size_t(-1));
    EXPECT_EQ(x->meterLevel[0], model.meters[0]);
    EXPECT_EQ(x->meterLevel[1], model.meters[1]);
}

// Covers both modes, the smallest and largest usable vectors, sizes that are not powers of two,
// settings at 0 and 100, and the cancelling gains 60 and 40.
INSTANTIATE_TEST_SUITE_P(Settings, LimiterAgainstModel,
                         ::testing::Values(ModelCase{{50, 50, 50, 0}, 64}, ModelCase{{50, 50, 50, 1}, 64},
                                           ModelCase{{30, 70, 45, 0}, 40}, ModelCase{{80, 20, 90, 1}, 2048},
                                           ModelCase{{0, 100, 0, 0}, 100}, ModelCase{{100, 0, 100, 1}, 512},
                                           ModelCase{{50, 60, 40, 0}, 64}));

TEST(LimiterDisplay, DecibelSettingsShowQuarterStepsFromMinusToPlusTwentyFour) {
    struct Case {
        int value;
        t_atom_long shown;
    } cases[] = {{0, -24}, {1, -23}, {25, -12}, {47, -1}, {48, -1}, {49, 0},
                 {50, 0},  {51, 0},  {52, 1},   {53, 1},  {100, 24}};
    // The expected values follow (value - 50) * 0.48 rounded to quarters, then cut towards zero by
    // the integer cast: 47 gives -1.44, then -1.5, shown as -1; 49 gives -0.5, shown as 0.
    for (const Case &c : cases)
        EXPECT_EQ(t_atom_long(peaklim_displayvalue(c.value, kDisplayDecibels)), c.shown) << c.value;
    EXPECT_EQ(peaklim_displayvalue(47, kDisplayDecibels), -1.5);
    EXPECT_EQ(peaklim_displayvalue(1, kDisplayPlain), 1.0);
    EXPECT_EQ(peaklim_displayvalue(0, kDisplayPlain), 0.0);
}

TEST(LimiterDisplay, QuantizingRoundsHalvesAwayFromZero) {
    struct Case {
        double x, g, want;
    } cases[] = {{0.125, 4, 0.25}, {-0.125, 4, -0.25}, {0.124, 4, 0.0}, {-1.44, 4, -1.5}, {2.5, 1, 3}, {-2.5, 1, -3}};
    // The second argument is the number of steps per unit: 0.125 * 4 = 0.5 rounds to 1 and gives
    // 0.25, while 0.124 * 4 = 0.496 rounds to 0.
    for (const Case &c : cases) EXPECT_EQ(peaklim_quantize(c.x, c.g), c.want) << c.x << " by " << c.g;
    EXPECT_EQ(clamp_u8(-4), 0);
    EXPECT_EQ(clamp_u8(300), 255);
    // Zero has no finite logarithm, so the result stops at -6.
    EXPECT_EQ(log10_floor(0.0), -6.0);
}
