// The stacking order as undo sets it back ("setzorder"), pairs that cannot
// all hold included, and a box's rectangle changed in many steps of one
// gesture, which undo takes back to where the gesture began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

class ArrangeOrder : public EditingTest {
protected:
    t_object *fourBoxes() {
        return make(patcherWith({objectBox("a", "t b", 0, 0), objectBox("b", "t b", 0, 40), objectBox("c", "t b", 0, 80),
                                 objectBox("d", "t b", 0, 120)}));
    }
    // The boxes' ids from the back-most to the front-most.
    std::string order(t_object *p) {
        std::string s;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) s += jbox_get_id(b)->s_name;
        return s;
    }
    t_rect rectOf(t_object *p, const char *id) {
        t_rect r{};
        jbox_get_patching_rect(box(p, id), &r);
        return r;
    }
};

} // namespace

TEST_F(ArrangeOrder, EachPairPutsTheBoxDirectlyBehindTheOther) {
    t_object *p = fourBoxes();
    ASSERT_NE(p, nullptr);
    const std::string before = order(p);
    ASSERT_EQ(before.size(), 4u);
    const std::string back(1, before[0]), front(1, before[3]);
    // The front-most box goes directly behind the back-most one; the
    // back-most, named with the empty symbol, goes to the front.
    EXPECT_EQ(call(p, "setzorder", atomsOf(front + " " + back)), KERNEL_ERR_NONE);
    EXPECT_EQ(order(p).substr(0, 2), front + back);
    std::vector<t_atom> toFront = atomsOf(back);
    t_atom none;
    atom_setsym(&none, gensym(""));
    toFront.push_back(none);
    EXPECT_EQ(call(p, "setzorder", toFront), KERNEL_ERR_NONE);
    EXPECT_EQ(order(p).back(), back[0]);
    EXPECT_FALSE(tessel::editing::undoSteps(controllerOf(p)).size()) << "setzorder records nothing";
}

// Pairs that contradict each other (a cycle, a box in front of itself)
// have no order that satisfies them all: the passes end all the same.
TEST_F(ArrangeOrder, PairsThatCannotAllHoldStillEnd) {
    t_object *p = fourBoxes();
    ASSERT_NE(p, nullptr);
    struct Case {
        const char *what, *pairs;
    } cases[] = {
        {"two boxes each behind the other", "a b b a"},
        {"a cycle of three", "a b b c c a"},
        {"a box behind itself", "a a"},
        {"ids that name no box", "x y a zz"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(call(p, "setzorder", atomsOf(k.pairs)), KERNEL_ERR_NONE) << k.what;
        EXPECT_EQ(order(p).size(), 4u) << k.what << ": every box still stands";
    }
}

// A drag sets the rectangle many times in the one transaction the canvas
// keeps open: one step, undone to the rectangle before the first set and
// redone to the last.
TEST_F(ArrangeOrder, ARectangleSetInManyStepsOfOneGestureIsOneStep) {
    t_object *p = fourBoxes();
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    const t_rect start = rectOf(p, "b");
    jpatchercontroller_begintransaction_tr(c, "dragging");
    for (int step = 1; step <= 5; ++step)
        send(p, "setboxrect", atomsOf("patching_rect 1 b " + std::to_string(10 * step) + " 40 60 22"));
    jpatchercontroller_endtransaction(c);
    EXPECT_EQ(rectOf(p, "b").x, 50);
    auto steps = tessel::editing::undoSteps(c);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.back().changes, 1) << "the last rectangle alone is redone";
    undo(p);
    EXPECT_EQ(rectOf(p, "b").x, start.x);
    redo(p);
    EXPECT_EQ(rectOf(p, "b").x, 50);
}
