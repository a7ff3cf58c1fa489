// Audio plug-in hosting through the wrapper's messages, with the tests' own
// LV2 plug-in (two stereo gains that echo their MIDI): creation and its four
// failures, several plug-ins in one bundle, blocks in place with MIDI both
// ways, parameters and their callback, presets as files and as text, the
// play head, the editor view, the window (on a display), and a free that
// waits for a block already inside the plug-in.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "media/jpluginwrapper.h"
#include "media/media_support.h"
#include "support/console_capture.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/pluginwrapper.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/lockfree_queue.h"

namespace {

using tessel::media::t_jpluginwrapper;
using tessel::test::w;
using tessel::test::word;

// The owner: records the callbacks and answers the time record.
struct Owner {
    t_object ob;
};
// The records are globals, not fields of the owner, so a test can read them without a cast. The
// fixture clears this list and the counter below before each test; the time record and the block
// hook are left to the tests that use them.
std::vector<std::pair<int, float>> changes;
int processorChanges = 0;
t_jpluginwrapper_time ownerTime{};
// What the owner answers when asked for the time; null says that it has no record.
t_jpluginwrapper_time *answeredTime = nullptr;

void *ownerParameterChanged(Owner *, t_atom_long index, float value) {
    changes.emplace_back(int(index), value);
    return nullptr;
}
void *ownerProcessorChanged(Owner *) {
    ++processorChanges;
    return nullptr;
}
// Called inside the plug-in's processing; a test can hold a block there.
std::function<void()> insideBlock;
void *ownerTimeUpdate(Owner *, t_jpluginwrapper_time **out) {
    // The hook comes before the answer, so a test that sleeps in it keeps the plug-in waiting in
    // the middle of its block, on whichever thread is processing.
    if (insideBlock) insideBlock();
    *out = answeredTime;
    return nullptr;
}

// The class is registered on the first call and shared by later owners. Its three methods are the
// wrapper's way back to its owner, found by these names and called with untyped arguments, so
// their parameters must match what the wrapper passes.
t_object *newOwner() {
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("pluginwrapper_test_owner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(ownerParameterChanged), "parameterchanged", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(ownerProcessorChanged), "processorchanged", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(ownerTimeUpdate), "timeupdate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// The folder is looked up once, on first use, and the identifier kept for all later tests.
t_pathid lv2Folder() {
    static t_pathid id = [] {
        t_pathid p = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(TESSEL_TEST_LV2_FOLDER, &p, name);
        return p;
    }();
    return id;
}

class PluginWrapper : public ::testing::Test {
protected:
    void SetUp() override {
        changes.clear();
        processorChanges = 0;
        // The owner must exist before any wrapper, which is given it at creation.
        owner = newOwner();
    }
    void TearDown() override {
        // The wrapper goes before the owner it calls back. x is null when creation failed or when
        // a test has already freed the wrapper and cleared it.
        if (x) object_free(x);
        object_free(owner);
    }
    // Returns the new wrapper without storing it in x, so a test can hold two at once; one that is
    // not stored must be freed by the test. The unique id picks a plug-in within the bundle, and
    // the default 0 leaves the choice to the wrapper.
    t_object *make(const char *format, const char *file, t_pathid path, intptr_t uniqueId = 0,
                   t_symbol *title = nullptr) {
        return static_cast<t_object *>(object_new(gensym("nobox"), gensym("jpluginwrapper"), gensym(format),
                                                  const_cast<char *>(file), w(path), owner, title ? title : gensym(""),
                                                  w(uniqueId)));
    }
    intptr_t call(const char *s, void *a = nullptr, void *b = nullptr, void *c = nullptr, void *d = nullptr,
                  void *e = nullptr) {
        return word(object_method(x, gensym(s), a, b, c, d, e));
    }
    // The value is a double, which the word arguments of object_method cannot carry. The method is
    // therefore fetched and called with its real signature, on the object that the wrapper names
    // for this message.
    void setParameter(int index, double value) {
        using Fn = void *(*)(void *, void *, double);
        reinterpret_cast<Fn>(object_method_direct_getmethod(x, gensym("setparameter")))(
            object_method_direct_getobject(x, gensym("setparameter")), w(index), value);
    }
    double parameter(int index) {
        // -1 lies outside the normalised range 0..1, so a call that writes nothing cannot pass for
        // a value.
        double v = -1;
        call("getparameter", w(index), &v);
        return v;
    }
    // One stereo block of a constant in place; the left output.
    std::vector<float> block(float value, int n, t_lockfreequeue *in = nullptr, t_lockfreequeue *out = nullptr) {
        std::vector<float> l(size_t(n), value), r(size_t(n), value);
        float *channels[] = {l.data(), r.data()};
        // The two buffers are both input and output, so after the call l holds what the plug-in
        // made. Null queues mean a block without MIDI.
        call("perform", channels, w(2), w(n), in, out);
        return l;
    }

    t_object *owner = nullptr;
    t_object *x = nullptr;
};

} // namespace

TEST_F(PluginWrapper, CreationNamesWhatIsMissing) {
    tessel::test::ConsoleCapture console;
    // None of the failed results goes into x, so nothing is left for the fixture to free.
    EXPECT_EQ(make("VST", "gain_echo.lv2", lv2Folder()), nullptr);
    EXPECT_TRUE(console.mentions("VST: not a valid plug-in format"));
    EXPECT_EQ(make("LV2", "absent.lv2", lv2Folder()), nullptr);
    EXPECT_TRUE(console.mentions("absent.lv2: plugin file not found"));
    // This folder exists but holds only a text file, whereas an LV2 bundle is described by its
    // manifest.ttl. The path is therefore good and the failure is that of the format finding no
    // plug-in.
    tessel::test::MediaFolder empty("notabundle");
    empty.write("manifest.txt", "nothing");
    EXPECT_EQ(make("LV2", "", empty.id()), nullptr);
    EXPECT_TRUE(console.mentions(": no format LV2 exists"));
}

TEST_F(PluginWrapper, TheFirstPluginOfTheBundleIsHostedAndEveryOneIsInTheTable) {
    x = make("LV2", "gain_echo.lv2", lv2Folder(), 0, gensym("My Gain"));
    ASSERT_NE(x, nullptr);
    t_symbol *name = nullptr;
    call("getpluginname", &name);
    EXPECT_STREQ(name->s_name, "Gain Echo");
    EXPECT_EQ(object_attr_getsym(x, gensym("title")), gensym("My Gain"));
    EXPECT_EQ(object_attr_getlong(x, gensym("numinputs")), 2);
    EXPECT_EQ(object_attr_getlong(x, gensym("numoutputs")), 2);
    EXPECT_EQ(object_attr_getlong(x, gensym("acceptsmidi")), 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("producesmidi")), 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("parametercount")), 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("listwindow")), 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("uniqueid")), 0);
    t_hashtab *ids = nullptr;
    // The table maps each plug-in's name to its id. The test does not free it, and it copies the
    // ids out before the wrapper is freed.
    call("getidtab", &ids);
    ASSERT_NE(ids, nullptr);
    t_atom_long first = 0, half = 0;
    EXPECT_EQ(hashtab_lookuplong(ids, gensym("Gain Echo"), &first), 0);
    EXPECT_EQ(hashtab_lookuplong(ids, gensym("Gain Echo Half"), &half), 0);
    // An id none of them has hosts the first; the second's id, the second.
    t_object *unknown = make("LV2", "gain_echo.lv2", lv2Folder(), 12345);
    ASSERT_NE(unknown, nullptr);
    object_method(unknown, gensym("getpluginname"), &name);
    EXPECT_STREQ(name->s_name, "Gain Echo");
    object_free(unknown);
    object_free(x);
    // x takes the new result at once, null or not, so the fixture cannot free the old wrapper a
    // second time.
    x = make("LV2", "gain_echo.lv2", lv2Folder(), intptr_t(half));
    ASSERT_NE(x, nullptr);
    // 0.8 * 0.5 = 0.4. Halving a float changes only its exponent, so the comparison can be exact.
    EXPECT_EQ(block(0.8f, 64)[10], 0.4f) << "the second starts at half gain";
}

