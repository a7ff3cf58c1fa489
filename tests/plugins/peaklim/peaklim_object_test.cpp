// qlv.peaklim~ loaded by class name from a folder of the search path into a
// host that links only libTesselAPI and libTesselAudio: its inlets, outlets
// and assist texts, its setting messages and parameter lists, its meters,
// and its DSP set-up run offline by the audio engine in both widths and
// every way of running.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "limiter_model.h"
#include "peaklim.h"
#include "peaklim_support.h"
#include "support/queue_drain.h"
#include "tessel/audio.h"

using namespace peaklim_test;

namespace {

// GoogleTest runs this set-up once, before the first test of the process, and the tear-down once,
// after the last. The runtime is started before the search path is extended, and both must have
// happened before a fixture creates its limiter.
class PeaklimRuntime : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        path_addnamed(PATHLIST_SEARCH, PEAKLIM_PLUGIN_DIR, 0);
    }
    void TearDown() override { runtime_shutdown(); }
};
// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the pointer and deletes the environment itself; nothing here may free it.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new PeaklimRuntime);

// A limiter with listeners on its parameter and meter outlets.
class Peaklim : public ::testing::Test {
protected:
    // Outlets count from 0: the two signal outlets come first, so 2 is the parameter outlet and 3
    // the meter outlet. If the assertion fails, set-up returns early and both listeners stay null.
    void SetUp() override {
        x = peaklimNew();
        ASSERT_NE(x, nullptr);
        params = listenerNew();
        meters = listenerNew();
        outlet_add(outlet_nth(x, 2), params);
        outlet_add(outlet_nth(x, 3), meters);
    }
    // Runs even after a failed set-up, hence the null tests. The limiter goes first, while the
    // listeners attached to its outlets still exist.
    void TearDown() override {
        if (x) freeobject(x);
        if (params) freeobject(&params->ob);
        if (meters) freeobject(&meters->ob);
    }
    // Reads the plug-in's own fields in place, so these tests and the loaded plug-in must be built
    // with the same layout of t_peaklim.
    t_peaklim *record() const { return reinterpret_cast<t_peaklim *>(x); }
    // Returned by reference, so a test can clear what was heard so far and then compare only what
    // follows.
    std::vector<std::string> &paramLists() { return heard(params); }
    std::vector<std::string> &meterLists() { return heard(meters); }

    t_object *x = nullptr;
    Listener *params = nullptr;
    Listener *meters = nullptr;
};

// Stereo signals in either width.
template <class Sample> struct StereoSignal {
    std::vector<Sample> l, r;
    // Both channels get the same length here, and size() relies on that by asking the left one
    // alone.
    explicit StereoSignal(size_t n = 0, Sample v = 0) : l(n, v), r(n, v) {}
    size_t size() const { return l.size(); }
};

// Runs the whole signal through the object at 44100 Hz in the width of Sample. A failed run is
// recorded without stopping the test, and the output is returned all the same. The object keeps
// its state between calls, so a second run on it starts from what the first left behind.
template <class Sample> StereoSignal<Sample> runOffline(t_object *x, const StereoSignal<Sample> &in, int vector) {
    // Filled with -7, a value the comparisons do not expect, so samples the engine never writes
    // show up as differences.
    StereoSignal<Sample> out(in.size(), Sample(-7));
    const Sample *ins[] = {in.l.data(), in.r.data()};
    Sample *outs[] = {out.l.data(), out.r.data()};
    t_max_err err;
    // Has to be "if constexpr": with an ordinary "if" both calls would be compiled for each width,
    // and the pointers of one would not match.
    if constexpr (sizeof(Sample) == sizeof(double))
        err = dsp_offline_run64(x, 44100, vector, 2, ins, 2, outs, t_atom_long(in.size()));
    else
        err = dsp_offline_run32(x, 44100, vector, 2, ins, 2, outs, t_atom_long(in.size()));
    EXPECT_EQ(err, 0);
    return out;
}

// The right impulse comes one sample later and with the opposite sign, so swapped or mixed
// channels are noticed. It needs at + 1 < n.
template <class Sample> StereoSignal<Sample> impulses(size_t n, size_t at, Sample height) {
    StereoSignal<Sample> s(n);
    s.l[at] = height;
    s.r[at + 1] = -height;
    return s;
}

