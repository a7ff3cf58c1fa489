// A patcher's own snapshots, of the values of its parameters: taken, the
// dial turned, restored; kept in the patcher when it is saved and restored
// by the load pass of the patcher read back; and a snapshot the snapshot
// window takes is undone as a step of the patcher's history.
#include <gtest/gtest.h>

#include <string>

#include "parameter_support.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Snapshot files go to the Snapshots folder of a home of the test's own.
class PatcherSnapshots : public ParameterTest {
protected:
    TempFolder home_{"tessel-patcher-snapshots"};
    ScopedEnv homeEnv_{"HOME", home_.path().string()};
    ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", (home_.path() / "Documents").string()};
    static t_atom_long count(t_object *p) {
        return reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots")));
    }
    static void message(t_object *p, const char *selector, t_atom_long index = -1) {
        t_atom a;
        atom_setlong(&a, index);
        object_method_typed(p, gensym(selector), index >= 0 ? 1 : 0, index >= 0 ? &a : nullptr, nullptr);
    }
};

} // namespace

TEST_F(PatcherSnapshots, ASnapshotOfTheParametersIsRestoredAndOutlivesASaveAndAReload) {
    // No speed limit: a limited change reaches the hub on a scheduler clock,
    // which the queue drained here does not wait for.
    t_object *dial = dialWith("\"parameter_longname\": \"gain\", \"parameter_speedlim\": 0.0");
    ASSERT_NE(dial, nullptr);
    t_object *p = jbox_get_patcher(dial);
    turnDial(dial, 0.25);
    settle();
    message(p, "snapshot");
    ASSERT_EQ(count(p), 1) << "a patcher with a parameter takes a snapshot";
    turnDial(dial, 0.75);
    settle();
    EXPECT_EQ(object_attr_getlong(p, gensym("snapshotvalid")), 0) << "the dial turned by hand";
    message(p, "restore", 0);
    settle();
    EXPECT_DOUBLE_EQ(dialValue(dial), 0.25);

    turnDial(dial, 0.5);
    settle();
    t_object *again = savedAndReloaded(p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(count(again), 1) << "the snapshot was saved with the patcher";
    jpatcher_loadbang(again);
    settle();
    EXPECT_DOUBLE_EQ(dialValue(box(again, "obj-1")), 0.25) << "the load pass restored the current snapshot";
}

TEST_F(PatcherSnapshots, TheSnapshotWindowsSnapshotIsUndone) {
    t_object *dial = dialWith("\"parameter_longname\": \"gain\"");
    ASSERT_NE(dial, nullptr);
    t_object *p = jbox_get_patcher(dial);
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 772, 0, p);
    message(p, "snapshot");
    eventcontext_end();
    ASSERT_EQ(count(p), 1);
    t_object *controller = jpatcher_get_controller(p);
    EXPECT_EQ(static_cast<t_symbol *>(object_method(controller, gensym("topundocategory"))), gensym("snapshotlist"));
    object_method(controller, gensym("undo"));
    EXPECT_EQ(count(p), 0);
    object_method(controller, gensym("redo"));
    EXPECT_EQ(count(p), 1);
}