TEST_F(PluginWrapper, ABlockIsProcessedInPlaceAndTheGainFollowsItsParameter) {
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    call("setsamplerateandvectorsize", w(48000), w(64));
    // The default gain of 1.0 must leave each sample as it was, bit for bit.
    for (float v : block(0.5f, 64)) ASSERT_EQ(v, 0.5f);
    t_symbol *text = nullptr;
    call("getparametername", w(0), &text);
    EXPECT_STREQ(text->s_name, "Gain");
    EXPECT_EQ(call("getparameterindex", gensym("Gain")), 0);
    EXPECT_EQ(call("getparameterindex", gensym("Volume")), -1);
    EXPECT_NEAR(parameter(0), 0.5, 1e-6) << "1.0 of 0..2";
    setParameter(0, 0.25); // a gain of 0.5
    EXPECT_NEAR(parameter(0), 0.25, 1e-6);
    // The normalised 0.25 of a range 0..2 is a gain of 0.5, and 0.8 * 0.5 = 0.4. The comparison is
    // loose because the gain has been through a conversion.
    EXPECT_NEAR(block(0.8f, 64)[5], 0.4f, 1e-6f);
    // A change made through the wrapper also comes back to the owner, with the index and the
    // normalised value, not the gain.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().first, 0);
    EXPECT_NEAR(changes.back().second, 0.25f, 1e-6f);
    // Fewer channels than the plug-in has still run through it.
    std::vector<float> mono(64, 1.0f);
    float *one[] = {mono.data()};
    // Only one channel pointer exists, so the wrapper must not reach for a second although the
    // plug-in has two inputs and outputs. The gain of 0.5 still applies.
    call("perform", one, w(1), w(64), nullptr, nullptr);
    EXPECT_NEAR(mono[3], 0.5f, 1e-6f);
    double missing = 3;
    EXPECT_EQ(call("getparameter", w(7), &missing), -1);
    // A refused index returns -1 and also writes 0.0, so the earlier 3 must be gone.
    EXPECT_EQ(missing, 0.0);
}

