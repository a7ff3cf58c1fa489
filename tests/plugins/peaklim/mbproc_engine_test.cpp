// The multiband engine as a whole: its record and reset, the factory
// settings, what the band count and the rate derive, the processing chain
// against the float32 model for every configuration, band count, signal and
// the edges of the block length, and the meter history.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "mbproc.h"
#include "mbproc_model.h"
#include "mbproc_support.h"

namespace {

using namespace mbproc_test;
namespace model = mbproc_model;

// The default block length of a Pair, and the bound that the parameterised chain test hands to
// blockSizes.
constexpr int kMaxBlock = 256;

// An engine made, reset and given the factory settings, enabled; and the
// model in the same state.
class Pair {
public:
    // The model's reset(true) covers what takes the engine reset and loadreference. Both are then
    // enabled, because the model follows a new rate, and counts the samples towards the end of
    // fast mode, only while enabled.
    explicit Pair(int maxBlock = kMaxBlock) : e_(mbproc_new(maxBlock)) {
        mbproc_reset(e_);
        mbproc_loadreference(e_);
        mbproc_setenabled(e_, 1);
        m_.reset(true);
        m_.enabled = true;
    }
    // The Pair owns the engine record. Copying is deleted because two copies would free the same
    // record twice.
    ~Pair() { mbproc_free(e_); }
    Pair(const Pair &) = delete;
    Pair &operator=(const Pair &) = delete;

    t_mbproc *engine() { return e_; }
    model::Engine &model() { return m_; }

    // Changes one byte and leaves the rest of the record as it is: the engine gets its own
    // settings back with that byte replaced, the model the same byte at the same index. Both then
    // recompute what they derive, so the call also works between two runs.
    void set(int setting, uint8_t value) {
        t_mbproc_settings s;
        mbproc_getsettings(e_, &s);
        s.value[setting] = value;
        mbproc_setsettings(e_, &s);
        m_.v[size_t(setting)] = value;
        m_.apply();
    }

    // Runs the six signals through both in blocks of the given sizes;
    // returns the first block where they differ, or -1.
    long run(const std::vector<std::vector<float>> &in, int configuration, int rate, const std::vector<int> &sizes,
             std::string *where) {
        // The length comes from slot 0, so the six signals must be equally long.
        const size_t length = in[0].size();
        size_t at = 0;
        for (size_t k = 0; at < length; ++k) {
            // The sizes repeat in turn and the last block takes what is left. With 2500 samples
            // and sizes 64, 17, 256, seven rounds use 2359, then come 64 and 17, and the final
            // block has 60 samples instead of 256.
            const int n = int(std::min(length - at, size_t(sizes[k % sizes.size()])));
            model::Engine::Buffers want(6);
            std::vector<std::vector<float>> got(6);
            float *slots[6];
            for (int s = 0; s < 6; ++s) {
                // Both sides work in place, so each gets its own copy. The input stays untouched
                // and can be fed to a second run.
                got[size_t(s)].assign(&in[size_t(s)][at], &in[size_t(s)][at] + n);
                want[size_t(s)] = got[size_t(s)];
                slots[s] = got[size_t(s)].data();
            }
            mbproc_process(e_, slots, configuration, rate, n);
            m_.process(want, configuration, rate);
            // Slots the configuration leaves out are compared as well, so a stray write by the
            // engine into one of them counts as a difference.
            for (int s = 0; s < 6; ++s) {
                const long d = firstDifference(got[size_t(s)], want[size_t(s)]);
                if (d >= 0) {
                    *where = "slot " + std::to_string(s) + " sample " + std::to_string(d) + " of the block at " +
                             std::to_string(at) + " (n " + std::to_string(n) + ")";
                    return long(k);
                }
            }
            at += size_t(n);
        }
        return -1;
    }