// Noise with loud bursts, in single-precision values.
template <class Sample> StereoSignal<Sample> burstyNoise(size_t n, uint32_t seed) {
    // The generator and the arithmetic are in single precision for either Sample, so one seed
    // gives the same values in both widths and their results can be compared exactly.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    StereoSignal<Sample> s(n);
    for (size_t i = 0; i < n; ++i) {
        // Every third stretch of 900 samples is loud: i = 1000 gives 1000 / 900 = 1 and a peak of
        // 3.0, while i = 2700 gives 3 % 3 = 0 and the quiet 0.7.
        float loud = (i / 900) % 3 == 1 ? 3.0f : 0.7f;
        s.l[i] = Sample(noise(rng) * loud);
        s.r[i] = Sample(noise(rng) * loud * 0.5f);
    }
    return s;
}

// Compares a[i + shift] with b[i], both widened to double, which is exact, and counts two NaNs as
// equal. Returns size_t(-1) when nothing differs. It stops at the end of the shorter side, so a
// difference in length is not reported.
template <class A, class B> size_t firstDifference(const std::vector<A> &a, const std::vector<B> &b, size_t shift = 0) {
    for (size_t i = 0; i + shift < a.size() && i < b.size(); ++i)
        if (double(a[i + shift]) != double(b[i]) && !(std::isnan(double(a[i + shift])) && std::isnan(double(b[i]))))
            return i;
    return size_t(-1);
}

} // namespace

TEST_F(Peaklim, IsMadeByNameWithTwoSignalInletsAndFourOutlets) {
    EXPECT_EQ(object_classname(x), gensym("qlv.peaklim~"));
    EXPECT_EQ(inlet_count(x), 2);
    EXPECT_EQ(outlet_count(x), 4);
    EXPECT_EQ(record()->ob.z_in, 2);
    EXPECT_EQ(record()->ob.z_misc, 1);
    EXPECT_NE(zgetfn(x, gensym("signal")), nullptr);
    for (const char *m : {"dsp", "dsp64", "assist", "saveSettings", "meterData", "meters", "meterRate"})
        EXPECT_NE(zgetfn(x, gensym(m)), nullptr) << m;
    // Created: unity settings, mode 0, meters stopped at 25 ms.
    EXPECT_EQ(record()->threshold, 50);
    EXPECT_EQ(record()->meterInterval, 25);
    EXPECT_EQ(peaklim_lookahead(&record()->channel[0]), 9);
    // No conversion buffer exists until a DSP set-up has run.
    EXPECT_EQ(record()->conversion[0], nullptr);
}

TEST_F(Peaklim, AssistTextsNameEachInletAndOutletAndLeaveOtherIndexesAlone) {
    using Assist = void (*)(t_object *, void *, t_atom_long, t_atom_long, char *);
    // The method lookup gives an untyped pointer, so this signature has to match the plug-in's
    // assist method exactly.
    auto assist = reinterpret_cast<Assist>(zgetfn(x, gensym("assist")));
    ASSERT_NE(assist, nullptr);
    struct Case {
        t_atom_long kind, index;
        const char *text;
    } cases[] = {{1, 0, "(signal) Left Input Channel"},   {1, 1, "(signal) Right Input Channel"},
                 {2, 0, "(signal) Left Output Channel"},  {2, 1, "(signal) Right Output Channel"},
                 {2, 2, "(list) Parameter Output"},       {2, 3, "(list) Meter Output"},
                 {1, 2, "untouched"},                     {2, 4, "untouched"},
                 {1, -1, "untouched"}};
    for (const Case &c : cases) {
        // Refilled for each case, so for an index outside the inlets or outlets the text proves
        // that the method wrote nothing.
        char text[512] = "untouched";
        assist(x, nullptr, c.kind, c.index, text);
        EXPECT_STREQ(text, c.text) << c.kind << " " << c.index;
    }
}

