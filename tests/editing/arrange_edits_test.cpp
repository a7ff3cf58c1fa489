// Arranging and attribute edits as undoable steps: aligning, distributing,
// the stacking order and the background, hiding, and patcher attributes,
// each undone to exactly the geometry and values it began with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"
#include "patcher/style.h"

using namespace tessel::test;

namespace {

class ArrangeEdits : public EditingTest {
protected:
    // The height is not part of the case, since `boxes` gives every box 22.
    struct Box {
        const char *id;
        double x, y, w;
    };
    // Builds one JSON box per entry and loads them as a single patcher. The coordinates are whole
    // numbers in these tests, so the six decimals that `std::to_string` writes lose nothing and
    // the later exact comparisons of doubles can hold.
    t_object *boxes(const std::vector<Box> &list) {
        std::vector<std::string> json;
        for (const Box &b : list)
            json.push_back("{\"box\": {\"id\": \"" + std::string(b.id) +
                           "\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [" +
                           std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.w) + ", 22]}}");
        return make(patcherWith(json));
    }
    // Looks the box up by its id on every call, so a test holds no box pointer across an undo or
    // redo.
    t_rect rectOf(t_object *p, const char *id) {
        t_rect r{};
        jbox_get_patching_rect(box(p, id), &r);
        return r;
    }
    // The boxes' ids from the back-most to the front-most.
    std::string order(t_object *p) {
        std::string s;
        // The separator goes before each id except the first, so three boxes read "a b c" with no
        // space at either end.
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            s += std::string(s.empty() ? "" : " ") + jbox_get_id(b)->s_name;
        return s;
    }
    // The message with the attribute and the boxes (object atoms, as the
    // menus send them).
    void arrange(t_object *p, const char *selector, const std::string &head, const std::vector<const char *> &ids) {
        std::vector<t_atom> atoms = atomsOf(head);
        for (const char *id : ids) {
            t_atom a;
            // The atom carries the box itself, unlike the "hide" and "setattr" messages below,
            // which name their boxes by id. The attribute words from `head` come first in the
            // message and the boxes follow in the order given.
            atom_setobj(&a, box(p, id));
            atoms.push_back(a);
        }
        send(p, selector, atoms);
    }
};

} // namespace

// The outer boxes fix the span and the free room is shared between the gaps. In the first case the
// span runs from 10 to 230, the widths take 70 of its 220, and the remaining 150 makes two gaps of
// 75, so b lands at 10 + 20 + 75 = 105. In the second the widths (180) exceed the span (100), so
// the gap is 0 and the boxes sit at 10, 70 and 130, which moves even the right-most one.
TEST_F(ArrangeEdits, DistributingSpreadsTheBoxesBetweenTheOutermostAndUndoesAsOne) {
    struct Case {
        const char *what;
        std::vector<Box> boxes;
        std::vector<double> x; // afterwards, a b c
    } cases[] = {
        {"an even gap", {{"a", 10, 10, 20}, {"b", 50, 10, 20}, {"c", 200, 10, 30}}, {10, 105, 200}},
        {"no room: edge to edge", {{"a", 10, 10, 60}, {"b", 30, 10, 60}, {"c", 50, 10, 60}}, {10, 70, 130}},
    };
    for (const Case &k : cases) {
        t_object *p = boxes(k.boxes);
        ASSERT_NE(p, nullptr);
        // The ids are sent out of their left-to-right order on purpose: the expected places follow
        // the boxes' positions, not the order of the arguments.
        arrange(p, "distribute", "patching_rect distribute_horizontally", {"c", "a", "b"});
        EXPECT_EQ(rectOf(p, "a").x, k.x[0]) << k.what;
        EXPECT_EQ(rectOf(p, "b").x, k.x[1]) << k.what;
        EXPECT_EQ(rectOf(p, "c").x, k.x[2]) << k.what;
        // Counted before the undo, while the step is still on the undo side; moving several boxes
        // must add just one.
        EXPECT_EQ(tessel::editing::undoSteps(controllerOf(p)).size(), 1u) << k.what;
        undo(p);
        for (const Box &b : k.boxes) EXPECT_EQ(rectOf(p, b.id).x, b.x) << k.what << " " << b.id;
    }
}

// Without a named alignment the wider spread decides. In the first case the left edges lie 100
// apart and the tops 20, so the boxes form a row and take y 10 from b. In the centred case the
// span runs from 0 to 200, its middle is 100, and each box sits half its width to the left of it:
// 100 - 20 = 80 and 100 - 25 = 75.
TEST_F(ArrangeEdits, AligningLinesTheBoxesUpOnTheirRowColumnOrCentre) {
    struct Case {
        const char *what, *selector, *head;
        std::vector<Box> boxes;
        bool xs; // compare x (else y)
        // The expected coordinate of a, then of b, on the axis that `xs` picks.
        std::vector<double> after;
    } cases[] = {
        {"a row takes the left-most box's y", "alignboxes", "patching_rect",
         {{"a", 100, 30, 20}, {"b", 0, 10, 20}}, false, {10, 10}},
        {"a column takes the top-most box's x", "alignboxes", "patching_rect",
         {{"a", 30, 100, 20}, {"b", 10, 0, 20}}, true, {10, 10}},
        {"equal spreads: a column", "alignboxes", "patching_rect",
         {{"a", 50, 50, 20}, {"b", 0, 0, 20}}, true, {0, 0}},
        {"centred on the span's middle", "alignboxes_specific", "patching_rect align_center",
         {{"a", 0, 10, 40}, {"b", 150, 40, 50}}, true, {80, 75}},
    };
    for (const Case &k : cases) {
        t_object *p = boxes(k.boxes);
        ASSERT_NE(p, nullptr);
        arrange(p, k.selector, k.head, {"a", "b"});
        EXPECT_EQ(k.xs ? rectOf(p, "a").x : rectOf(p, "a").y, k.after[0]) << k.what;
        EXPECT_EQ(k.xs ? rectOf(p, "b").x : rectOf(p, "b").y, k.after[1]) << k.what;
        undo(p);
        // Box a is the one to check because it moves in every case, while b moves only in the
        // centred one. Both coordinates are compared, so a change left behind on either axis
        // shows.
        EXPECT_EQ(rectOf(p, "a").x, k.boxes[0].x) << k.what;
        EXPECT_EQ(rectOf(p, "a").y, k.boxes[0].y) << k.what;
    }
}