    // The history entries both wrote.
    bool sameHistory(std::string *where) const {
        // The counts must agree before the entries are compared one by one, since the loop below
        // goes by the model's count alone.
        if (mbproc_historycount(e_) != m_.history.size()) {
            *where = "count";
            return false;
        }
        // Only the bytes before kHistCaller are compared. The bytes from there on hold what
        // mbproc_setlevels was given, which the model does not keep.
        for (size_t j = 0; j < m_.history.size(); ++j)
            for (int i = 0; i < kHistCaller; ++i)
                if (e_->history[j % kMbprocHistoryEntries][i] != m_.history[j][size_t(i)]) {
                    *where = "entry " + std::to_string(j) + " byte " + std::to_string(i) + ": " +
                             std::to_string(e_->history[j][i]) + " against " + std::to_string(m_.history[j][size_t(i)]);
                    return false;
                }
        return true;
    }

private:
    t_mbproc *e_;
    model::Engine m_;
};

// Builds six signals of one kind. The last argument of signal runs from 100 to 105 over the slots,
// and the level factor from 0.2 in slot 0 to 1.7 in slot 5, so the loudest slots can go past full
// scale and work the limiters.
std::vector<std::vector<float>> sixSignals(Signal kind, size_t length) {
    std::vector<std::vector<float>> v;
    for (uint32_t s = 0; s < 6; ++s) {
        std::vector<float> one = signal(kind, length, 100 + s);
        // Different levels per slot, so that the gate and the riders see both.
        for (float &x : one) x = x * (0.2f + 0.3f * float(s));
        v.push_back(one);
    }
    return v;
}

// One parameter set of the chain test: configuration 1 to 6, four or five bands, and the kind of
// input.
struct ChainCase {
    int configuration;
    int bands;
    Signal signal;
};

class ChainAgainstModel : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ChainAgainstModel, EveryBlockAndHistoryEntryComesOutAsTheModels) {
    const ChainCase &c = GetParam();
    Pair p;
    // The factory record has zero in this byte, which means four bands, so only the five-band
    // cases have to change it.
    if (c.bands == 5) p.set(kSetBandCount, 1);
    std::string where;
    EXPECT_EQ(p.run(sixSignals(c.signal, 3000), c.configuration, 44100, blockSizes(kMaxBlock), &where), -1) << where;
    EXPECT_TRUE(p.sameHistory(&where)) << where;
    // The history holds the rider gains only as rounded bytes. Comparing the floats themselves
    // also catches a drift too small to move a byte.
    for (int r = 0; r < 6; ++r) EXPECT_EQ(p.engine()->rider[r].gain, p.model().rider[r].gain) << r;
}

// Six configurations, two band counts and four signals give 48 cases.
std::vector<ChainCase> chainCases() {
    std::vector<ChainCase> cases;
    for (int configuration = 1; configuration <= 6; ++configuration)
        for (int bands : {4, 5})
            for (Signal s : {Signal::Bursts, Signal::Silence, Signal::Dc, Signal::NonFinite})
                cases.push_back({configuration, bands, s});
    return cases;
}

std::string chainCaseName(const ::testing::TestParamInfo<ChainCase> &info) {
    // GoogleTest wants unique names of letters, digits and underscores, so the parts are joined
    // without separators, as in Configuration2Bands5 followed by the signal's name.
    return "Configuration" + std::to_string(info.param.configuration) + "Bands" + std::to_string(info.param.bands) +
           signalTestName(info.param.signal);
}

INSTANTIATE_TEST_SUITE_P(Configurations, ChainAgainstModel, ::testing::ValuesIn(chainCases()), chainCaseName);

