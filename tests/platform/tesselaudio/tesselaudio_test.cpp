// The audio engine as a host and a signal plug-in see it: start-up loads it
// by name and starts it, a plug-in declares its signal class with it, and
// offline runs drive the object's perform routines over buffers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tessel/audio.h"
#include "tessel/tessel.h"

namespace {

// A null handle means dlopen failed, and error then holds the text that tests print before they
// stop.
struct Plugin {
    void *handle = nullptr;
    std::string error;
};

// Loads the plug-in on the first call and returns the same result afterwards, since a
// function-local static is initialised once. Tests that need the class call this first and assert
// on the handle, so they can run in any order.
Plugin &plugin() {
    static Plugin p = [] {
        Plugin r;
        runtime_startup();
        r.handle = dlopen(TESSEL_TEST_SIGNAL_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        if (!r.handle) {
            r.error = dlerror();
            return r;
        }
        auto ext_main = reinterpret_cast<void (*)(void *)>(dlsym(r.handle, "ext_main"));
        t_messlist constructor{};
        constructor.m_sym = gensym("sumgain~");
        // The plug-in uses the older class interface: its setup call fills in the class being
        // built under this name, so the entry point has to run between begin and end.
        class_build_begin(&constructor, gensym("sumgain~"), -1, gensym("tessel_test_signal.tse64"));
        ext_main(r.handle);
        class_build_end(nullptr);
        return r;
    }();
    return p;
}

class Environment : public ::testing::Environment {
public:
    // The plug-in is never closed, because the class it registered points to functions inside it.
    void TearDown() override { runtime_shutdown(); }
};
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// Makes a box with the gain as its one argument, which sumgain_new reads in place of its default
// of 2. The caller releases it with freeobject.
t_object *makeSumGain(double gain) {
    t_atom a;
    atom_setfloat(&a, gain);
    return static_cast<t_object *>(object_new_typed(gensym("box"), gensym("sumgain~"), 1, &a));
}

TEST(TesselAudio, StartUpLoadsTheEngineByNameAndStartsIt) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    auto *control = static_cast<t_object *>(gensym("dsp")->s_thing);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(object_classname(control), gensym("dsp_control"));
    EXPECT_NE(zgetfn(control, gensym("status")), nullptr);
    z_sysinit(); // a second start keeps the one control object
    EXPECT_EQ(gensym("dsp")->s_thing, control);
}

TEST(TesselAudio, ASignalClassGetsItsInletsAndTheSignalMethod) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_object *x = makeSumGain(2);
    ASSERT_NE(x, nullptr);
    auto *px = reinterpret_cast<t_pxobject *>(x);
    // The 2 is the count sumgain_new passes to z_dsp_setup, and it sets z_misc right after. The
    // signal method checked below comes from z_add_signalmethod in ext_main.
    EXPECT_EQ(px->z_in, 2);
    EXPECT_EQ(px->z_misc, 1);
    EXPECT_EQ(inlet_count(x), 2);
    EXPECT_NE(zgetfn(x, gensym("signal")), nullptr);
    freeobject(x);
}

TEST(TesselAudio, The64BitChainRunsVectorByVectorAndPadsTheLastOne) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_object *x = makeSumGain(0.5);
    const int frames = 100; // not a multiple of the vector size
    // Outputs start at -1, a value no expected sample has, so a sample the run leaves unwritten
    // fails the comparison.
    std::vector<double> a(frames), b(frames), out(frames, -1);
    for (int i = 0; i < frames; ++i) {
        a[i] = i;
        b[i] = 2 * i;
    }
    const double *ins[] = {a.data(), b.data()};
    double *outs[] = {out.data()};
    // With vectors of 32, 100 frames make three full ones (96) and a last one with 4 real frames.
    // Sample 10 is (10 + 20) * 0.5 = 15, with no lag because sumgain_perform64 keeps no block.
    ASSERT_EQ(dsp_offline_run64(x, 48000, 32, 2, ins, 1, outs, frames), 0);
    for (int i = 0; i < frames; ++i) EXPECT_DOUBLE_EQ(out[i], 1.5 * i) << i;
    freeobject(x);
}

TEST(TesselAudio, The32BitChainGivesTheSameSamplesOneBlockLaterWhateverTheVectorSize) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    const int frames = 96;
    std::vector<float> a(frames), b(frames, 1.0f);
    for (int i = 0; i < frames; ++i) a[i] = float(i);
    // The sizes are smaller than, equal to and larger than the plug-in's block of 16. The last
    // also leaves a short final vector: 96 = 40 + 40 + 16.
    for (int vs : {4, 16, 40}) {
        t_object *x = makeSumGain(2);
        std::vector<float> out(frames, -1);
        const float *ins[] = {a.data(), b.data()};
        float *outs[] = {out.data()};
        ASSERT_EQ(dsp_offline_run32(x, 44100, vs, 2, ins, 1, outs, frames), 0);
        for (int i = 0; i < frames; ++i) {
            // The first 16 samples come from the cleared blockOut. After that each one belongs to
            // the input 16 samples earlier: sample 20 is 2 * (4 + 1) = 10.
            float expected = i < 16 ? 0.0f : 2.0f * (float(i - 16) + 1.0f);
            ASSERT_FLOAT_EQ(out[i], expected) << "vector " << vs << " sample " << i;
        }
        freeobject(x);
    }
}

