// A plug-in host object as the packaged application's is built: a signal
// object of the audio engine that owns a jpluginwrapper, made by name, and
// hands it each vector with the MIDI it queued. Run offline through the
// stand-in audio engine, in a program that links only libTesselAPI and
// libTesselAudio, as such a plug-in does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tessel/audio.h"
#include "tessel/tessel.h"

namespace {

void *w(intptr_t v) { return reinterpret_cast<void *>(v); }

struct Host {
    t_pxobject ob;
    t_object *wrapper;
    t_lockfreequeue *midiIn;
    t_lockfreequeue *midiOut;
    float left[64], right[64];
    int echoed;
};
t_class *hostClass = nullptr;

void hostPerform64(t_object *o, t_object *, double **ins, t_atom_long, double **outs, t_atom_long, t_atom_long frames,
                   t_atom_long, void *) {
    auto *x = reinterpret_cast<Host *>(o);
    const t_atom_long n = frames > 64 ? 64 : frames;
    copy_32from64(x->left, ins[0], n);
    copy_32from64(x->right, ins[1], n);
    float *channels[] = {x->left, x->right};
    object_method(x->wrapper, gensym("perform"), channels, w(2), w(n), x->midiIn, x->midiOut);
    uint8_t e[4];
    while (lockfreequeue_pop(x->midiOut, e) == LOCKFREEQUEUE_OK) ++x->echoed;
    copy_64from32(outs[0], x->left, n);
    copy_64from32(outs[1], x->right, n);
}

void hostDsp64(Host *x, t_object *chain, int16_t *, double rate, t_atom_long vector, t_atom_long) {
    object_method(x->wrapper, gensym("setsamplerateandvectorsize"), w(intptr_t(rate)), w(intptr_t(vector)));
    dsp_add64(chain, &x->ob.z_ob, hostPerform64, 0, nullptr);
}

void *hostNew(t_pathid folder) {
    auto *x = static_cast<Host *>(object_alloc(hostClass));
    z_dsp_setup(&x->ob, 2);
    x->wrapper = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpluginwrapper"), gensym("LV2"),
                                                    const_cast<char *>("gain_echo.lv2"), w(folder), x, gensym(""), w(0)));
    x->midiIn = lockfreequeue_new(64, 32);
    x->midiOut = lockfreequeue_new(64, 4);
    return x;
}

void hostFree(Host *x) {
    if (x->wrapper) object_free(x->wrapper);
    lockfreequeue_free(x->midiIn);
    lockfreequeue_free(x->midiOut);
    z_dsp_free(&x->ob);
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        hostClass = class_new("pluginhost_test~", reinterpret_cast<method>(hostNew), reinterpret_cast<method>(hostFree),
                              int32_t(sizeof(Host)), nullptr, ATOMTYPE_CANT, 0);
        class_addmethod(hostClass, reinterpret_cast<method>(hostDsp64), "dsp64", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), hostClass);
    }
    void TearDown() override { runtime_shutdown(); }
};
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

TEST(PluginHostOffline, TheHostedPluginProcessesEveryVectorAndEchoesItsMidi) {
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(TESSEL_TEST_LV2_FOLDER, &folder, name), 0);
    auto *x = static_cast<Host *>(object_new(gensym("nobox"), gensym("pluginhost_test~"), w(folder)));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->wrapper, nullptr);
    t_dsp_offline *session = dsp_offline_new(&x->ob.z_ob, 48000, 64, 2, 2, 64);
    ASSERT_NE(session, nullptr);
    // Half gain, through the parameter's normalised value (0..2 holds 1.0
    // at 0.5), once the session has prepared the plug-in.
    using SetParameter = void *(*)(void *, void *, double);
    reinterpret_cast<SetParameter>(object_method_direct_getmethod(x->wrapper, gensym("setparameter")))(
        object_method_direct_getobject(x->wrapper, gensym("setparameter")), w(0), 0.25);
    for (uint8_t note : {60, 62, 64}) {
        uint8_t e[32] = {0x90, note, 0x40};
        lockfreequeue_push(x->midiIn, e);
    }
    const size_t frames = 48000;
    std::vector<double> inL(frames), inR(frames), outL(frames), outR(frames);
    for (size_t i = 0; i < frames; ++i) inL[i] = 0.5, inR[i] = -0.25;
    const double *ins[] = {inL.data(), inR.data()};
    double *outs[] = {outL.data(), outR.data()};
    ASSERT_EQ(dsp_offline_process64(session, ins, outs, t_atom_long(frames)), 0);
    dsp_offline_free(session);
    // The first vector may still carry the gain of before the change.
    for (size_t i = 64; i < frames; ++i) {
        ASSERT_NEAR(outL[i], 0.25, 1e-6) << i;
        ASSERT_NEAR(outR[i], -0.125, 1e-6) << i;
    }
    EXPECT_EQ(x->echoed, 3);
    object_free(x);
}