// Each setting that switches a stage, and the rates, against the model.
TEST(MbprocChain, EachSwitchedStageAndRateComesOutAsTheModels) {
    // Each row stores one byte over the factory record and picks a configuration where the stage
    // takes part: the width runs only in configuration 2, the LFE mix only in 6. The mute bytes
    // are bit masks: 0x0A sets bits 1 and 3, bands 2 and 4; 0x21 sets bits 0 and 5, left and LFE.
    struct Case {
        const char *name;
        int setting;
        uint8_t value;
        int configuration, rate;
    } cases[] = {
        {"band limiting off", kSetBandLimiting, 0, 6, 44100},
        {"the LFE mix off", kSetLfeMix, 0, 6, 44100},
        {"the stereo width off", kSetWidthCap, 0, 2, 44100},
        {"a wide stereo width", kSetWidthCap, 90, 2, 44100},
        {"bands 2 and 4 muted", kSetBandMutes, 0x0A, 3, 44100},
        {"outputs left and LFE muted", kSetOutputMutes, 0x21, 6, 44100},
        {"the wideband rider off", kSetWideOff, 1, 4, 44100},
        {"the short final limiters", kSetFinalShort, 1, 5, 44100},
        {"shelving of order 3", kSetShelfOrder, 2, 2, 44100},
        {"expanders only up to stereo", kSetExpanderChannels, 2, 3, 44100},
        {"expanders off", kSetExpanderChannels, 0, 2, 44100},
        {"an infinite band ratio", int(kSetBandFirst) + kBandRatio, 100, 2, 44100},
        {"a loud gate", kSetGateHigh, 250, 2, 44100},
        {"at 48 kHz", kSetKept55, 50, 6, 48000},
        {"at 96 kHz", kSetKept55, 50, 2, 96000},
        {"at 32 kHz", kSetKept55, 50, 1, 32000},
    };
    for (const Case &c : cases) {
        // A fresh pair for each row keeps filter states and rider gains of one case out of the
        // next.
        Pair p;
        p.set(c.setting, c.value);
        std::string where;
        EXPECT_EQ(p.run(sixSignals(Signal::Bursts, 2500), c.configuration, c.rate, {64, 17, 256}, &where), -1)
            << c.name << ": " << where;
        EXPECT_TRUE(p.sameHistory(&where)) << c.name << ": " << where;
    }
}

TEST(MbprocChain, AFiveBandRecordSwitchedInMidRunComesOutAsTheModels) {
    Pair p;
    std::string where;
    const auto in = sixSignals(Signal::Bursts, 1000);
    EXPECT_EQ(p.run(in, 2, 44100, {64}, &where), -1) << where;
    // The switch happens with filters, riders and noise generator in mid-flow. The second run
    // feeds the same input from its start, but over the state the first run left behind.
    p.set(kSetBandCount, 1);
    // The new count must hold as soon as the settings are stored, before another block is
    // processed.
    EXPECT_EQ(p.engine()->bandsInUse, 5);
    EXPECT_EQ(p.run(in, 2, 44100, {64}, &where), -1) << where;
}

TEST(MbprocChain, TheFirstConfigurationProcessesOnlyTheCentre) {
    // This engine is not enabled, yet the centre still changes: being enabled is not a condition
    // for processing.
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    mbproc_loadreference(e);
    std::vector<std::vector<float>> buffers(6, std::vector<float>(64, 0.25f));
    float *slots[6];
    for (int s = 0; s < 6; ++s) slots[s] = buffers[size_t(s)].data();
    // The buffers are not refilled, so each call works on the output of the one before. The ten
    // calls write history entries 0 to 9.
    for (int k = 0; k < 10; ++k) mbproc_process(e, slots, 1, 44100, 64);
    for (int s = 0; s < 6; ++s) {
        if (s == kSlotCentre) continue;
        for (float v : buffers[size_t(s)]) ASSERT_EQ(v, 0.25f) << "slot " << s;
    }
    EXPECT_NE(buffers[kSlotCentre][63], 0.25f);
    // Buffers of the slots left out may be null.
    float *centreOnly[6] = {nullptr, nullptr, nullptr, nullptr, slots[kSlotCentre], nullptr};
    mbproc_process(e, centreOnly, 1, 44100, 64);
    // The call with null pointers counts like the others: it is the eleventh block, and its entry
    // has index 10.
    EXPECT_EQ(mbproc_historycount(e), 11u);
    EXPECT_EQ(e->history[10][kHistSlots], kMaskCentre);
    mbproc_free(e);
}

