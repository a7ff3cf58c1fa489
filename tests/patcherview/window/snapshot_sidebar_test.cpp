// The snapshot sidebar in a patcher window read from the shipped interface
// file: Window > Snapshots opens it in the window's sidebar on the
// patcher's snapshots; a click on its "New..." row takes a snapshot (one
// undoable step of the patcher), which the list shows, a click on the
// row's state icon restores it, a row dragged by its name moves, the list
// follows the selection, and a double click renames a row with the typed
// name (Escape keeps the name).
#include <gtest/gtest.h>

#include <string>

#include "editing/patcher_controller.h"
#include "patcherview/patcher_component.h"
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
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "uikit/snapshot_list_box.h"

namespace {

tessel::uikit::SnapshotListBox *findList(juce::Component &c) {
    if (auto *list = dynamic_cast<tessel::uikit::SnapshotListBox *>(&c)) return list;
    for (juce::Component *child : c.getChildren())
        if (auto *found = findList(*child)) return found;
    return nullptr;
}

class SnapshotSidebar : public tessel::test::WindowTest {
protected:
    tessel::test::TempFolder home_{"tessel-snapshot-sidebar"};
    tessel::test::ScopedEnv homeEnv_{"HOME", home_.path().string()};
    tessel::test::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", (home_.path() / "Documents").string()};
    void SetUp() override {
        tessel::test::WindowTest::SetUp();
        tessel::test::registerDialClass();
    }
    void choose(const char *command) { tessel::test::chooseMenuItem("windowmenu", command, view_); }
    // A click on the list's row (the section header is flat row 0) at x.
    void clickRow(tessel::uikit::SnapshotListBox &list, int row, int x) {
        const juce::Rectangle<int> r = list.getRowPosition(row + 1, true);
        const juce::Point<int> at = list.localPointToGlobal(juce::Point<int>(x, r.getCentreY()));
        tessel::test::clickAt(*list.getTopLevelComponent(), at, tessel::test::kLeft);
        tessel::test::runFor(40);
    }
    // A patcher window with the dial at 0.3 and its snapshot sidebar shown;
    // the sidebar's list, or null.
    tessel::uikit::SnapshotListBox *openSidebar() {
        patcher_ = make("{\"patcher\": {\"fileversion\": 1, \"rect\": [60.0, 60.0, 420.0, 280.0], "
                        "\"boxes\": [" + tessel::test::dialBox("obj-1", "\"parameter_enable\": 1") + "], \"lines\": []}}");
        if (!patcher_) return nullptr;
        jpatcher_loadbang(patcher_);
        object_method(patcher_, gensym("vis"));
        tessel::test::runFor(60);
        view_ = tessel::test::firstView(patcher_);
        dial_ = jpatcher_getboxbyid(patcher_, gensym("obj-1"));
        if (!view_ || !dial_) return nullptr;
        tessel::test::turnDial(dial_, 0.3);
        tessel::test::runFor(20);
        choose("showsnapshots");
        tessel::test::runFor(60);
        // The drawer slides in: its rows are where a click lands only then.
        tessel::test::settleAnimations();
        juce::Component *window = tessel::test::canvasOf(patcher_)->getTopLevelComponent();
        return window ? findList(*window) : nullptr;
    }
    std::string name(t_atom_long i) {
        auto *s = static_cast<t_symbol *>(object_method(patcher_, gensym("getsnapshotname"), reinterpret_cast<void *>(i)));
        return s ? s->s_name : "";
    }
    t_object *view_ = nullptr;
    t_object *patcher_ = nullptr;
    t_object *dial_ = nullptr;
};

} // namespace

