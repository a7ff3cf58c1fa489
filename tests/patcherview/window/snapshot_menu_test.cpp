// The Edit menu's snapshot commands in a patcher window read from the
// shipped interface file: Take Snapshot keeps the values of the patcher's
// parameters, Restore Snapshot gives them back, and undo takes the snapshot
// away again; both are greyed in a patcher without parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/dial_support.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/patcherview_support.h"
#include "patcherview/window/menu_items.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

std::string patcherWith(const std::string &boxes) {
    return "{\"patcher\": {\"fileversion\": 1, \"rect\": [60.0, 60.0, 420.0, 280.0], \"toolbarid\": \"patchereditor\", "
           "\"boxes\": [" + boxes + "], \"lines\": []}}";
}

// Snapshot files go to the Snapshots folder of a home of the test's own.
class SnapshotMenu : public tessel::test::WindowTest {
protected:
    tessel::test::TempFolder home_{"tessel-snapshot-menu"};
    tessel::test::ScopedEnv homeEnv_{"HOME", home_.path().string()};
    tessel::test::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", (home_.path() / "Documents").string()};
    void SetUp() override {
        tessel::test::WindowTest::SetUp();
        tessel::test::registerDialClass();
    }
    t_object *open(const std::string &json) {
        t_object *p = make(json);
        if (!p) return nullptr;
        // As a loaded file is: its parameters register in the load pass.
        jpatcher_loadbang(p);
        object_method(p, gensym("vis"));
        tessel::test::runFor(60);
        view_ = tessel::test::firstView(p);
        return p;
    }
    bool enabled(const char *command) { return tessel::test::menuItemEnabled("editmenu", command, view_); }
    void choose(const char *command) { tessel::test::chooseMenuItem("editmenu", command, view_); }
    t_object *view_ = nullptr;
};

} // namespace

TEST_F(SnapshotMenu, TakeAndRestoreFromTheEditMenuAreUndoableSteps) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *plain = open(patcherWith(""));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(enabled("takesnapshot")) << "no parameters, nothing to keep";
    EXPECT_FALSE(enabled("restoresnapshot"));

    t_object *p = open(patcherWith(tessel::test::dialBox("obj-1", "\"parameter_enable\": 1")));
    ASSERT_NE(p, nullptr);
    tessel::test::runFor(40);
    t_object *dial = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(dial, nullptr);
    auto turn = [&](double v) {
        tessel::test::turnDial(dial, v);
        tessel::test::runFor(20);
    };
    turn(0.3);
    ASSERT_TRUE(enabled("takesnapshot"));
    choose("takesnapshot");
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots"))), 1);
    turn(0.9);
    ASSERT_TRUE(enabled("restoresnapshot"));
    choose("restoresnapshot");
    tessel::test::runFor(20);
    EXPECT_NEAR(tessel::test::dialValue(dial), 0.3, 1e-6) << "values are kept at single precision";
    t_object *controller = jpatcher_get_controller(p);
    object_method(controller, gensym("undo"));
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots"))), 0)
        << "undo takes the snapshot away";
}