// A session with fewer channels than the object has inlets and outlets:
// the missing inputs are silent and the missing outputs go nowhere.
TEST(TesselAudio, ASessionWithFewerChannelsThanTheObjectHasGivesItSilenceAndDiscardsTheRest) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    const int frames = 48;
    std::vector<float> a(frames);
    for (int i = 0; i < frames; ++i) a[i] = float(i);
    const float *ins[] = {a.data()};
    {
        t_object *x = makeSumGain(2);
        std::vector<float> out(frames, -1);
        float *outs[] = {out.data()};
        ASSERT_EQ(dsp_offline_run32(x, 44100, 8, 1, ins, 1, outs, frames), 0);
        // The absent second input adds 0, so sample 20 is 2 * 4 = 8 after the usual lag of one
        // block.
        for (int i = 0; i < frames; ++i) ASSERT_FLOAT_EQ(out[i], i < 16 ? 0.0f : 2.0f * float(i - 16)) << i;
        // With no channels at all the arrays may be null, and the run still succeeds.
        EXPECT_EQ(dsp_offline_run32(x, 44100, 8, 0, nullptr, 0, nullptr, frames), 0);
        freeobject(x);
    }
    t_object *x = makeSumGain(0.5);
    std::vector<double> d(frames, 4.0), out(frames, -1);
    const double *dins[] = {d.data()};
    double *douts[] = {out.data()};
    ASSERT_EQ(dsp_offline_run64(x, 48000, 8, 1, dins, 1, douts, frames), 0);
    for (int i = 0; i < frames; ++i) ASSERT_DOUBLE_EQ(out[i], 2.0) << i;
    freeobject(x);
}

TEST(TesselAudio, RunsRefuseObjectsWithoutDspAndUnusableArguments) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_object *x = makeSumGain(1);
    double buf[8] = {};
    double *outs[] = {buf};
    // Each case spoils one argument: the object, the vector size, then the frame count.
    struct Case {
        t_object *object;
        int32_t vectorsize;
        t_atom_long frames;
    } cases[] = {{nullptr, 8, 8}, {x, 0, 8}, {x, 8, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(dsp_offline_run64(c.object, 44100, c.vectorsize, 0, nullptr, 1, outs, c.frames), -1);
    t_object *plain = static_cast<t_object *>(object_new(gensym("nobox"), gensym("linklist")));
    EXPECT_EQ(dsp_offline_run64(plain, 44100, 8, 0, nullptr, 1, outs, 8), -1);
    EXPECT_EQ(dsp_offline_run32(plain, 44100, 8, 0, nullptr, 0, nullptr, 8), -1);
    freeobject(plain);
    freeobject(x);
}

TEST(TesselAudio, ASessionCarriesTheObjectsStateFromOneCallToTheNext) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    const int frames = 96;
    std::vector<float> a(frames), b(frames, 0.5f), whole(frames, -1), pieces(frames, -1);
    for (int i = 0; i < frames; ++i) a[i] = float(i % 7);
    t_object *x = makeSumGain(3);
    const float *ins[] = {a.data(), b.data()};
    float *outs[] = {whole.data()};
    ASSERT_EQ(dsp_offline_run32(x, 48000, 8, 2, ins, 1, outs, frames), 0);
    freeobject(x);

    // The same stream in pieces of whole vectors, through one session.
    x = makeSumGain(3);
    t_dsp_offline *s = dsp_offline_new(x, 48000, 8, 2, 1, 32);
    ASSERT_NE(s, nullptr);
    int at = 0;
    // Each count is a multiple of the vector size 8, and together they make 96. The first call
    // stops after 24 samples, halfway through the plug-in's second block, so the pieces match the
    // single run only if position and the block buffers survive between calls.
    for (int n : {24, 8, 48, 16}) {
        const float *in[] = {a.data() + at, b.data() + at};
        float *out[] = {pieces.data() + at};
        ASSERT_EQ(dsp_offline_process32(s, in, out, n), 0);
        at += n;
    }
    EXPECT_EQ(pieces, whole);
    // A session serves one width only; a missing input channel is silence.
    double d[8] = {};
    double *douts[] = {d};
    EXPECT_EQ(dsp_offline_process64(s, nullptr, douts, 8), -1);
    EXPECT_EQ(dsp_offline_process32(s, ins, outs, -1), -1);
    const float *missing[] = {nullptr, b.data()};
    ASSERT_EQ(dsp_offline_process32(s, missing, outs, 8), 0);
    dsp_offline_free(s);
    freeobject(x);
}

TEST(TesselAudio, SessionsRefuseUnusableArguments) {
    ASSERT_NE(plugin().handle, nullptr) << plugin().error;
    t_object *x = makeSumGain(1);
    struct Case {
        t_object *object;
        int32_t vectorsize, numins, numouts, bits;
    } cases[] = {{nullptr, 8, 2, 1, 64}, {x, 0, 2, 1, 64}, {x, 8, -1, 1, 64}, {x, 8, 2, -1, 32}, {x, 8, 2, 1, 16}};
    for (const Case &c : cases)
        EXPECT_EQ(dsp_offline_new(c.object, 44100, c.vectorsize, c.numins, c.numouts, c.bits), nullptr);
    // A null session is refused by process and accepted by free.
    EXPECT_EQ(dsp_offline_process64(nullptr, nullptr, nullptr, 8), -1);
    dsp_offline_free(nullptr);
    freeobject(x);
}

TEST(TesselAudio, SampleHelpersConvertAndClear) {
    float f[4] = {1, 2, 3, 4};
    double d[4] = {0.5, -0.25, 1e-3, 3};
    // The destination comes first. The third value becomes the float nearest 1e-3, whereas -0.25
    // is exact in binary and survives the way back unchanged.
    copy_32from64(f, d, 4);
    EXPECT_FLOAT_EQ(f[2], 1e-3f);
    double back[4];
    copy_64from32(back, f, 4);
    EXPECT_DOUBLE_EQ(back[1], -0.25);
    set_zero(f, 3);
    EXPECT_EQ(f[0] + f[1] + f[2], 0.0f);
    EXPECT_EQ(f[3], 3.0f);
}

} // namespace