TEST(MbprocChain, CallsItCannotServeChangeNothing) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    // One sample longer than the engine's block length, so that the call with 65 samples stays
    // inside the buffer even if it were processed, and a write would show up below.
    std::vector<float> buffer(65, 0.5f);
    float *all[6] = {buffer.data(), buffer.data(), buffer.data(), buffer.data(), buffer.data(), buffer.data()};
    // Configuration 2 needs left and right. Here only the left pointer is given.
    float *missing[6] = {buffer.data(), nullptr, nullptr, nullptr, nullptr, nullptr};
    mbproc_process(e, all, 0, 44100, 64);
    mbproc_process(e, all, 7, 44100, 64);
    mbproc_process(e, all, 2, 44100, 0);
    mbproc_process(e, all, 2, 44100, 65);
    mbproc_process(e, missing, 2, 44100, 64);
    mbproc_process(e, nullptr, 2, 44100, 64);
    mbproc_process(nullptr, all, 2, 44100, 64);
    // A rejected call leaves no history entry either, so the count still equals the number of
    // blocks processed.
    EXPECT_EQ(mbproc_historycount(e), 0u);
    for (float v : buffer) ASSERT_EQ(v, 0.5f);
    mbproc_free(e);
}

TEST(MbprocChain, NonFiniteInputEntersAsSilenceAndTheChainRecovers) {
    // Without this the DC blockers would hold NaN for good and the outputs
    // stay at -1 (the hard clip's answer to NaN) from then on.
    auto run = [](bool poisoned) {
        Pair p;
        // Thirty blocks of 64, of which the fourth, samples 192 to 255, is replaced: by NaN and
        // minus infinity in turn, or by zeros in the run to compare with. The 26 blocks after it
        // show whether any state was spoiled.
        std::vector<std::vector<float>> in = sixSignals(Signal::Bursts, 64 * 30);
        for (auto &slot : in)
            for (size_t i = 64 * 3; i < 64 * 4; ++i) slot[i] = poisoned ? (i % 2 ? std::nanf("") : -INFINITY) : 0.0f;
        std::vector<float> left;
        for (size_t at = 0; at < in[0].size(); at += 64) {
            float *slots[6];
            // The engine writes its output over the input, so slot 0 of the same vectors is the
            // left output afterwards.
            for (int s = 0; s < 6; ++s) slots[s] = &in[size_t(s)][at];
            mbproc_process(p.engine(), slots, 2, 44100, 64);
        }
        return in[0];
    };
    const std::vector<float> clean = run(false), poisoned = run(true);
    // Bit equality is possible because a replaced sample still draws its noise value, which keeps
    // the generator in step in both runs.
    EXPECT_EQ(firstDifference(poisoned, clean), -1);
    for (float v : poisoned) ASSERT_TRUE(std::isfinite(v));
}

TEST(MbprocChain, FastModeEndsAfterTwentyThousandSamplesOnlyWhileEnabled) {
    for (int enabled : {0, 1}) {
        t_mbproc *e = mbproc_new(100);
        mbproc_reset(e);
        mbproc_loadreference(e);
        mbproc_setenabled(e, enabled);
        std::vector<float> l(100), r(100);
        float *slots[6] = {l.data(), r.data(), nullptr, nullptr, nullptr, nullptr};
        // 200 blocks of 100 samples make exactly 20,000, the largest count at which fast mode
        // still holds. The next block makes it 20,100.
        for (int k = 0; k < 200; ++k) mbproc_process(e, slots, 2, 44100, 100);
        EXPECT_EQ(e->rider[0].fast, 1) << "20,000 samples are not more than 20,000";
        mbproc_process(e, slots, 2, 44100, 100);
        // While disabled the samples are not counted, so the riders stay fast however many blocks
        // pass.
        for (const t_gainrider &rider : e->rider) EXPECT_EQ(rider.fast, enabled ? 0 : 1);
        mbproc_free(e);
    }
}

