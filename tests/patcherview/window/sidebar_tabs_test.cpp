// A patcher window read from the shipped interface file: its sidebar's row
// of tab buttons, clicked, shows each tab's view (the reference bar's made
// by its class name) and turns that button on;
// Edit > Remove All Watchpoints takes every cord's watchpoint away in one
// step that Undo takes back.
#include <gtest/gtest.h>

#include <string>

#include "editing/patcher_controller.h"
#include "support/snapshot.h"
#include "patcherview/drawer_tab_row.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/patcherview_support.h"
#include "patcherview/window/menu_items.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcherview/patcherview.h"

namespace {

using tessel::patcherview::DrawerTabRow;

// Searches depth first, testing a component before its children, so the first row in child order
// wins. It returns null once the whole subtree holds none, which lets a caller start from a window
// without knowing where the drawer sits in it.
DrawerTabRow *findTabRow(juce::Component &c) {
    if (auto *row = dynamic_cast<DrawerTabRow *>(&c)) return row;
    for (juce::Component *child : c.getChildren())
        if (auto *found = findTabRow(*child)) return found;
    return nullptr;
}

// Looks at the row's direct children only and compares the component name, not the text drawn on
// the button. An unknown name gives null, so a caller has to check the result before dereferencing
// it.
juce::Button *tabButton(DrawerTabRow &row, const char *name) {
    for (juce::Component *child : row.getChildren())
        if (auto *b = dynamic_cast<juce::Button *>(child); b && b->getName() == name) return b;
    return nullptr;
}

class SidebarTabs : public tessel::test::WindowTest {
protected:
    // Opens the patcher in a window of its own.
    bool show(const std::string &json) {
        // Must succeed before choose, enabledIn or controller is used, since they all work through
        // view_.
        patcher_ = make(json);
        if (!patcher_) return false;
        object_method(patcher_, gensym("vis"));
        // The message loop runs first so that the window is up by the time its view is asked for.
        tessel::test::runFor(60);
        view_ = tessel::test::firstView(patcher_);
        return view_ != nullptr;
    }
    // Chooses the command from the menu, which it must find enabled.
    void choose(const char *menu, const char *command) { tessel::test::chooseMenuItem(menu, command, view_); }
    bool enabledIn(const char *menu, const char *command) { return tessel::test::menuItemEnabled(menu, command, view_); }
    // Read from the view anew on each call, so no test holds on to a controller across a tab
    // change.
    t_object *controller() { return static_cast<t_object *>(object_attr_getobj(view_, gensym("drawercontroller"))); }
    // Walks the patcher's list of cords and returns the first that leaves the box with this id, or
    // null. It names a cord unambiguously only while each box has at most one outgoing cord, as in
    // the chain a to b to c, where "a" means the cord a-b and "b" the cord b-c.
    t_object *cordFrom(const char *id) {
        for (t_object *l = jpatcher_get_firstline(patcher_); l; l = jpatchline_get_nextline(l))
            if (jpatchline_get_box1(l) == jpatcher_getboxbyid(patcher_, gensym(id))) return l;
        return nullptr;
    }
    // The button's centre is turned into a screen point because clickAt gets the top-level
    // component, not the button. Running the loop and settling the animations afterwards means
    // that the expectations after a click read the finished state, not a drawer still changing.
    void click(juce::Button &b) {
        const juce::Point<int> at = b.localPointToGlobal(b.getLocalBounds().getCentre());
        tessel::test::clickAt(*b.getTopLevelComponent(), at, tessel::test::kLeft);
        tessel::test::runFor(60);
        tessel::test::settleAnimations();
    }
    t_object *patcher_ = nullptr;
    t_object *view_ = nullptr;
};

} // namespace