TEST_F(ArrangeEdits, TheStackingOrderAndTheBackgroundComeBackWithOneUndo) {
    t_object *p = boxes({{"a", 0, 0, 20}, {"b", 0, 40, 20}, {"c", 0, 80, 20}, {"d", 0, 120, 20}});
    ASSERT_NE(p, nullptr);
    // Read from the patcher rather than written out, so the test does not depend on which end of
    // the stack loading puts the first box.
    const std::string before = order(p);
    arrange(p, "bringtofront", "", {"c", "d"});
    EXPECT_NE(order(p), before);
    undo(p);
    EXPECT_EQ(order(p), before) << "every box back in its place";
    redo(p);
    EXPECT_NE(order(p), before);
    // Takes the redone reordering back again, so that the background edit starts from the original
    // order and the last check can compare with `before`.
    undo(p);
    arrange(p, "includebg", "", {"c"});
    EXPECT_EQ(object_attr_getlong(box(p, "c"), gensym("background")), 1);
    undo(p);
    EXPECT_EQ(object_attr_getlong(box(p, "c"), gensym("background")), 0);
    EXPECT_EQ(order(p), before);
}

TEST_F(ArrangeEdits, HidingIsOneStepNamedByItsCommandAndAPatcherAttributeUndoesToItsOldestValue) {
    t_object *p = boxes({{"a", 0, 0, 20}, {"b", 0, 40, 20}});
    ASSERT_NE(p, nullptr);
    send(p, "hide", atomsOf("a b"));
    EXPECT_EQ(object_attr_getlong(box(p, "a"), gensym("hidden")), 1);
    EXPECT_EQ(tessel::editing::undoSteps(controllerOf(p)).size(), 1u) << "the setattr nests into the hide";
    undo(p);
    EXPECT_EQ(object_attr_getlong(box(p, "a"), gensym("hidden")), 0);
    EXPECT_EQ(object_attr_getlong(box(p, "b"), gensym("hidden")), 0);

    // Symbols are unique per name, so comparing the pointers compares the titles.
    const t_symbol *title = jpatcher_get_title(p);
    t_object *c = controllerOf(p);
    // The outer transaction joins both title edits into one step. Its single record must keep the
    // title from before "first" as the old value and "second" as the new one; undo would otherwise
    // stop at "first".
    jpatchercontroller_begintransaction(c, "titles");
    // The number after the attribute's name is the count of values that follow.
    send(p, "setpatcherattr", atomsOf("title 1 first"));
    send(p, "setpatcherattr", atomsOf("title 1 second"));
    jpatchercontroller_endtransaction(c);
    EXPECT_EQ(jpatcher_get_title(p), gensym("second"));
    EXPECT_EQ(tessel::editing::undoSteps(c).back().changes, 1) << "one record per attribute";
    undo(p);
    EXPECT_EQ(jpatcher_get_title(p), title) << "the value from before the first change";
    redo(p);
    EXPECT_EQ(jpatcher_get_title(p), gensym("second"));
}

// An attribute that takes its value from the style: setting it marks it the
// box's own, and undo brings back both the value and the mark.
TEST_F(ArrangeEdits, UndoOfAStyleableAttributeBringsBackWhetherItCameFromTheStyle) {
    t_object *p = boxes({{"a", 0, 0, 20}, {"b", 0, 40, 20}});
    ASSERT_NE(p, nullptr);
    t_symbol *attr = gensym("color"); // the object box's styleable colour
    ASSERT_TRUE(tessel::patcher::object_attr_isstyleable(box(p, "a"), attr));
    // The two boxes start with opposite marks, a taking its colour from the style and b holding
    // its own, so an undo that gave both the same mark would fail one of the checks below.
    object_attr_setinherited(box(p, "a"), attr, 1, 0);
    object_attr_setinherited(box(p, "b"), attr, 0, 0);
    const double redBefore = object_attr_getfloat(box(p, "b"), attr);
    // The 4 counts the colour's components and the ids of the targets come after them. Reading the
    // colour as a single float gives its first component, hence the 0.5 expected below.
    send(p, "setattr", atomsOf("color 0 4 0.5 0.25 0.125 1. a b"));
    EXPECT_EQ(object_attr_getinherited(box(p, "a"), attr), 0) << "set: the box's own value";
    EXPECT_EQ(object_attr_getfloat(box(p, "b"), attr), 0.5);
    undo(p);
    EXPECT_EQ(object_attr_getinherited(box(p, "a"), attr), 1) << "from the style again";
    EXPECT_EQ(object_attr_getinherited(box(p, "b"), attr), 0);
    EXPECT_EQ(object_attr_getfloat(box(p, "b"), attr), redBefore);
}