TEST_F(Peaklim, SettingsAreClampedStoredAndSentAsParameterLists) {
    // After the name a list carries the stored value, its lowest and highest, the shown value and
    // the unit. The expected decibels fit a scale from -24 to 24 rounded up: 47 is -1.44 and shows
    // -1, 52 is 0.96 and shows 1, 1 is -23.52 and shows -23.
    struct Case {
        const char *message;
        // Wider than the stored field, so clamping must come before narrowing. Cut to 32 bits
        // first, 1000000000000 would become -727379968 and end at 0 instead of 100.
        t_atom_long value;
        const char *list;
        int32_t t_peaklim::*field;
        int32_t stored;
    } cases[] = {
        {"threshold", 150, "0 threshold 100 0 100 24 dB", &t_peaklim::threshold, 100},
        {"threshold", -3, "0 threshold 0 0 100 -24 dB", &t_peaklim::threshold, 0},
        {"threshold", 47, "0 threshold 47 0 100 -1 dB", &t_peaklim::threshold, 47},
        {"bypass", 5, "0 bypass 1 0 1 1 toggle", &t_peaklim::bypass, 1},
        {"bypass", -1, "0 bypass 0 0 1 0 toggle", &t_peaklim::bypass, 0},
        {"mode", 2, "0 mode 1 0 1 1 setting", &t_peaklim::mode, 1},
        {"ingain", 52, "0 ingain 52 0 100 1 dB", &t_peaklim::inGain, 52},
        {"outgain", 1, "0 outgain 1 0 100 -23 dB", &t_peaklim::outGain, 1},
        {"outgain", 1000000000000, "0 outgain 100 0 100 24 dB", &t_peaklim::outGain, 100},
    };
    for (const Case &c : cases) {
        // Emptied before each message, so the comparison also proves that one message sends
        // exactly one list.
        paramLists().clear();
        sendLong(x, c.message, c.value);
        EXPECT_EQ(paramLists(), std::vector<std::string>{c.list}) << c.message << " " << c.value;
        EXPECT_EQ(record()->*c.field, c.stored);
    }
    EXPECT_TRUE(meterLists().empty());
}

TEST_F(Peaklim, SaveSettingsOnANewObjectSendsTheFiveListsThenTwo) {
    sendBare(x, "saveSettings");
    EXPECT_EQ(paramLists(), (std::vector<std::string>{"0 bypass 0 0 1 0 toggle", "0 threshold 50 0 100 0 dB",
                                                      "0 mode 0 0 1 0 setting", "0 ingain 50 0 100 0 dB",
                                                      "0 outgain 50 0 100 0 dB", "2"}));
}

// A meter is sent as 250 minus its reading, so 250 stands for no reduction and smaller numbers for
// more.
TEST_F(Peaklim, MeterDataBeforeAnyProcessingReadsNoReduction) {
    sendBare(x, "meterData");
    EXPECT_EQ(meterLists(), std::vector<std::string>{"250 250"});
}

TEST_F(Peaklim, MeterRateIsClampedToOneThroughOneThousandMilliseconds) {
    struct Case {
        t_atom_long ms;
        int32_t interval;
    } cases[] = {{0, 1}, {-20, 1}, {1, 1}, {40, 40}, {1000, 1000}, {5000, 1000}};
    for (const Case &c : cases) {
        sendLong(x, "meterRate", c.ms);
        EXPECT_EQ(record()->meterInterval, c.interval) << c.ms;
    }
}

// The test moves the scheduler by hand. A tick only leaves work for the queue, and the list
// reaches the outlet when the queue is drained, so each check of the lists follows a drain.
TEST_F(Peaklim, MetersTickAtTheirIntervalSendOneListPerPassAndStopWhenAsked) {
    t_object *scheduler = scheduler_get();
    sendLong(x, "meterRate", 5000); // clamped to a second
    // The exact start of the meters is unknown but lies between before and started. Checks that
    // nothing has ticked yet count from before, and checks that a tick is due count from started.
    const double before = tessel_clock_gettime();
    sendLong(x, "meters", 1);
    const double started = tessel_clock_gettime();
    scheduler_run(scheduler, started + 0.5);
    tessel::test::drainQueue();
    EXPECT_EQ(meterLists(), std::vector<std::string>{"250 250"});

    // The next tick is a second after the first; two ticks before the main
    // thread sends give one list, not a backlog.
    scheduler_run(scheduler, before + 999.0);
    tessel::test::drainQueue();
    EXPECT_EQ(meterLists().size(), 1u);
    scheduler_run(scheduler, started + 1000.5);
    scheduler_run(scheduler, started + 2000.5);
    tessel::test::drainQueue();
    EXPECT_EQ(meterLists().size(), 2u);

    sendLong(x, "meters", 0);
    scheduler_run(scheduler, started + 9000.0);
    tessel::test::drainQueue();
    EXPECT_EQ(meterLists().size(), 2u);
}

// The set-up itself reports the bypass and then a bare 3, and allocates the conversion buffers at
// the vector size, here 64.
TEST_F(Peaklim, TheDspSetUpReportsTheBypassThenThree) {
    StereoSignal<double> silence(64);
    runOffline(x, silence, 64);
    EXPECT_EQ(paramLists(), (std::vector<std::string>{"0 bypass 0 0 1 0 toggle", "3"}));
    EXPECT_NE(record()->conversion[0], nullptr);
    EXPECT_EQ(record()->conversionSize, 64);
}