TEST_F(PluginWrapper, MidiReachesThePluginWithEachStatusLengthAndComesBackInFourBytes) {
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    // Entries going in are 32 bytes and those coming back are 4; every buffer pushed or popped
    // must have its queue's size.
    t_lockfreequeue *in = lockfreequeue_new(16, 32), *out = lockfreequeue_new(16, 4);
    // Pads a short message with zeros to a whole entry of 32 bytes, which is also the most it may
    // be given. The real length is not passed on.
    auto push = [&](std::vector<uint8_t> bytes) {
        uint8_t e[32] = {};
        std::memcpy(e, bytes.data(), bytes.size());
        lockfreequeue_push(in, e);
    };
    // The plug-in echoes only events of the length their status has.
    push({0x90, 0x3C, 0x64});
    // Statuses 0xC0 and 0xD0 have one data byte, so these events are two bytes long and the others
    // three. The wrapper must work that out from the status, as the entry does not say.
    push({0xC5, 0x07});
    push({0xD1, 0x40});
    push({0xB0, 0x07, 0x7F});
    block(0.0f, 64, in, out);
    std::vector<std::vector<uint8_t>> echoed;
    uint8_t e[4];
    while (lockfreequeue_pop(out, e) == LOCKFREEQUEUE_OK) echoed.push_back({e[0], e[1], e[2], e[3]});
    // The order is kept, and the two short messages come back with zeros in the places they do not
    // use.
    EXPECT_EQ(echoed, (std::vector<std::vector<uint8_t>>{
                          {0x90, 0x3C, 0x64, 0}, {0xC5, 0x07, 0, 0}, {0xD1, 0x40, 0, 0}, {0xB0, 0x07, 0x7F, 0}}));
    // Without an output queue the echo is dropped; the block still runs.
    push({0x80, 0x3C, 0x00});
    EXPECT_EQ(block(1.0f, 64, in, nullptr)[0], 1.0f);
    // A full output queue drops what does not fit.
    for (int i = 0; i < 20; ++i) push({0x90, uint8_t(i), 0x10});
    // Twenty events meet queues made for 16 entries. How many get through is left open; the block
    // must run, keep some and drop the rest.
    block(0.0f, 64, in, out);
    int kept = 0;
    while (lockfreequeue_pop(out, e) == LOCKFREEQUEUE_OK) ++kept;
    EXPECT_LT(kept, 20);
    EXPECT_GT(kept, 0);
    lockfreequeue_free(in);
    lockfreequeue_free(out);
}