TEST_F(SidebarTabs, AClickOnATabButtonShowsThatTabsViewAndTurnsItsButtonOn) {
    ASSERT_TRUE(show(tessel::test::patcherJson({tessel::test::newobjBoxJson("a", "t b", 20, 20, 1, 1)}, {})));
    // The menu command opens the drawer on the Snapshots tab, giving the clicks below a known
    // starting tab. The row's position is dependable only after the animations have settled.
    choose("windowmenu", "showsnapshots");
    tessel::test::runFor(60);
    tessel::test::settleAnimations();
    juce::Component *window = tessel::test::canvasOf(patcher_)->getTopLevelComponent();
    ASSERT_NE(window, nullptr);
    DrawerTabRow *row = findTabRow(*window);
    ASSERT_NE(row, nullptr) << "the drawer has its row of tabs";
    ASSERT_TRUE(row->isShowing());
    // Asserting each name here is what allows the later lines to dereference tabButton's result
    // directly.
    for (const char *tab : {"Explorer", "Inspector", "Reference", "Tessel", "Lessons", "Snapshots"})
        ASSERT_NE(tabButton(*row, tab), nullptr) << tab;
    EXPECT_TRUE(tabButton(*row, "Snapshots")->getToggleState()) << "the tab shown is on";
    // Kept only to be compared with the next tab's view; it is not dereferenced after the switch.
    t_object *snapshots = static_cast<t_object *>(object_attr_getobj(controller(), gensym("activeview")));
    ASSERT_NE(snapshots, nullptr);

    click(*tabButton(*row, "Tessel"));
    EXPECT_EQ(object_attr_getsym(controller(), gensym("activeviewname")), gensym("Tessel"));
    auto *console = static_cast<t_object *>(object_attr_getobj(controller(), gensym("activeview")));
    ASSERT_NE(console, nullptr) << "the console's sidebar view shows";
    // The active name could change while the old view stayed in place, so the view objects
    // themselves are compared too.
    EXPECT_NE(console, snapshots);
    EXPECT_TRUE(tabButton(*row, "Tessel")->getToggleState());
    EXPECT_FALSE(tabButton(*row, "Snapshots")->getToggleState());

    click(*tabButton(*row, "Reference"));
    EXPECT_EQ(object_attr_getsym(controller(), gensym("activeviewname")), gensym("Reference"));
    auto *reference = static_cast<t_object *>(object_attr_getobj(controller(), gensym("activeview")));
    ASSERT_NE(reference, nullptr) << "the reference bar's view shows";
    // The view's owner is the object that was made for the tab, and its class name shows which
    // kind was created.
    auto *bar = static_cast<t_object *>(object_attr_getobj(reference, gensym("owner")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(object_classname(bar), gensym("refbarwindow")) << "made by its class name";
    EXPECT_TRUE(tabButton(*row, "Reference")->getToggleState());

    click(*tabButton(*row, "Snapshots"));
    EXPECT_EQ(object_attr_getsym(controller(), gensym("activeviewname")), gensym("Snapshots"));
    // Going back is checked by the title of the patcher that the view shows, not by pointer, so
    // the test accepts either a reused view or a new one.
    auto *again = static_cast<t_object *>(object_attr_getobj(controller(), gensym("activeview")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(object_attr_getsym(patcherview_get_patcher(again), gensym("title")), gensym("patcher snapshots"));
    EXPECT_TRUE(tabButton(*row, "Snapshots")->getToggleState());
    tessel::test::saveSnapshot(*window, "sidebar_tabs");
}

TEST_F(SidebarTabs, RemoveAllWatchpointsTakesEveryOneAwayInOneUndoableStep) {
    using tessel::test::newobjBoxJson;
    // The two cords carry different ids and flags, 4 and 1 against 7 and 3, so values restored to
    // the wrong cord would be noticed.
    ASSERT_TRUE(show(tessel::test::patcherJson(
        {newobjBoxJson("a", "t b", 20, 20, 1, 1), newobjBoxJson("b", "t b", 20, 80, 1, 1),
         newobjBoxJson("c", "t b", 20, 140, 1, 1)},
        {R"({"source": ["a", 0], "destination": ["b", 0], "watchpoint_id": 4, "watchpoint_flags": 1})",
         R"({"source": ["b", 0], "destination": ["c", 0], "watchpoint_id": 7, "watchpoint_flags": 3})"})));
    ASSERT_NE(jpatchline_get_wiretap(cordFrom("a")), nullptr);
    ASSERT_NE(jpatchline_get_wiretap(cordFrom("b")), nullptr);

    choose("editmenu", "removeallwiretaps");
    // Each cord is looked up again after the command and after the undo, so no cord pointer has to
    // outlive an edit.
    EXPECT_EQ(jpatchline_get_wiretap(cordFrom("a")), nullptr);
    EXPECT_EQ(jpatchline_get_wiretap(cordFrom("b")), nullptr);
    EXPECT_FALSE(enabledIn("editmenu", "removeallwiretaps")) << "greyed with no watchpoint left";

    t_object *edits = jpatcher_get_controller(patcher_);
    ASSERT_NE(edits, nullptr);
    // Called exactly once: if the removal had been recorded as one step per cord, one of the two
    // watchpoints would still be null below.
    jpatchercontroller_undo(edits);
    ASSERT_NE(jpatchline_get_wiretap(cordFrom("a")), nullptr) << "one Undo brings both back";
    ASSERT_NE(jpatchline_get_wiretap(cordFrom("b")), nullptr);
    // The id is read from the first cord and the flags from the second, so 4 and 3 show that undo
    // restores the saved attributes and not just a fresh watchpoint.
    EXPECT_EQ(object_attr_getlong(jpatchline_get_wiretap(cordFrom("a")), gensym("id")), 4);
    EXPECT_EQ(object_attr_getlong(jpatchline_get_wiretap(cordFrom("b")), gensym("flags")), 3);
    EXPECT_TRUE(enabledIn("editmenu", "removeallwiretaps"));
}
