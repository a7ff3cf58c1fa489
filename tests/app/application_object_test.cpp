/*
 * Checks the application object's life, its nested run loops, its pump and the ways to quit,
 * within one toolkit start shared by the suite. A quit reaches either the innermost running loop
 * or, with no loop running, the toolkit itself, whose quit is replaced by a counter so that the
 * process survives. Run messages block, so whatever is to end a loop is scheduled before the loop
 * starts. Settings and flags are shared between the tests, and tests that change them put them
 * back.
 */
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>
#include <vector>

#include "app/application_object.h"
#include "app/quit.h"
#include "app/tessel_object.h"
#include "graphics/gui_support.h"
#include "kernel/main_thread_pump.h"
#include "tessel/app/main.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::test::later;
using tessel::test::runFor;
using namespace tessel::app;

namespace {

int toolkitQuits = 0;
void countToolkitQuit() { ++toolkitQuits; }
int fontChoosers = 0;
void countFontChooser() { ++fontChoosers; }

t_object *app() { return applicationObject(); }
// The request travels as a pointer-sized argument of an untyped method call. It matters only when
// no loop is running: 0 then does nothing, while 1 quits the application.
void quitMessage(t_atom_long request) { object_method(app(), gensym("quit"), reinterpret_cast<void *>(request)); }
// Doesn't return until something ends the loop, so a quit has to be scheduled with later()
// beforehand.
void runMessage() { object_method(app(), gensym("run")); }

class ApplicationObject : public ::testing::Test {
protected:
    // Runs once for the suite. The toolkit must be up before the application object is made, and
    // the counter is in place before any test can quit.
    static void SetUpTestSuite() {
        // The program's own toolkit start, held to its end: this suite's
        // hold then never shuts the toolkit down under later suites.
        tessel::test::haveDisplay();
        juce_ = new juce::ScopedJuceInitialiser_GUI;
        setToolkitQuit(countToolkitQuit);
        main_createappobject();
    }
    // Undoes the set-up in reverse order, so the application object is gone before this suite lets
    // go of the toolkit.
    static void TearDownTestSuite() {
        freeApplicationObject();
        setToolkitQuit(nullptr);
        delete juce_;
    }
    void SetUp() override { toolkitQuits = 0; }
    // A quit that went ahead leaves tessel's flag up; the tests after expect
    // a runtime that is not quitting.
    void TearDown() override { object_attr_setchar(&tesselObject()->ob, gensym("quitting"), 0); }
    static juce::ScopedJuceInitialiser_GUI *juce_;
};
juce::ScopedJuceInitialiser_GUI *ApplicationObject::juce_ = nullptr;

TEST_F(ApplicationObject, IsBoundAttachedAndOwnsThePumpAndTheEventWindow) {
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(gensym("tesselapplication")->s_thing, app());
    EXPECT_EQ(object_classname(app()), gensym("tesselapplication"));
    ASSERT_NE(applicationPump(), nullptr);
    EXPECT_TRUE(tessel::kernel::pumpExists());
    EXPECT_TRUE(eventWindowExists());
    EXPECT_DOUBLE_EQ(applicationPump()->spacing(), 2.0); // tessel's eventinterval
    // A second call must leave the bound object in place; a replacement would strand the pump and
    // the event window.
    main_createappobject(); // once only
    EXPECT_EQ(gensym("tesselapplication")->s_thing, app());
}

TEST_F(ApplicationObject, QuitEndsTheInnermostLoopOrTheApplication) {
    quitMessage(0); // no loop, no request: nothing
    EXPECT_EQ(toolkitQuits, 0);
    later([] { quitMessage(0); });
    runMessage();
    EXPECT_EQ(applicationRunDepth(), 0);
    EXPECT_EQ(toolkitQuits, 0);
    quitMessage(1);
    EXPECT_EQ(toolkitQuits, 1);
}

TEST_F(ApplicationObject, TwoNestedLoopsNeedTwoQuits) {
    std::vector<int> depths;
    // The outer loop runs this at depth 1 and the inner loop raises it to 2. The first quit brings
    // it back to 1, which is recorded, and the second quit, scheduled only then, ends the outer
    // loop and leaves 0.
    later([&] {
        later([&] { quitMessage(0); });
        runMessage(); // the inner loop, ended by the first quit
        depths.push_back(applicationRunDepth()); // the outer one still runs
        later([&] { quitMessage(0); });
    });
    runMessage();
    depths.push_back(applicationRunDepth());
    EXPECT_EQ(depths, (std::vector<int>{1, 0}));
    EXPECT_EQ(toolkitQuits, 0);
}

TEST_F(ApplicationObject, QuittingTheApplicationInANestedLoopEndsOnlyThatLoop) {
    later([] { application_tryquit(); });
    runMessage();
    EXPECT_EQ(applicationRunDepth(), 0);
    EXPECT_EQ(toolkitQuits, 0);
    // The attempt has gone ahead although only the loop has ended. The next call, with no loop
    // left, is the one that reaches the toolkit.
    EXPECT_TRUE(quitProceeding());
    application_tryquit(); // no loop now: the application itself
    EXPECT_EQ(toolkitQuits, 1);
}

TEST_F(ApplicationObject, ThePumpFollowsTheEventIntervalOnly) {
    t_object *t = &tesselObject()->ob;
    object_attr_setlong(t, gensym("eventinterval"), 7);
    EXPECT_DOUBLE_EQ(applicationPump()->spacing(), 7.0);
    // Another attribute is changed both ways, so at least one of the two is a real change, and the
    // spacing must stay at 7.
    object_attr_setlong(t, gensym("locked"), 0);
    object_attr_setlong(t, gensym("locked"), 1);
    EXPECT_DOUBLE_EQ(applicationPump()->spacing(), 7.0);
    // The preference of the same meaning goes through the attribute.
    t_atom a;
    atom_setlong(&a, 0);
    object_attr_setvalueof(t, gensym("seteventinterval"), 1, &a);
    // An interval of 0 is raised to 1, so the pump never gets an empty spacing.
    EXPECT_DOUBLE_EQ(applicationPump()->spacing(), 1.0);
    // Puts back the value of 2 that the first test of the suite expects.
    object_attr_setlong(t, gensym("eventinterval"), 2);
    EXPECT_DOUBLE_EQ(applicationPump()->spacing(), 2.0);
}

TEST_F(ApplicationObject, RedrawPassesFollowTheRefreshRatePreference) {
    EXPECT_NEAR(applicationPump()->refresh(), 33.333333, 1e-6); // the preference's default
    // The cases build on one another: 50 is accepted, 0 and -3 are refused and leave the 50
    // standing, and 16.5 is accepted again.
    struct Case {
        double set, spacing;
    } cases[] = {{50.0, 50.0}, {0.0, 50.0}, {-3.0, 50.0}, {16.5, 16.5}};
    t_atom a;
    for (const Case &c : cases) {
        atom_setfloat(&a, c.set);
        preferences_setatoms("refreshrate", 1, &a);
        EXPECT_DOUBLE_EQ(applicationPump()->refresh(), c.spacing) << c.set;
    }
    atom_setfloat(&a, 33.333333);
    preferences_setatoms("refreshrate", 1, &a);
}

TEST_F(ApplicationObject, TheEventWindowOpensTheFontChooserOnItsMessageOnly) {
    setFontChooserOpener(countFontChooser);
    fontChoosers = 0;
    postEventWindowMessage(kOpenFontChooserMessage);
    postEventWindowMessage(1036);
    // Posted messages arrive only while the event loop runs. Both are delivered in this time, and
    // a count of 1 shows that the second was ignored.
    runFor(30);
    EXPECT_EQ(fontChoosers, 1);
    setFontChooserOpener(nullptr);
}

TEST_F(ApplicationObject, QuitMessagesOfTesselQueueOrRunTheAttempt) {
    t_object *t = &tesselObject()->ob;
    typedmess(t, gensym("quit"), 0, nullptr);
    EXPECT_EQ(toolkitQuits, 0); // queued, even on the main thread
    sched_queue_service();
    EXPECT_EQ(toolkitQuits, 1);
    typedmess(t, gensym("quitnow"), 0, nullptr);
    EXPECT_EQ(toolkitQuits, 2);
    EXPECT_EQ(object_attr_getlong(t, gensym("quitting")), 1);
    object_attr_setchar(t, gensym("quitting"), 0);
    // From another thread "quitnow" moves to the main thread.
    std::thread([t] { typedmess(t, gensym("quitnow"), 0, nullptr); }).join();
    // Joining the thread proves that the message was sent, not that it ran. The count stays at 2
    // until the main thread services its queue.
    EXPECT_EQ(toolkitQuits, 2);
    sched_queue_service();
    EXPECT_EQ(toolkitQuits, 3);
    object_attr_setchar(t, gensym("quitting"), 0);
}

// A window class whose "closeall" answers as told.
t_atom_long closeAnswer = 0;
int closeCalls = 0;
// The answer decides the quit: nonzero means that closing was cancelled, 0 lets it go on. The call
// count shows that the windows really were asked.
t_atom_long closeAll() {
    ++closeCalls;
    return closeAnswer;
}

TEST_F(ApplicationObject, ACancelledWindowCloseAbandonsTheQuit) {
    // The program's window class stands aside for one that answers as told.
    t_hashtab *nobox = class_namespace_findorcreate(gensym("nobox"));
    t_object *programWindows = nullptr;
    int32_t programFlags = 0;
    // Keeps the program's class together with its flags, so the same entry can be stored again
    // afterwards.
    hashtab_lookupflags(nobox, gensym("jwind"), &programWindows, &programFlags);
    hashtab_chuckkey(nobox, gensym("jwind"));
    static t_class *windows = [] {
        t_class *k = class_new("jwind", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(closeAll), "closeall", ATOMTYPE_CANT, 0);
        return k;
    }();
    ASSERT_NE(windows, nullptr);
    hashtab_storeflags(nobox, gensym("jwind"), reinterpret_cast<t_object *>(windows), COLLFLAG_REF);
    struct PutBack {
        t_hashtab *nobox;
        t_object *program;
        int32_t flags;
        ~PutBack() {
            hashtab_chuckkey(nobox, gensym("jwind"));
            if (program) hashtab_storeflags(nobox, gensym("jwind"), program, flags);
        }
    } putBack{nobox, programWindows, programFlags};
    t_object *t = &tesselObject()->ob;
    closeAnswer = 1;
    closeCalls = 0;
    application_tryquit();
    EXPECT_EQ(closeCalls, 1);
    EXPECT_EQ(toolkitQuits, 0);
    // A cancelled close must also take the quitting flag down again, or the program would run on
    // in a half-quit state.
    EXPECT_EQ(object_attr_getlong(t, gensym("quitting")), 0);
    closeAnswer = 0;
    application_tryquit();
    EXPECT_EQ(closeCalls, 2);
    EXPECT_EQ(toolkitQuits, 1);
    object_attr_setchar(t, gensym("quitting"), 0);
}

TEST_F(ApplicationObject, TheScreenScaleIsPositive) { EXPECT_GT(main_get_screenscale(), 0.0f); }

} // namespace