TEST_F(PluginWrapper, StateRoundTripsThroughTextAndFiles) {
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    setParameter(0, 0.75);
    // A silent block follows the change, so the plug-in has run with 0.75 before its state is
    // saved.
    block(0.0f, 64);
    for (int bank : {1, 0}) {
        t_atom_long length = 0;
        char *text = nullptr;
        // The text is allocated for the caller, who frees it at the end of each round.
        ASSERT_EQ(call("getpresetblobbase64", w(bank), &length, &text), 0);
        ASSERT_NE(text, nullptr);
        // The reported length includes the closing zero.
        EXPECT_EQ(t_atom_long(std::strlen(text)) + 1, length);
        const char *dot = std::strchr(text, '.');
        ASSERT_NE(dot, nullptr) << "the byte count, then a full stop";
        // Moves the parameter away from the saved value; otherwise a restore that did nothing
        // would pass.
        setParameter(0, 0.1);
        block(0.0f, 64);
        EXPECT_EQ(call("setpresetblobbase64", w(bank), text), 0);
        block(0.0f, 64);
        EXPECT_NEAR(parameter(0), 0.75, 1e-6) << bank;
        // A count the text cannot hold is refused before anything is made.
        std::string liar = "99999999999" + std::string(dot);
        // The encoded part is the real one, with only the count in front of it replaced. The count
        // must be checked against the text, not used as a size to allocate.
        EXPECT_EQ(call("setpresetblobbase64", w(bank), const_cast<char *>(liar.c_str())), -1);
        // Freed only now, since dot points into this text and was used to build the false one.
        sysmem_freeptr(text);
    }
    tessel::test::MediaFolder dir("presets");
    // The refused text has changed nothing, so the parameter is still the 0.75 of the last
    // restore, and that is what the file holds.
    EXPECT_EQ(call("savepresetfile", const_cast<char *>("mine.preset"), w(dir.id()), w(1)), 0);
    setParameter(0, 0.2);
    EXPECT_EQ(call("loadpresetfile", const_cast<char *>("mine.preset"), w(dir.id()), w(1)), 0);
    EXPECT_NEAR(parameter(0), 0.75, 1e-6);
    EXPECT_EQ(call("loadpresetfile", const_cast<char *>("absent.preset"), w(dir.id()), w(1)), -1);
    // LV2 has no preset file types; VST has banks and programs.
    t_fourcc types[2] = {};
    t_symbol *extensions[2] = {};
    // Starts at 5, so the 0 expected below must have been written by the call.
    int16_t count = 5;
    call("presetfiletypes", types, extensions, &count);
    EXPECT_EQ(count, 0);
    const tessel::media::t_presettypes *vst = tessel::media::presetTypesOf("VST3");
    ASSERT_NE(vst, nullptr);
    EXPECT_TRUE(vst->banks);
    EXPECT_STREQ(vst->programExtension, "fxp");
    EXPECT_STREQ(vst->bankExtension, "fxb");
}

TEST_F(PluginWrapper, ThePlayHeadReadsTheOwnersTimeRecord) {
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    juce::AudioPluginInstance *p = tessel::media::wrapperInstance(reinterpret_cast<t_jpluginwrapper *>(x));
    ASSERT_NE(p, nullptr);
    answeredTime = nullptr;
    EXPECT_FALSE(p->getPlayHead()->getPosition().hasValue()) << "no record, no position";
    ownerTime = {};
    ownerTime.ppqposition = 9.5;
    ownerTime.numerator = 3;
    ownerTime.denominator = 4;
    // The distance from the bar's start to the position, in quarter notes. The play head must
    // subtract it: the last bar began at 9.5 - 0.5 = 9.0.
    ownerTime.barppq = 0.5;
    ownerTime.tempo = 96;
    // The recording flag is left out on purpose of the check below that it reads as false while
    // playing reads as true.
    ownerTime.flags = JPLUGINWRAPPER_POSITION_VALID | JPLUGINWRAPPER_TIMESIG_VALID | JPLUGINWRAPPER_TEMPO_VALID |
                      JPLUGINWRAPPER_PLAYING;
    answeredTime = &ownerTime;
    const auto position = p->getPlayHead()->getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_EQ(*position->getBpm(), 96.0);
    EXPECT_EQ(position->getTimeSignature()->numerator, 3);
    EXPECT_EQ(*position->getPpqPosition(), 9.5);
    EXPECT_EQ(*position->getPpqPositionOfLastBarStart(), 9.0);
    EXPECT_TRUE(position->getIsPlaying());
    EXPECT_FALSE(position->getIsRecording());
    // The owner answers with a pointer to this record, so clearing the flags is enough for the
    // next question. There is still a position, but one without tempo or place, although the
    // numbers remain in the record.
    ownerTime.flags = 0;
    const auto bare = p->getPlayHead()->getPosition();
    EXPECT_FALSE(bare->getBpm().hasValue());
    EXPECT_FALSE(bare->getPpqPosition().hasValue());
    // The pointer outlives this test, so it is put back to null for the tests that follow.
    answeredTime = nullptr;
}

TEST_F(PluginWrapper, TheWindowRectHasItsDefaultBeforeAnyWindow) {
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    // With a count of 0 and a null pointer the call allocates the atoms itself, and the test frees
    // them.
    object_attr_getvalueof(x, gensym("windowrect"), &argc, &argv);
    ASSERT_EQ(argc, 4);
    EXPECT_EQ(atom_getfloat(argv + 2), 500.0);
    EXPECT_EQ(atom_getfloat(argv + 3), 200.0);
    sysmem_freeptr(argv);
    t_atom four[4];
    for (t_atom &a : four) atom_setfloat(&a, 10);
    EXPECT_EQ(object_attr_setvalueof(x, gensym("windowrect"), 4, four), 0);
    // A rectangle needs all four numbers; two are refused with an error.
    EXPECT_NE(object_attr_setvalueof(x, gensym("windowrect"), 2, four), 0);
    // A marker that is not null and is never followed. It shows that the call writes null itself
    // when there is no window.
    juce::Component *shown = reinterpret_cast<juce::Component *>(1);
    call("getcomponent", &shown);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(call("canclose"), 1);
}