// The record, the reset and the settings.

TEST(MbprocRecord, TheBlockLengthMustBeUsableAndTheBuffersHaveRoomForTheWindow) {
    for (int32_t bad : {0, -1, kMbprocMaxBlock + 1}) EXPECT_EQ(mbproc_new(bad), nullptr) << bad;
    t_mbproc *e = mbproc_new(1);
    ASSERT_NE(e, nullptr);
    // The smallest block length shows best that the work buffers are longer than the block. They
    // must also start at zero.
    for (float *w : e->work)
        for (int i = 0; i < 1 + kMbprocWorkRoom; ++i) ASSERT_EQ(w[i], 0.0f);
    // A new record already has a rider table. Its start is that of the setting 50: (100 - 50) *
    // 2560 + 1 = 128001.
    EXPECT_EQ(e->rider[0].tableStart, 128001);
    mbproc_free(e);
    mbproc_free(nullptr);
}

TEST(MbprocRecord, TheResetSeedsCapsAndNamesTheSettingsInUse) {
    t_mbproc *e = mbproc_new(64);
    // Both fields are spoiled first, so the checks below can pass only if the reset writes them.
    e->noise = 5;
    e->sampleRate = 96000;
    mbproc_reset(e);
    EXPECT_EQ(e->noise, 22222u);
    EXPECT_EQ(e->sampleRate, 44100);
    EXPECT_STREQ(e->settings.name, "REFERENCE SETTINGS");
    EXPECT_EQ(e->settings.value[0], 0); // the settings in use: still the empty record
    // Input and output meters go up to 256, while the meters inside the chain stop at full scale,
    // 1.
    EXPECT_EQ(e->inputMeter[kSlotLfe].cap, 256.0f);
    EXPECT_EQ(e->outputMeter[kSlotLeft].meter.cap, 256.0f);
    EXPECT_EQ(e->bandMeter[2][3].cap, 1.0f);
    EXPECT_EQ(e->filteredMeter[0].cap, 1.0f);
    EXPECT_EQ(e->expander[1][2].b, mbproc_expander_start());
    EXPECT_EQ(e->width.w, 1.0f);
    for (const t_gainrider &r : e->rider) {
        // The riders start in fast mode, in which their gains rise and fall ten times as quickly.
        EXPECT_EQ(r.fast, 1);
        EXPECT_EQ(r.limit, 128.0f);
    }
    mbproc_free(e);
}

TEST(MbprocRecord, TheFactorySettingsAreTheReferenceBytesOfFourBands) {
    t_mbproc_settings s;
    // Filling the record with 0x5A makes a byte that the factory settings fail to write stand out,
    // here and in the memcmp against the engine's record below.
    std::memset(&s, 0x5A, sizeof(s));
    mbproc_writereference(&s);
    EXPECT_STREQ(s.name, "REFERENCE SETTINGS");
    const auto *bytes = reinterpret_cast<const uint8_t *>(&s);
    // The setting bytes start at offset 76 of the record, so setting 53, the band count, is byte
    // 129 and setting 61, the last, is byte 137.
    for (int i = 0; i < kMbprocSettingCount; ++i) EXPECT_EQ(bytes[76 + i], model::kReference[i]) << 76 + i;
    EXPECT_EQ(bytes[129], 0); // four bands
    EXPECT_EQ(bytes[76], 100);
    EXPECT_EQ(bytes[137], 0);

    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    mbproc_loadreference(e);
    t_mbproc_settings out;
    mbproc_getsettings(e, &out);
    EXPECT_EQ(std::memcmp(&out, &s, sizeof(s)), 0);
    EXPECT_EQ(e->bandsInUse, 4);
    // The laws at the factory bytes.
    EXPECT_EQ(e->bandMix[0], float(std::pow(1.028113826657, 50.0)));
    EXPECT_EQ(e->rider[1].threshold, float(std::pow(1.02101213, 37.0) * 0.125));
    EXPECT_EQ(e->rider[1].exponent, float(1.0 - 1.0 / std::pow(1.04, 50.0)));
    // Gate and expander bytes are signed: 216 reads as -40 here, and 206 reads as -50 in the
    // expander threshold below.
    EXPECT_EQ(e->gateHigh, float(std::pow(1.12246201, -40.0 + 96.0) * 0x1p-16));
    EXPECT_EQ(e->expander[0][4].threshold, float(std::pow(1.12246204830937, -50.0 + 90.0) * 0x1p-17));
    EXPECT_EQ(e->finalLimiter[0].holdLength, 161);
    // The release factor is 1 + 2^-11, the long final limiter's; the hold of 161 belongs to the
    // same mode.
    EXPECT_EQ(e->finalLimiter[0].releaseFactor, 1.00048828125f);
    mbproc_free(e);
}

