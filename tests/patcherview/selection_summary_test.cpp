// The selection summary a canvas gives its view's commands: counts of the
// selected boxes and cords by their properties, and the same-class flag
// for boxes, cords only and nothing.
#include <gtest/gtest.h>

#include "patcherview/patcher_component.h"
#include "patcherview/selection_summary.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::SelectionSummary;

class SelectionSummaryTest : public tessel::test::WindowTest {
protected:
    // Tests call this first, because select() and summary() need the view and canvas of a patcher
    // already on screen.
    t_object *shown() {
        const std::string sub =
            "{\"id\": \"sub\", \"tesselclass\": \"newobj\", \"text\": \"p sub\", \"patching_rect\": [200.0, 200.0, "
            "60.0, 22.0], \"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"inlet\", \"id\": \"in\", "
            "\"patching_rect\": [20.0, 10.0, 30.0, 30.0]}}, {\"box\": {\"tesselclass\": \"inlet\", \"id\": \"in2\", "
            "\"patching_rect\": [80.0, 10.0, 30.0, 30.0]}}]}}";
        // Pad "b" is hidden, the first cord is hidden and carries two midpoints, and the second
        // cord is disabled. The closing false leaves the patcher unlocked.
        t_object *p = make(tessel::test::patcherJson(
            {tessel::test::padBoxJson("a", 20, 20, 40, 30), tessel::test::padBoxJson("b", 100, 20, 40, 30, ", \"hidden\": 1"),
             sub},
            {"{\"source\": [\"a\", 0], \"destination\": [\"sub\", 0], \"hidden\": 1, \"midpoints\": [40.0, 120.0, "
             "210.0, 120.0]}",
             "{\"source\": [\"b\", 0], \"destination\": [\"sub\", 1], \"disabled\": 1}"},
            false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(60);
        return p;
    }
    // Both attributes are written on every call, with a count of zero for an empty list, so the
    // selection left by an earlier call is replaced. The same-class cases depend on this: the
    // second must lose the boxes of the first.
    void select(t_object *p, std::vector<const char *> boxes, bool cords) {
        std::vector<t_atom> b;
        for (const char *id : boxes) {
            t_atom a;
            atom_setobj(&a, tessel::test::boxOf(p, id));
            b.push_back(a);
        }
        object_attr_setvalueof(tessel::test::firstView(p), gensym("selectedboxes"), t_atom_long(b.size()), b.data());
        std::vector<t_atom> c;
        if (cords)
            for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
                t_atom a;
                atom_setobj(&a, l);
                c.push_back(a);
            }
        object_attr_setvalueof(tessel::test::firstView(p), gensym("selectedlines"), t_atom_long(c.size()), c.data());
    }
    SelectionSummary summary(t_object *p) {
        SelectionSummary s;
        return tessel::patcherview::getSelectionSummary(*tessel::test::canvasOf(p), s);
    }
};

TEST_F(SelectionSummaryTest, CountsTheSelectedBoxesAndCordsByWhatTheyAre) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    select(p, {"a", "b", "sub"}, true);
    const SelectionSummary s = summary(p);
    EXPECT_EQ(s.boxes, 3);
    EXPECT_EQ(s.cords, 2);
    // Only "b" is hidden, and it still counts among the three clickable boxes below.
    EXPECT_EQ(s.hiddenBoxes, 1);
    EXPECT_EQ(s.hiddenCords, 1);
    EXPECT_EQ(s.corneredCords, 1);
    EXPECT_EQ(s.disabledCords, 1);
    EXPECT_EQ(s.subpatcherBoxes, 1);
    EXPECT_EQ(s.clickableBoxes, 3);
    EXPECT_EQ(s.watchedCords, 0);
    EXPECT_EQ(s.sameClass, 0) << "pads and a subpatcher box";
    EXPECT_EQ(s.editingText, 0);
}

// Both cords are selected but only the first is watched, so watchedCords stays at 1. Flag value 1
// counts as monitoring and 2 as breaking, so 3 raises both counts, while 0 leaves a cord that is
// watched but not flagged.
TEST_F(SelectionSummaryTest, CountsWatchedCordsByTheirWatchAndBreakModes) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    select(p, {}, true);
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    struct Case {
        t_atom_long flags;
        int32_t monitored, breaking;
    } const cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {0, 0, 0}};
    for (const Case &c : cases) {
        // The watch from the previous pass is still there, so the new flags have to take the place
        // of the old ones. object_method takes untyped arguments, hence the integers cast to
        // pointers.
        object_method(cord, gensym("addwiretap"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(c.flags));
        const SelectionSummary s = summary(p);
        EXPECT_EQ(s.watchedCords, 1) << "flags " << c.flags;
        EXPECT_EQ(s.monitoredCords, c.monitored) << "flags " << c.flags;
        EXPECT_EQ(s.breakCords, c.breaking) << "flags " << c.flags;
        EXPECT_EQ(s.flaggedCords, c.flags ? 1 : 0) << "flags " << c.flags;
    }
    // One removal after four additions must bring the count to 0, so the additions may not pile
    // up.
    object_method(cord, gensym("removewiretap"));
    EXPECT_EQ(summary(p).watchedCords, 0);
}

TEST_F(SelectionSummaryTest, TheSameClassFlagForOneClassCordsOnlyAndNothing) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    // Cords without boxes count as one class but an empty selection does not, so a 0 can mean
    // either mixed classes or nothing selected.
    struct Case {
        std::vector<const char *> boxes;
        bool cords;
        int32_t same;
    } const cases[] = {
        {{"a", "b"}, false, 1},
        {{}, true, 1},
        {{}, false, 0},
    };
    for (const Case &c : cases) {
        select(p, c.boxes, c.cords);
        EXPECT_EQ(summary(p).sameClass, c.same) << c.boxes.size() << " boxes, cords " << c.cords;
    }
}

} // namespace
