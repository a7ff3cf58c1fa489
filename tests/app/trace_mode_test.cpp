/*
 * Checks how trace mode ends: at once when nothing is stopped, or in two steps when the tracer
 * sits in a nested loop, where trace_end first sends "quit" and traceFinishEnd completes the work
 * after the stopped message has unwound. The tests set the shared traceState by hand in place of a
 * running tracer, and watch the overdrive lock count, the menu tick and the watchpoint hook.
 * Further tests cover published debug values and quitting while tracing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/quit.h"
#include "app/state_messages.h"
#include "support/console_capture.h"
#include "app/tessel_object.h"
#include "app/trace_mode.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "app/tessel_support.h"

namespace {

using tessel::app::traceState;

using tessel::test::tesselOb;
t_atom_long overdrive() { return object_attr_getlong(tesselOb(), gensym("overdrive")); }
void lock(const char *selector) { object_method(tesselOb(), gensym(selector), reinterpret_cast<void *>(0)); }

// Starts at -1, so a call that writes no state cannot pass for a command that is off.
long tickOf(const char *command) {
    long state = -1;
    jmenu_command_getstate(gensym(command), &state);
    return state;
}

int watchpointEnds = 0;

// Stands in for `tesselapplication` while the tracer is stopped in its
// nested loop: it records each "quit".
struct LoopStandIn {
    // The object header comes first, so the address of ob is also the address of the whole struct
    // and can be bound to a name as a t_object.
    t_object ob;
};
int quits = 0;
t_max_err standInQuit(LoopStandIn *, t_atom_long) {
    ++quits;
    return 0;
}
// The class is built on first use and kept, so repeated calls do not register it again.
t_class *standInClass() {
    static t_class *c = [] {
        t_class *k = class_new("trace_loop_standin", reinterpret_cast<method>(+[]() -> void * {
                                   return nullptr;
                               }),
                               nullptr, int32_t(sizeof(LoopStandIn)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(standInQuit), "quit", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class TraceMode : public ::testing::Test {
protected:
    void SetUp() override {
        // Commands outlive a test, so this one is made just when the name is still free.
        if (!jcommand_lookup(gensym("traceenable")))
            jcommand_new(gensym("traceenable"), gensym("Enable Tracing"), nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        tessel::app::setWatchpointTraceEnd([] { ++watchpointEnds; });
        watchpointEnds = 0;
        quits = 0;
        object_attr_setlong(tesselOb(), gensym("overdrive"), 0);
    }
    // Trace state, hook and locks are shared by the whole process and are cleared even after a
    // failed test. The locks are released first, and then overdrive is set to 0.
    void TearDown() override {
        traceState() = {};
        tessel::app::setWatchpointTraceEnd(nullptr);
        while (tessel::app::overdriveLockCount() > 0) lock("unlockoverdrive");
        object_attr_setlong(tesselOb(), gensym("overdrive"), 0);
    }
    // Trace mode as the tracer starts it: on, with overdrive locked on.
    void startTracing() {
        jmenu_command_setstate(gensym("traceenable"), 1);
        object_method(tesselOb(), gensym("lockoverdrive"), reinterpret_cast<void *>(1));
        traceState().on = 1;
        traceState().stepRequest = 1;
    }
};

TEST_F(TraceMode, EndingWhileNotStoppedEndsAtOnceAndRestoresOverdrive) {
    startTracing();
    ASSERT_EQ(overdrive(), 1);
    trace_end();
    EXPECT_EQ(traceState().on, 0);
    EXPECT_EQ(traceState().stepRequest, 0);
    EXPECT_EQ(tickOf("traceenable"), 0);
    EXPECT_EQ(watchpointEnds, 1);
    EXPECT_EQ(tessel::app::overdriveLockCount(), 0);
    EXPECT_EQ(overdrive(), 0);
}

// The count goes from 1 to 2 when tracing starts and back to 1 at the end: ending gives up its own
// lock, and the one that is left keeps overdrive on.
TEST_F(TraceMode, WithAnotherLockHeldOverdriveStaysOnAndOneLockRemains) {
    lock("lockoverdrive");
    startTracing();
    trace_end();
    EXPECT_EQ(overdrive(), 1);
    EXPECT_EQ(tessel::app::overdriveLockCount(), 1);
}

TEST_F(TraceMode, EndingWhileStoppedInANestedLoopWaitsForTheMessageToUnwind) {
    t_object *realApp = static_cast<t_object *>(gensym("tesselapplication")->s_thing);
    auto *standIn = static_cast<LoopStandIn *>(object_alloc(standInClass()));
    gensym("tesselapplication")->s_thing = &standIn->ob;
    startTracing();
    traceState().paused = 1;
    traceState().nested = 1;
    EXPECT_EQ(trace_isheld(), 1);
    trace_end();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(traceState().paused, 0);
    EXPECT_EQ(traceState().endPending, 1);
    EXPECT_EQ(traceState().on, 1); // still on until the message has finished
    EXPECT_EQ(overdrive(), 1);
    // The stopped message unwinds: the tracer completes the end.
    traceState().nested = 0;
    tessel::app::traceFinishEnd();
    EXPECT_EQ(traceState().on, 0);
    EXPECT_EQ(traceState().endPending, 0);
    EXPECT_EQ(overdrive(), 0);
    EXPECT_EQ(tickOf("traceenable"), 0);
    gensym("tesselapplication")->s_thing = realApp;
    object_free(standIn);
}

// With trace mode off, trace_end must release nothing: the lock held here belongs to someone else
// and would be lost.
TEST_F(TraceMode, EndingWhileOffChangesNothing) {
    lock("lockoverdrive");
    trace_end();
    EXPECT_EQ(watchpointEnds, 0);
    EXPECT_EQ(tessel::app::overdriveLockCount(), 1);
}

// The hook turns tracing on again while trace_end is still running. The lock taken at the start is
// then needed by the new tracing, so the count stays at 1.
TEST_F(TraceMode, ATracingTurnedBackOnWhileLeavingKeepsItsLock) {
    startTracing();
    tessel::app::setWatchpointTraceEnd([] { traceState().on = 1; });
    trace_end();
    EXPECT_EQ(tessel::app::overdriveLockCount(), 1);
}

// With debugging off, a set reports no error but publishes nothing. With it on, the second set
// replaces the first, so the attribute ends with the two atoms 4 and "boxes".
TEST(DebugValues, PublishingNeedsDebuggingOnAndKeepsOneAttributePerName) {
    tesseldebug_initclass();
    EXPECT_EQ(tesseldebug_set("boxcount", "l", 3), KERNEL_ERR_NONE);
    auto *debug = static_cast<t_object *>(gensym("tesseldebug")->s_thing);
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(object_attr_get(debug, gensym("boxcount")), nullptr);
    object_attr_setchar(debug, gensym("enabledebug"), 1);
    EXPECT_EQ(tesseldebug_set("boxcount", "l", 3), KERNEL_ERR_NONE);
    EXPECT_EQ(tesseldebug_set("boxcount", "ls", 4, gensym("boxes")), KERNEL_ERR_NONE);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(debug, gensym("boxcount"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 4);
    EXPECT_EQ(atom_getsym(av + 1), gensym("boxes"));
    // The pointer went in as null and the call allocated the atoms, so the caller frees them.
    sysmem_freeptr(av);
    object_attr_setchar(debug, gensym("enabledebug"), 0);
}

} // namespace

namespace {

// This is a plain test without the fixture's TearDown, so it clears the trace state itself, right
// after the attempt to quit.
TEST(TraceModeQuit, AQuitWhileTracingIsRefusedAndLeavesQuittingAlone) {
    traceState().on = 1;
    tessel::test::ConsoleCapture console;
    application_tryquit();
    traceState() = {};
    EXPECT_TRUE(console.mentions("Quitting is not possible now"));
    EXPECT_EQ(object_attr_getlong(tesselOb(), gensym("quitting")), 0);
}

} // namespace
