// Patcher tabs: subpatchers that want a tab join their parent's tab bar in
// the order their boxes stand, follow a moved box, and take the root tab
// with them when the last one leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher/tabs.h"
#include "patcher_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;
using tessel::patcher::asTab;
using tessel::patcher::tabName;

namespace {

// Drives a parent's tab bar through the "showontab" attribute of two subpatchers and compares the
// names on it, in order, with what is expected. SetUp places box a at x 0 and box b at x 100 and
// ties one subpatcher to each by writing its record. That link has to exist before a tab is shown,
// since it leads to the parent's bar and gives the tab its place. Tests about notices make a view,
// clear the log, act, and then search the log.
class PatcherTabs : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        parent_ = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 100, 0)}, {}));
        asPatcher(parent_)->name = gensym("main");
        for (const char *id : {"a", "b"}) {
            t_object *sub = makeEmpty();
            // The subpatcher is made on its own, so nothing but this assignment connects it with
            // the box and, through the box, with parent_.
            asPatcher(sub)->box = jpatcher_getboxbyid(parent_, gensym(id));
            asPatcher(sub)->name = gensym((std::string("sub-") + id).c_str());
            subs_.push_back(sub);
        }
    }
    void TearDown() override {
        // All tabs leave the bar while every subpatcher still has its box. Only then are the links
        // cut, so that no record points to a box when the base class cleans up. Merging the two
        // loops would lose that order.
        for (t_object *sub : subs_) object_attr_setlong(sub, gensym("showontab"), 0);
        for (t_object *sub : subs_) asPatcher(sub)->box = nullptr;
        PatcherTest::TearDown();
    }
    // The names on the parent's tab bar, in order.
    std::vector<std::string> bar() {
        std::vector<std::string> names;
        t_linklist *tabs = asPatcher(parent_)->tabs;
        // A parent without tabs has no list at all, which reads as an empty bar.
        for (t_atom_long i = 0, n = tabs ? linklist_getsize(tabs) : 0; i < n; ++i)
            names.push_back(tabName(asTab(linklist_getindex(tabs, i)))->s_name);
        return names;
    }
    t_object *parent_ = nullptr;
    std::vector<t_object *> subs_;
};

} // namespace

TEST_F(PatcherTabs, SubpatchersJoinTheBarInBoxOrderAfterTheRootTab) {
    // The second subpatcher is shown first on purpose: sub-a can then stand before sub-b only
    // because of where the boxes are, not because of when the tabs joined.
    object_attr_setlong(subs_[1], gensym("showontab"), 1);
    object_attr_setlong(subs_[0], gensym("showontab"), 1);
    EXPECT_EQ(bar(), (std::vector<std::string>{"main (root)", "sub-a", "sub-b"}));
    EXPECT_EQ(object_attr_getlong(subs_[0], gensym("showontab")), 1);
    EXPECT_EQ(object_attr_getlong(makeEmpty(), gensym("showontab")), 0) << "no record: 0";
}

TEST_F(PatcherTabs, MovingABoxReordersTheTabsAndTellsTheViews) {
    for (t_object *sub : subs_) object_attr_setlong(sub, gensym("showontab"), 1);
    makeTestView(parent_);
    // Showing the tabs may already have been logged, so the log is cleared to leave only what the
    // move causes.
    clearPatcherLog();
    t_atom rect[4];
    // The rectangle becomes 200, 10, 10, 10: box a goes from x 0 to x 200, past box b at x 100,
    // and the two tabs must change places.
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, i == 0 ? 200.0 : 10.0);
    object_attr_setvalueof(jpatcher_getboxbyid(parent_, gensym("a")), gensym("patching_rect"), 4, rect);
    EXPECT_EQ(bar(), (std::vector<std::string>{"main (root)", "sub-b", "sub-a"}));
    EXPECT_NE(std::find(patcherLog().begin(), patcherLog().end(), "view:patchernotify tabschanged"), patcherLog().end());
}

TEST_F(PatcherTabs, TheLastSubpatcherTabTakesTheRootTabAndTheBarAlong) {
    for (t_object *sub : subs_) object_attr_setlong(sub, gensym("showontab"), 1);
    object_attr_setlong(subs_[0], gensym("showontab"), 0);
    EXPECT_EQ(bar(), (std::vector<std::string>{"main (root)", "sub-b"}));
    object_attr_setlong(subs_[1], gensym("showontab"), 0);
    // The list itself is gone, not merely empty, and so is the parent's own tab record.
    EXPECT_EQ(asPatcher(parent_)->tabs, nullptr);
    EXPECT_EQ(asPatcher(parent_)->tab, nullptr);
}

TEST_F(PatcherTabs, ATabIsNamedByTitleThenNameThenUnnamed) {
    t_object *p = makeEmpty();
    tessel::patcher::PatcherTab *tab = tessel::patcher::newTab(p, 1);
    ASSERT_NE(tab, nullptr);
    // One tab gives three different names in this test, so tabName has to read the patcher's
    // record at each call and not keep an earlier answer.
    asPatcher(p)->name = gensym("");
    EXPECT_STREQ(tabName(tab)->s_name, "unnamed");
    asPatcher(p)->name = gensym("named");
    EXPECT_STREQ(tabName(tab)->s_name, "named");
    asPatcher(p)->title = gensym("Titled");
    EXPECT_STREQ(tabName(tab)->s_name, "Titled");
    object_free(tab);
}