TEST_F(PluginWrapper, TheEditorViewHoldsAGenericEditorInAViewport) {
    // Components reach the toolkit's desktop, which without a display would
    // look for one of its own.
    if (!getenv("DISPLAY")) GTEST_SKIP() << "the editor's components need a display";
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    auto *view = reinterpret_cast<t_object *>(call("geteditor"));
    ASSERT_NE(view, nullptr);
    // The cast from an untyped pointer checks nothing, so the view's method must return exactly a
    // viewport.
    auto *viewport = static_cast<juce::Viewport *>(object_method(view, gensym("patchercomponent")));
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(viewport->getViewedComponent(), nullptr);
    // Only the horizontal bar is switched off, and the vertical one must stay.
    object_attr_setlong(view, gensym("enablehscroll"), 0);
    EXPECT_FALSE(viewport->isHorizontalScrollBarShown());
    EXPECT_TRUE(viewport->isVerticalScrollBarShown());
    // The view is freed by the test, before the fixture frees the wrapper it came from.
    object_free(view);
}

TEST_F(PluginWrapper, TheWindowComesAndGoesWithItsCloseButton) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "the editor window needs a display";
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(call("openeditor", w(0), w(200), w(150)), 0);
    juce::Component *shown = nullptr;
    call("getcomponent", &shown);
    ASSERT_NE(shown, nullptr);
    // The component handed out lies inside the window, so the window is found by going up to the
    // top.
    auto *window = dynamic_cast<juce::DocumentWindow *>(shown->getTopLevelComponent());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getX(), 200);
    // The close button: the wrapper forgets the window, which goes.
    window->closeButtonPressed();
    // Asked again, because the old pointer led to a component that went with its window.
    call("getcomponent", &shown);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(call("openeditor", w(1), w(0), w(0)), 0);
    call("getcomponent", &shown);
    EXPECT_NE(shown, nullptr) << "a new window";
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    object_attr_getvalueof(x, gensym("windowrect"), &argc, &argv);
    // Opened with 1 and a place of 0, 0, the window is expected at a left edge of 100 and not at
    // the 0 passed.
    EXPECT_EQ(atom_getfloat(argv), 100.0);
    sysmem_freeptr(argv);
    object_method(x, gensym("close"));
    call("getcomponent", &shown);
    EXPECT_EQ(shown, nullptr);
}

TEST_F(PluginWrapper, FreeingWaitsForABlockInsideThePlugin) {
    // A block held inside the plug-in (in the play head's question to the
    // owner) while the main thread frees the wrapper: the free returns only
    // after the block has left the plug-in.
    x = make("LV2", "gain_echo.lv2", lv2Folder());
    ASSERT_NE(x, nullptr);
    std::atomic<bool> inside{false};
    // Stays 0 unless the hook has run to its end, so a free that returned early can be told from
    // one that waited.
    std::atomic<int64_t> left{0};
    // Set before the audio thread starts and cleared only after it is joined, as the function
    // object has no lock of its own.
    insideBlock = [&] {
        inside.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left.store(std::chrono::steady_clock::now().time_since_epoch().count());
    };
    std::thread audio([&] {
        std::vector<float> l(64, 0.5f), r(64, 0.5f);
        float *channels[] = {l.data(), r.data()};
        object_method(x, gensym("perform"), channels, w(2), w(64), nullptr, nullptr);
    });
    // Bounds the wait, so a plug-in that never asks for the time fails the test instead of
    // spinning for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!inside.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(inside.load()) << "the plug-in asks for the position while it processes";
    // Called while the block sleeps for its 100 ms. The audio thread has already read x by then,
    // since the hook runs inside its call.
    object_free(x);
    const int64_t freed = std::chrono::steady_clock::now().time_since_epoch().count();
    // Keeps the fixture from freeing the wrapper a second time.
    x = nullptr;
    audio.join();
    insideBlock = nullptr;
    EXPECT_NE(left.load(), 0);
    // Both times come from the steady clock, which never runs backwards, so the two threads'
    // readings can be compared.
    EXPECT_GE(freed, left.load());
}