class PeaklimImpulse : public Peaklim, public ::testing::WithParamInterface<int> {};

// The height of 4.0 must come out as exactly 1.0 and all other samples as exactly 0.0, so both the
// gain and the delay are pinned down.
TEST_P(PeaklimImpulse, AnImpulseComesOutAtTheCeilingOneLookAheadLateInBothWidths) {
    const int mode = GetParam();
    // Mode 0 looks 9 samples ahead and mode 1 looks 39. The left impulse at 130 therefore comes
    // out at 139 or 169, the right one a sample later.
    const size_t lookAhead = mode ? 39 : 9, at = 130;
    sendLong(x, "mode", mode);
    StereoSignal<double> out64 = runOffline(x, impulses<double>(64 * 20, at, 4.0), 64);
    sendLong(x, "mode", mode); // empties the look-ahead again
    StereoSignal<float> out32 = runOffline(x, impulses<float>(64 * 20, at, 4.0f), 64);
    for (size_t i = 0; i < out64.size(); ++i) {
        ASSERT_EQ(out64.l[i], i == at + lookAhead ? 1.0 : 0.0) << i;
        ASSERT_EQ(out64.r[i], i == at + 1 + lookAhead ? -1.0 : 0.0) << i;
    }
    EXPECT_EQ(firstDifference(out64.l, out32.l), size_t(-1));
    EXPECT_EQ(firstDifference(out64.r, out32.r), size_t(-1));
}

INSTANTIATE_TEST_SUITE_P(Modes, PeaklimImpulse, ::testing::Values(0, 1));

TEST_F(Peaklim, ADirectCurrentIsHeldAtTheCeilingAndTheMetersReadTheReduction) {
    StereoSignal<double> out = runOffline(x, StereoSignal<double>(64 * 16, 2.0), 64);
    // The look-ahead starts empty, so 9 zeros come out before the first limited sample. From there
    // 2.0 must be held at 1.0 with no overshoot.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out.l[i], i < 9 ? 0.0 : 1.0) << i;
    EXPECT_EQ(out.l, out.r);
    sendBare(x, "meterData");
    EXPECT_EQ(meterLists(), std::vector<std::string>{"1 1"});
}