TEST(MbprocRecord, TheSixtyByteBlockAndTheRefreshApplyTheSettingsInUse) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    mbproc_loadreference(e);
    uint8_t block[kMbprocBlockSize];
    std::memcpy(block, model::kReference, sizeof(block));
    block[kSetBandCount] = 1;
    block[kSetFinalShort] = 1;
    mbproc_setblock(e, block);
    EXPECT_EQ(e->bandsInUse, 5);
    EXPECT_EQ(e->finalLimiter[3].holdLength, 11);
    EXPECT_EQ(e->settings.value[60], 0); // the two bytes past the block kept
    // The coefficient is spoiled by hand and must come back as 3/256, the first five-band
    // crossover at 44.1 kHz, which shows that the refresh derives it anew.
    e->crossover[0] = 0.5f;
    mbproc_refresh(e);
    EXPECT_EQ(e->crossover[0], 3.0f / 256.0f);
    mbproc_free(e);
}

TEST(MbprocRecord, TheBandCountSetsTheBandLimitersTimingAndTheLfeDelay) {
    struct Band {
        int hold;
        // Release factors have the form 1 + 2^-p: 1.00048828125 is p = 11, 1.0009765625 is p = 10
        // and 1.001953125 is p = 9.
        float release, ceiling;
    };
    const Band four[] = {{161, 1.0009765625f, 0.8515625f}, {161, 1.0009765625f, 1.703125f},
                         {11, 1.001953125f, 1.703125f}, {11, 1.001953125f, 0.73046875f}};
    const Band five[] = {{161, 1.00048828125f, 0.8515625f}, {161, 1.0009765625f, 1.703125f},
                         {161, 1.0009765625f, 1.703125f},   {81, 1.001953125f, 1.703125f},
                         {11, 1.001953125f, 0.73046875f}};
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    mbproc_loadreference(e);
    for (int b = 0; b < 4; ++b) {
        for (const t_peaklim_channel &ch : e->bandLimiter[b]) {
            EXPECT_EQ(ch.holdLength, four[b].hold) << b;
            EXPECT_EQ(ch.releaseFactor, four[b].release) << b;
            EXPECT_EQ(ch.ceiling, four[b].ceiling) << b;
            EXPECT_EQ(peaklim_window(&ch), 80);
        }
    }
    // The LFE passes no band limiter, so its delay must equal their window of 80 samples, or it
    // would run ahead of the bands.
    EXPECT_EQ(e->lfeDelay.length, 80);
    const float fourCross[] = {4 / 256.0f, 32 / 256.0f, 196 / 256.0f, 0.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->crossover[i], fourCross[i]);
    EXPECT_EQ(e->lfeLowpass.k, 0.036621094f);
    EXPECT_EQ(e->lfeLowpass.order, 5);

    t_mbproc_settings s;
    mbproc_getsettings(e, &s);
    s.value[kSetBandCount] = 1;
    mbproc_setsettings(e, &s);
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(e->bandLimiter[b][4].holdLength, five[b].hold) << b;
        EXPECT_EQ(e->bandLimiter[b][4].releaseFactor, five[b].release) << b;
        EXPECT_EQ(e->bandLimiter[b][4].ceiling, five[b].ceiling) << b;
    }
    mbproc_setrate(e, 48000);
    const float fiveCross48[] = {3 / 256.0f, 15 / 256.0f, 81 / 256.0f, 193 / 256.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->crossover[i], fiveCross48[i]);
    // The split filters carry their own copies of the crossovers, so the new rate has to reach
    // them as well as the array.
    EXPECT_EQ(e->split[0].rest3.k2, 193 / 256.0f);
    // Other rates keep the coefficients they had.
    mbproc_setrate(e, 32000);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->crossover[i], fiveCross48[i]);
    mbproc_free(e);
}