TEST_F(SnapshotSidebar, WindowSnapshotsShowsThePatchersSnapshotsToTakeAndRestoreByClicks) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    tessel::uikit::SnapshotListBox *list = openSidebar();
    ASSERT_NE(list, nullptr) << "the list stands in the window";
    t_object *p = patcher_;
    t_object *dial = dial_;
    auto turn = [&](double v) {
        tessel::test::turnDial(dial, v);
        tessel::test::runFor(20);
    };
    auto *controller = static_cast<t_object *>(object_attr_getobj(view_, gensym("drawercontroller")));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(object_attr_getsym(controller, gensym("activeviewname")), gensym("Snapshots"));
    auto *shown = static_cast<t_object *>(object_attr_getobj(controller, gensym("activeview")));
    ASSERT_NE(shown, nullptr) << "the sidebar shows the snapshots' view";
    EXPECT_EQ(object_attr_getsym(patcherview_get_patcher(shown), gensym("title")), gensym("patcher snapshots"));
    EXPECT_EQ(list->getNumRows(), 2) << "the header and \"New...\"";

    clickRow(*list, 0, 80);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots"))), 1) << "New... takes one";
    EXPECT_EQ(list->getNumRows(), 3) << "the list shows it";
    t_object *edits = jpatcher_get_controller(p);
    EXPECT_TRUE(object_method(edits, gensym("canundo"))) << "an undoable step of the patcher";

    turn(0.9);
    clickRow(*list, 0, 10);
    EXPECT_NEAR(tessel::test::dialValue(dial), 0.3, 1e-6) << "the state icon restores";

    // A second snapshot, then the first dragged by its name below it.
    clickRow(*list, 1, 80);
    ASSERT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getnumsnapshots"))), 2);
    const std::string first = name(0), second = name(1);
    auto rowPoint = [&](int row) {
        const juce::Rectangle<int> r = list->getRowPosition(row + 1, true);
        return list->localPointToGlobal(juce::Point<int>(80, r.getCentreY()));
    };
    tessel::test::dragAt(*list->getTopLevelComponent(), rowPoint(0), rowPoint(2), tessel::test::kLeft, 8);
    tessel::test::runFor(40);
    EXPECT_EQ(name(0), second) << "released over the row after the last, the first goes last";
    EXPECT_EQ(name(1), first);

    // The sidebar follows the selection: one box that keeps no snapshots
    // empties the list; nothing selected shows the patcher's again.
    t_atom box;
    atom_setobj(&box, jpatcher_getboxbyid(p, gensym("obj-1")));
    object_attr_setvalueof(view_, gensym("selectedboxes"), 1, &box);
    tessel::test::runFor(40);
    EXPECT_EQ(list->getNumRows(), 1) << "only the header";
    object_attr_setvalueof(view_, gensym("selectedboxes"), 0, nullptr);
    tessel::test::runFor(40);
    EXPECT_EQ(list->getNumRows(), 4);
}

TEST_F(SnapshotSidebar, ADoubleClickRenamesWithTheTypedNameAndEscapeKeepsTheOldOne) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    tessel::uikit::SnapshotListBox *list = openSidebar();
    ASSERT_NE(list, nullptr);
    clickRow(*list, 0, 80);
    ASSERT_EQ(reinterpret_cast<t_atom_long>(object_method(patcher_, gensym("getnumsnapshots"))), 1);
    const std::string before = name(0);
    juce::Component &window = *list->getTopLevelComponent();
    auto rename = [&](const std::string &typed, const juce::KeyPress &end) {
        const juce::Rectangle<int> r = list->getRowPosition(1, true);
        tessel::test::doubleClickAt(window, list->localPointToGlobal(juce::Point<int>(80, r.getCentreY())));
        tessel::test::runFor(60);
        auto *editor = dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
        EXPECT_NE(editor, nullptr) << "the name's editor opens";
        if (editor) editor->selectAll();
        tessel::test::typeText(window, typed);
        tessel::test::pressKey(window, end);
        tessel::test::runFor(60);
    };
    rename("Verse", juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(name(0), "Verse");
    rename("kept", juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(name(0), "Verse") << "Escape leaves the name";
    t_object *edits = jpatcher_get_controller(patcher_);
    ASSERT_TRUE(object_method(edits, gensym("canundo")));
    EXPECT_EQ(static_cast<t_symbol *>(object_method(edits, gensym("topundocategory"))), gensym("snapshotlist"));
    jpatchercontroller_undo(edits);
    EXPECT_EQ(name(0), "Verse") << "Escape's unchanged name is a step of its own";
    jpatchercontroller_undo(edits);
    EXPECT_EQ(name(0), before) << "the rename is one undoable step";
}