// A tab patcher that outlives the patcher whose bar it is on (one linked
// by its parent patcher, not held by a box) keeps no pointer to it.
TEST_F(PatcherTabs, ATabOutlivingItsBarForgetsTheFreedOwner) {
    // The test frees this patcher itself, so it is not made with makeEmpty like the other one.
    t_object *owner = emptyPatcher();
    t_object *linked = makeEmpty();
    asPatcher(linked)->parentpatcher = owner;
    object_attr_setlong(linked, gensym("showontab"), 1);
    tessel::patcher::PatcherTab *tab = asTab(asPatcher(linked)->tab);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->owner, owner);
    // The tab belongs to the linked patcher and stays valid here; only its owner goes away.
    object_free(owner);
    EXPECT_EQ(tab->owner, nullptr);
    // This field still holds the address of the freed owner and must be cleared before the linked
    // patcher is cleaned up.
    asPatcher(linked)->parentpatcher = nullptr;
}

TEST_F(PatcherTabs, ANewTitleTellsTheViewsOfTheBarThatShowsTheTab) {
    for (t_object *sub : subs_) object_attr_setlong(sub, gensym("showontab"), 1);
    makeTestView(parent_);
    clearPatcherLog();
    t_atom title;
    atom_setsym(&title, gensym("renamed"));
    // The title takes precedence over the name "sub-a", so the bar shows the new text while the
    // tab keeps its place.
    object_attr_setvalueof(subs_[0], gensym("title"), 1, &title);
    EXPECT_EQ(bar(), (std::vector<std::string>{"main (root)", "renamed", "sub-b"}));
    EXPECT_NE(std::find(patcherLog().begin(), patcherLog().end(), "view:patchernotify tabschanged"), patcherLog().end());
}

TEST_F(PatcherTabs, TabRecordsMoveInAndOutOfTheBarThroughThePublicCalls) {
    for (t_object *sub : subs_) object_attr_setlong(sub, gensym("showontab"), 1);
    t_object *tab = asPatcher(subs_[0])->tab;
    ASSERT_NE(asTab(tab), nullptr);
    const std::vector<std::string> all = {"main (root)", "sub-a", "sub-b"}, second = {"main (root)", "sub-b"};
    jpatcher_tab_setshow(tab, 0);
    EXPECT_EQ(bar(), second);
    jpatcher_tab_setshow(tab, 1);
    EXPECT_EQ(bar(), second) << "wanted again, but it has no owner now";
    // Adding gives the tab an owner again and puts it back by box order: sub-a returns before
    // sub-b, not at the end.
    jpatcher_tab_add(tab, parent_);
    EXPECT_EQ(bar(), all);
    // Anything but a tab record, or an owner that is no patcher, changes nothing.
    jpatcher_tab_add(parent_, parent_);
    jpatcher_tab_add(tab, nullptr);
    EXPECT_EQ(bar(), second) << "adding to no owner takes the tab out";
    jpatcher_tab_add(tab, parent_);
    // A subpatcher is passed here where a tab record is needed. Had the remove acted on it, sub-b
    // would be missing from the check below.
    jpatcher_tabs_insert(parent_, subs_[1]);
    jpatcher_tabs_remove(parent_, subs_[1]);
    jpatcher_tabs_resort(nullptr);
    EXPECT_EQ(bar(), all);
    // This puts sub-b before sub-a behind the bar's back, leaving the root tab at index 0, so that
    // the resort has something to repair.
    linklist_swap(asPatcher(parent_)->tabs, 1, 2);
    jpatcher_tabs_resort(parent_);
    EXPECT_EQ(bar(), all);
}

// Two boxes at one place stand in either order: resizing one of them leaves
// the bar as it is and tells no view.
TEST_F(PatcherTabs, TabsOfBoxesAtOnePlaceKeepTheirOrderWhenOneIsResized) {
    t_atom rect[4];
    // Box b gets the rectangle 0, 0, 50, 50, which puts its corner on that of box a.
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, i < 2 ? 0.0 : 50.0);
    object_attr_setvalueof(jpatcher_getboxbyid(parent_, gensym("b")), gensym("patching_rect"), 4, rect);
    for (t_object *sub : subs_) object_attr_setlong(sub, gensym("showontab"), 1);
    // Either order is valid for a tie, so the test records the one it finds and asks only that it
    // stays.
    const std::vector<std::string> before = bar();
    ASSERT_EQ(before.size(), 3u);
    makeTestView(parent_);
    for (const char *id : {"a", "b", "a"}) {
        clearPatcherLog();
        // The rectangle is shared by all passes, so the width grows to 60, 70 and 80. Each pass is
        // therefore a real change for its box, while the corner stays at 0, 0. Taking a, b and a
        // again resizes both sides of the tie.
        atom_setfloat(rect + 2, atom_getfloat(rect + 2) + 10.0);
        object_attr_setvalueof(jpatcher_getboxbyid(parent_, gensym(id)), gensym("patching_rect"), 4, rect);
        EXPECT_EQ(bar(), before) << id;
        EXPECT_EQ(std::find(patcherLog().begin(), patcherLog().end(), "view:patchernotify tabschanged"),
                  patcherLog().end())
            << id;
    }
}