TEST(MbprocRecord, ThePerBandSetUpTakesItsBandOrOnlyTheCeiling) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    // Bands count from 1, so 0 and 6 are out of range and are refused with -1.
    EXPECT_EQ(mbproc_setband(e, 0, 1, 9, 1, 1.0f), -1);
    EXPECT_EQ(mbproc_setband(e, 6, 1, 9, 1, 1.0f), -1);
    // Limiter type 1 with window kind 1: the window is 10 samples, the LFE delay follows it
    // because this is band 1, and the 9 gives the release factor 1 + 2^-9.
    EXPECT_EQ(mbproc_setband(e, 1, 1, 9, 1, 0.5f), 0);
    EXPECT_EQ(e->lfeDelay.length, 10);
    EXPECT_EQ(e->bandLimiter[0][2].releaseFactor, 1.001953125f);
    // Type 0 changes the ceiling alone. Hold and LFE delay keep the values of the call before,
    // although the other arguments are zero.
    EXPECT_EQ(mbproc_setband(e, 1, 0, 0, 0, 0.25f), 0);
    EXPECT_EQ(e->bandLimiter[0][2].ceiling, 0.25f);
    EXPECT_EQ(e->bandLimiter[0][2].holdLength, 11);
    EXPECT_EQ(e->lfeDelay.length, 10);
    mbproc_free(e);
}

TEST(MbprocRecord, TheAccessorsSetCoefficientsFromBytes) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    const uint8_t cross[4] = {8, 64, 128, 255}, mix[5] = {256 - 1, 128, 64, 32, 0};
    // The bytes are divided by 256, so 255 stays just below 1. The same holds for the mix gains,
    // where 128 gives 0.5.
    mbproc_setcrossover(e, cross);
    EXPECT_EQ(e->split[3].first.k1, 8 / 256.0f);
    EXPECT_EQ(e->split[3].rest2.k, 128 / 256.0f);
    mbproc_setmixgains(e, mix);
    EXPECT_EQ(e->bandMix[1], 0.5f);
    // One start value goes into the filter states; the checks look at a high-pass stage and at the
    // last stage of the LFE low-pass.
    mbproc_setfilterstarts(e, 0.125f);
    EXPECT_EQ(e->highpass[4].state[1], 0.125f);
    EXPECT_EQ(e->lfeLowpass.state[4], 0.125f);
    mbproc_free(e);
}

// The history.