TEST_F(Peaklim, BypassPassesTheSignalBitForBitAndTheMetersReadNoReduction) {
    sendLong(x, "bypass", 1);
    StereoSignal<float> in32 = burstyNoise<float>(64 * 40, 3);
    StereoSignal<double> in64 = burstyNoise<double>(64 * 40, 3);
    StereoSignal<float> out32 = runOffline(x, in32, 64);
    // The same object runs again with another width and vector size. Output equal to input from
    // index 0 shows that bypass adds no delay and lets nothing through from the earlier run.
    StereoSignal<double> out64 = runOffline(x, in64, 128);
    EXPECT_EQ(std::memcmp(out32.l.data(), in32.l.data(), in32.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(out32.r.data(), in32.r.data(), in32.size() * sizeof(float)), 0);
    EXPECT_EQ(out64.l, in64.l);
    EXPECT_EQ(out64.r, in64.r);
    sendBare(x, "meterData");
    EXPECT_EQ(meterLists(), std::vector<std::string>{"250 250"});
}

// The blocked way runs on 64-sample blocks whatever the vector size, also
// sizes that do not divide the block.
class PeaklimBlocked : public Peaklim, public ::testing::WithParamInterface<int> {};

// Each blocked run gets a fresh object, since look-ahead and gain left by an earlier run would
// change the result. One direct run serves as reference for both widths because the noise has the
// same values in each.
TEST_P(PeaklimBlocked, TheBlockedWayIsTheDirectWayDelayedByOneBlock) {
    const int vector = GetParam();
    StereoSignal<double> in = burstyNoise<double>(64 * 90, 5);
    StereoSignal<double> direct = runOffline(x, in, 64);
    t_object *y = peaklimNew();
    ASSERT_NE(y, nullptr);
    StereoSignal<double> blocked64 = runOffline(y, in, vector);
    freeobject(y);
    y = peaklimNew();
    StereoSignal<float> in32 = burstyNoise<float>(64 * 90, 5);
    StereoSignal<float> blocked32 = runOffline(y, in32, vector);
    freeobject(y);
    // Nothing can come out until the first block of 64 is full, so the output opens with 64 zeros.
    for (size_t i = 0; i < 64; ++i) {
        ASSERT_EQ(blocked64.l[i], 0.0) << i;
        ASSERT_EQ(blocked32.r[i], 0.0f) << i;
    }
    // Sample i + 64 of the blocked way is set against sample i of the direct way: 5696 pairs of
    // the 5760 samples, as the last 64 direct ones have no partner.
    EXPECT_EQ(firstDifference(blocked64.l, direct.l, 64), size_t(-1));
    EXPECT_EQ(firstDifference(blocked64.r, direct.r, 64), size_t(-1));
    EXPECT_EQ(firstDifference(blocked32.l, direct.l, 64), size_t(-1));
    EXPECT_EQ(firstDifference(blocked32.r, direct.r, 64), size_t(-1));
}

// 32, 16, 8 and 1 divide the block of 64; 3, 7, 24 and 39 do not, so there the block fills up in
// the middle of a vector.
INSTANTIATE_TEST_SUITE_P(VectorSizes, PeaklimBlocked, ::testing::Values(32, 16, 8, 1, 3, 7, 24, 39));

struct ObjectModelCase {
    peaklim_model::Settings settings;
    int vector;
};

// GoogleTest finds this by its name and argument type and prints a case with it; without it a
// failure would show raw bytes.
void PrintTo(const ObjectModelCase &c, std::ostream *os) {
    *os << "threshold " << c.settings.threshold << ", ingain " << c.settings.inGain << ", outgain "
        << c.settings.outGain << ", mode " << c.settings.mode << ", vector " << c.vector;
}

class PeaklimAgainstModel : public Peaklim, public ::testing::WithParamInterface<ObjectModelCase> {};

TEST_P(PeaklimAgainstModel, TheObjectLimitsAsTheModelDoesInBothWidths) {
    const ObjectModelCase &c = GetParam();
    sendLong(x, "threshold", c.settings.threshold);
    sendLong(x, "ingain", c.settings.inGain);
    sendLong(x, "outgain", c.settings.outGain);
    sendLong(x, "mode", c.settings.mode);
    // The largest whole number of vectors within 12000 samples: 187 * 64 = 11968, or 5 * 2048 =
    // 10240.
    const size_t n = size_t(c.vector) * (12000 / size_t(c.vector));
    StereoSignal<float> in = burstyNoise<float>(n, 9);
    StereoSignal<float> want(n);
    peaklim_model::Stereo model(c.settings);
    model.run(in.l, in.r, want.l, want.r, c.vector);

    StereoSignal<float> out32 = runOffline(x, in, c.vector);
    // Sending the mode again empties the look-ahead, so the 64-bit run starts as the 32-bit one
    // did and can be held to the same expected output.
    sendLong(x, "mode", c.settings.mode);
    StereoSignal<double> in64(n);
    for (size_t i = 0; i < n; ++i) in64.l[i] = in.l[i], in64.r[i] = in.r[i];
    StereoSignal<double> out64 = runOffline(x, in64, c.vector);
    EXPECT_EQ(firstDifference(out32.l, want.l), size_t(-1));
    EXPECT_EQ(firstDifference(out32.r, want.r), size_t(-1));
    EXPECT_EQ(firstDifference(out64.l, want.l), size_t(-1));
    EXPECT_EQ(firstDifference(out64.r, want.r), size_t(-1));
    meterLists().clear();
    sendBare(x, "meterData");
    EXPECT_EQ(meterLists(), std::vector<std::string>{std::to_string(250 - int(model.meters[0])) + " " +
                                                     std::to_string(250 - int(model.meters[1]))});
}

INSTANTIATE_TEST_SUITE_P(Settings, PeaklimAgainstModel,
                         ::testing::Values(ObjectModelCase{{50, 50, 50, 0}, 64}, ObjectModelCase{{35, 65, 40, 1}, 256},
                                           ObjectModelCase{{70, 30, 60, 0}, 40},
                                           ObjectModelCase{{50, 60, 40, 1}, 2048}));

// Covers the refusal in both widths, and that the forced bypass is a lasting change of the
// setting.
TEST_F(Peaklim, AVectorAboveTheLimitPostsTheErrorForcesTheBypassAndPassesTheSignal) {
    Listener *errors = listenerNew();
    error_subscribe(&errors->ob);
    StereoSignal<float> in = burstyNoise<float>(4096 * 2, 4);
    StereoSignal<float> out32 = runOffline(x, in, 4096);
    EXPECT_EQ(std::memcmp(out32.l.data(), in.l.data(), in.size() * sizeof(float)), 0);
    const std::string text =
        "Quorvex Peak Limiter: Processing disabled. Signal vector size needs to be less than 2048 (currently 4096)";
    EXPECT_EQ(heard(errors), std::vector<std::string>{text});
    // The first bypass list comes from forcing it on, the second from the report that every set-up
    // makes before its 3.
    EXPECT_EQ(paramLists(), (std::vector<std::string>{"0 bypass 1 0 1 1 toggle", "0 bypass 1 0 1 1 toggle", "3"}));

    // The 64-bit set-up names the object; the bypass stays on at a usable
    // size until it is turned off.
    StereoSignal<double> in64 = burstyNoise<double>(4096, 4);
    EXPECT_EQ(runOffline(x, in64, 4096).l, in64.l);
    EXPECT_EQ(heard(errors).back(), "qlv.peaklim~: " + text);
    paramLists().clear();
    EXPECT_EQ(runOffline(x, in64, 64).l, in64.l);
    EXPECT_EQ(paramLists(), (std::vector<std::string>{"0 bypass 1 0 1 1 toggle", "3"}));
    sendLong(x, "bypass", 0);
    EXPECT_NE(runOffline(x, in64, 64).l, in64.l);
    // The listener must leave the error subscription before it is freed, or later errors would go
    // to a dead object.
    error_unsubscribe(&errors->ob);
    freeobject(&errors->ob);
}

TEST_F(Peaklim, ConversionBuffersThatCannotBeAllocatedLeaveTheSignalPassingThrough) {
    Listener *errors = listenerNew();
    error_subscribe(&errors->ob);
    // The session sets up a working chain at 64 samples first; the failing set-up below then
    // happens behind its back.
    t_dsp_offline *session = dsp_offline_new(x, 48000, 64, 2, 2, 64);
    ASSERT_NE(session, nullptr);
    // The engine asks for a set-up at a vector size no memory holds, with
    // no chain to add to, while the old chain stays in use.
    auto dsp64 = reinterpret_cast<t_dsp64method>(zgetfn(x, gensym("dsp64")));
    int16_t connected[4] = {1, 1, 1, 1};
    // 2 to the power 42 is about 4.4 million million samples. The cast comes before the shift
    // because a 32-bit int cannot be shifted that far.
    dsp64(x, nullptr, connected, 48000, t_atom_long(1) << 42, 0);
    EXPECT_EQ(record()->conversion[0], nullptr);
    EXPECT_EQ(record()->bypass, 1);
    EXPECT_EQ(heard(errors).size(), 2u); // the size, then the memory
    // A trip through single precision would turn 0.1 into about 0.1000000015, which the exact
    // comparisons below would catch.
    StereoSignal<double> in(256, 0.1); // no single-precision value: not converted
    StereoSignal<double> out(256);
    const double *ins[] = {in.l.data(), in.r.data()};
    double *outs[] = {out.l.data(), out.r.data()};
    EXPECT_EQ(dsp_offline_process64(session, ins, outs, 256), 0);
    EXPECT_EQ(out.l, in.l);
    EXPECT_EQ(out.r, in.r);
    dsp_offline_free(session);
    error_unsubscribe(&errors->ob);
    freeobject(&errors->ob);
}

TEST_F(Peaklim, AModeMessageBetweenBlocksTakesEffectAtTheNextBlock) {
    // One session spans both process calls, so no new set-up comes between them and the mode
    // message alone causes the change.
    t_dsp_offline *session = dsp_offline_new(x, 44100, 64, 2, 2, 32);
    ASSERT_NE(session, nullptr);
    StereoSignal<float> dc(64 * 4, 0.5f), out(64 * 4);
    const float *ins[] = {dc.l.data(), dc.r.data()};
    float *outs[] = {out.l.data(), out.r.data()};
    ASSERT_EQ(dsp_offline_process32(session, ins, outs, 64 * 4), 0);
    EXPECT_EQ(out.l.back(), 0.5f);
    sendLong(x, "mode", 1);
    ASSERT_EQ(dsp_offline_process32(session, ins, outs, 64 * 4), 0);
    // The constant 0.5 lies below the ceiling and passes unchanged. The 39 zeros show that the
    // change of mode emptied the look-ahead as well as lengthening it from 9; samples kept from
    // before would appear here as 0.5.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out.l[i], i < 39 ? 0.0f : 0.5f) << i;
    dsp_offline_free(session);
}