TEST(MbprocHistory, ReadingTakesTheEntryLagPlacesBackAndTheLoudestSinceTheLastRead) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    std::vector<float> l(64), r(64);
    float *slots[6] = {l.data(), r.data(), nullptr, nullptr, nullptr, nullptr};
    // Entry j carries known bytes in the caller's part: j % 100, a loud 250
    // every seventh entry, and two markers.
    auto block = [&](int j) {
        const uint8_t level[3] = {uint8_t(j % 100), uint8_t(j % 7 == 0 ? 250 : 1),
                                  uint8_t(j == 50 ? 200 : j == 120 ? 100 : 0)};
        EXPECT_EQ(mbproc_setlevels(e, level, 3), 3);
        mbproc_process(e, slots, 2, 44100, 64);
    };
    for (int j = 0; j < 300; ++j) block(j);
    uint8_t out[kMbprocHistoryBytes];
    // The first read of a reader: entry 297 (two before the newest, 299)
    // with the maxima of the 200 entries before it, so the marker of entry
    // 120 is in and that of entry 50 is not.
    ASSERT_EQ(mbproc_readhistory(e, out, 2, 0), 0);
    // The 99 is a merged maximum, such as entry 199 carries. Entry 297 itself has 97.
    EXPECT_EQ(out[kHistCaller], 99);
    EXPECT_EQ(out[kHistCaller + 1], 250);
    EXPECT_EQ(out[kHistCaller + 2], 100);
    // From then on each read merges only what came since: one entry per
    // call, and lags 0 and 1 read as 2.
    for (int lag : {0, 1, 2}) {
        block(300 + lag);
        ASSERT_EQ(mbproc_readhistory(e, out, lag, 0), 0);
        // After block 300 + lag has been written, two places back is 298 + lag. In the last round
        // that is entry 300 with the value 0, although entry 299 had 99: what was read before is
        // not merged again.
        const int wanted = 298 + lag;
        EXPECT_EQ(out[kHistCaller], wanted % 100) << lag;
        EXPECT_EQ(out[kHistCaller + 1], wanted % 7 == 0 ? 250 : 1) << lag;
    }
    // A longer lag reaches further back, and another reader has its own
    // position.
    ASSERT_EQ(mbproc_readhistory(e, out, 10, 1), 0);
    // Reader 1 has not read before, so it gets the long first merge again and finds a 99 in it,
    // while reader 0's position has no influence.
    EXPECT_EQ(out[kHistCaller], 99);
    EXPECT_EQ(mbproc_readhistory(e, out, 2, kMbprocReaders), -1);
    // A reader number out of range fails, but the output is still cleared, so no old levels remain
    // in it.
    for (uint8_t b : out) ASSERT_EQ(b, 0);
    EXPECT_EQ(mbproc_historycount(e), 303u);
    mbproc_free(e);
}

TEST(MbprocHistory, CallerLevelsLastOneEntryAndNeverOverrunIt) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    std::vector<uint8_t> many(200, 9);
    // The return value is the number of bytes taken: 200 are offered, and the room from
    // kHistCaller to the end of the entry is what counts.
    EXPECT_EQ(mbproc_setlevels(e, many.data(), 200), kMbprocHistoryBytes - kHistCaller);
    std::vector<float> c(64);
    float *slots[6] = {nullptr, nullptr, nullptr, nullptr, c.data(), nullptr};
    mbproc_process(e, slots, 1, 44100, 64);
    mbproc_process(e, slots, 1, 44100, 64);
    EXPECT_EQ(e->history[0][kMbprocHistoryBytes - 1], 9);
    // The levels were used up by the first block, so the second entry has zeros in their place.
    EXPECT_EQ(e->history[1][kMbprocHistoryBytes - 1], 0);
    mbproc_free(e);
}

TEST(MbprocHistory, AReaderBeforeTheFirstEntriesGetsZeros) {
    t_mbproc *e = mbproc_new(64);
    mbproc_reset(e);
    uint8_t out[kMbprocHistoryBytes];
    // The buffer starts with sevens so that zeros prove it was written. An empty history counts as
    // success, not as an error.
    std::memset(out, 7, sizeof(out));
    EXPECT_EQ(mbproc_readhistory(e, out, 2, 0), 0);
    for (uint8_t b : out) ASSERT_EQ(b, 0);
    mbproc_free(e);
}

} // namespace
