// Hit testing, spans, grid rounding and alignment snapping: the box under a
// point is the frontmost shown and clickable one, spans include the cords
// between the boxes, and snapping corrects only the mode's coordinate.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// Builds small patchers from JSON text and calls the patcher-level geometry functions on them
// directly, with expected numbers worked out from box positions and the 50 x 22 box size. Tests on
// overlapping boxes reach them by id and ask through one small hit helper, which also checks that
// a miss is not an error. The snapping tests go on to a view class defined further down, whose
// visible area the test can set at will. The last tests compare the real hit test with a slower
// reference walk made of box-list calls, over points drawn from a fixed seed.
class HitTest : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        registerTestViewClass();
    }
    // Box "back" at (0, 0) under box "front" at (20, 10), both 50 x 22;
    // "far" at (300, 300).
    t_object *overlapping() {
        // With 50 x 22 boxes, "back" covers x 0 to 50 and y 0 to 22, and "front" covers x 20 to 70
        // and y 10 to 32. They share x 20 to 50 and y 10 to 22, so (30, 15) is in both, while (5,
        // 5) is in "back" alone. "far" ends at (350, 322).
        return make(patcherJson({objectBoxJson("back", "ptest_obj B", 0, 0), objectBoxJson("front", "ptest_obj F", 20, 10),
                                 objectBoxJson("far", "ptest_obj X", 300, 300)},
                                {cordJson("back", 0, "front", 0)}));
    }
    t_object *box(t_object *p, const char *id) { return jpatcher_getboxbyid(p, gensym(id)); }
    // Returns the box under the point, or null on a miss. The call must report success in both
    // cases, so a miss shows only in the null box. Tests that need the hit code or the part number
    // call jpatcher_hittest themselves.
    t_object *hit(t_object *p, t_object *view, double x, double y) {
        t_object *b = nullptr;
        t_atom_long code = -1, part = -1;
        EXPECT_EQ(jpatcher_hittest(p, view, t_pt{x, y}, &code, &b, &part), KERNEL_ERR_NONE);
        return b;
    }
    // jpatcher_boxspan takes its boxes as an array of atoms holding ids, not as box pointers.
    static t_atom sym(const char *s) {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
};

} // namespace

TEST_F(HitTest, ThePointHitsTheFrontmostShownClickableBox) {
    t_object *p = overlapping();
    t_object *view = makeTestView(p);
    t_object *front = box(p, "front"), *back = box(p, "back");
    // The list runs back to front: make sure "front" is in front.
    jbox_movetofront(front);
    // The point is inside both rectangles, so only the order of the boxes and their flags decide
    // the answer here and in the checks that follow.
    EXPECT_EQ(hit(p, view, 30, 15), front);
    jbox_set_hidden(front, 1);
    EXPECT_EQ(hit(p, view, 30, 15), back) << "a hidden box lets the point through";
    // Each flag is put back before the next is tried, so every check has one cause.
    jbox_set_hidden(front, 0);
    jbox_set_ignoreclick(front, 1);
    EXPECT_EQ(hit(p, view, 30, 15), back);
    jbox_set_ignoreclick(front, 0);
    jbox_movetofront(back);
    EXPECT_EQ(hit(p, view, 30, 15), back);
    // The background flag alone does not exclude a box: "back" is still frontmost here and is
    // passed over only because bglocked is set as well.
    jbox_set_background(back, 1);
    asPatcher(p)->bglocked = 1;
    EXPECT_EQ(hit(p, view, 30, 15), front) << "a locked background is never hit";
    // Only "back" covers (5, 5), and it is a locked background now. "front" is the nearest box
    // left, but the point is outside it, so nothing is hit.
    EXPECT_EQ(hit(p, view, 5, 5), nullptr) << "the nearest box rejects a point outside it";
    // A pointer that is never followed. Starting from a non-null value proves that the failing
    // call itself clears the result.
    t_object *none = reinterpret_cast<t_object *>(1);
    t_atom_long code = 0;
    EXPECT_EQ(jpatcher_hittest(p, nullptr, t_pt{0, 0}, &code, &none, nullptr), KERNEL_ERR_GENERIC);
    EXPECT_EQ(none, nullptr);
}

TEST_F(HitTest, TheSpanCoversTheBoxesAndTheCordsBetweenThem) {
    t_object *p = overlapping();
    t_rect r{};
    t_atom two[] = {sym("back"), sym("front")};
    // The union runs from x 0 to 20 + 50 = 70 and from y 0 to 10 + 22 = 32. The width is exact,
    // but the height is only a lower bound because a cord may hang below the boxes.
    ASSERT_EQ(jpatcher_boxspan(p, nullptr, 2, two, &r), KERNEL_ERR_NONE);
    EXPECT_DOUBLE_EQ(r.x, 0);
    EXPECT_DOUBLE_EQ(r.y, 0);
    EXPECT_DOUBLE_EQ(r.width, 70);
    EXPECT_GE(r.height, 32) << "at least the boxes; the cord from back's outlet may reach below";
    // A count of 0 with no list means all boxes of the patcher, so "far" now counts and the right
    // edge is 300 + 50 = 350.
    ASSERT_EQ(jpatcher_boxspan(p, nullptr, 0, nullptr, &r), KERNEL_ERR_NONE);
    EXPECT_DOUBLE_EQ(r.width, 350);
    t_object *view = makeTestView(p);
    // Neither box was put into presentation, so the same two ids now give an empty span. That is
    // still a success, not an error.
    object_attr_setlong(view, gensym("presentation"), 1);
    ASSERT_EQ(jpatcher_boxspan(p, view, 2, two, &r), KERNEL_ERR_NONE);
    EXPECT_EQ(r.width, 0) << "boxes not in presentation do not count";
    t_object *empty = makeEmpty();
    // Filled with ones first, so a sum of 0 shows that the call wrote the rectangle even though
    // the patcher has no boxes.
    r = t_rect{1, 1, 1, 1};
    ASSERT_EQ(jpatcher_boxspan(empty, nullptr, 0, nullptr, &r), KERNEL_ERR_NONE);
    EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
    EXPECT_EQ(jpatcher_boxspan(p, nullptr, 0, nullptr, nullptr), KERNEL_ERR_GENERIC);
}

TEST_F(HitTest, GridRoundingGoesToTheNearestLineWithHalvesAwayFromZero) {
    t_object *p = makeEmpty();
    struct Case {
        double in, out;
    };
    // The spacing is 15, taken from the new patcher's own settings. 22 / 15 is about 1.47 and goes
    // to 15, while 23 / 15 is about 1.53 and goes to 30. The value -7.5 tells the rounding rules
    // apart: floor(x + 0.5) would give 0, but halves away from zero give -15.
    const Case cases[] = {{7.4, 0}, {7.5, 15}, {-7.5, -15}, {0, 0}, {22, 15}, {23, 30}, {-8, -15}};
    for (const Case &c : cases) {
        // The same input goes to both axes, so the spacing of each is checked.
        double x = c.in, y = c.in;
        jpatcher_snaptogrid_point(p, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.out) << c.in;
        EXPECT_DOUBLE_EQ(y, c.out) << c.in;
    }
    // Only the x spacing is zero; y keeps 15, which shows that the axes are handled separately.
    asPatcher(p)->gridsize[0] = 0;
    double x = 7.5, y = 7.5;
    jpatcher_snaptogrid_point(p, &x, &y);
    EXPECT_DOUBLE_EQ(x, 7.5) << "a grid of 0 leaves the axis alone";
    EXPECT_DOUBLE_EQ(y, 15);
    // A caller that wants one axis only may pass null for the other.
    jpatcher_snaptogrid_point(p, nullptr, &y);
}

TEST_F(HitTest, AlignmentSnapsTheModesCoordinateWithinTheTolerance) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 100, 100), objectBoxJson("d", "ptest_obj D", 400, 300)}, {}));
    t_object *a = box(p, "a");
    struct Case {
        t_atom_long mode;
        double x, y;
        bool snaps;
        double expectX, expectY;
    };
    // Box "a" spans x 100 to 150 and y 100 to 122. Mode 1 snaps x to the left edge, 2 y to the
    // top, 3 x to the right edge, 4 y to the bottom, 5 y to the middle (100 + 11 = 111) and 6 x to
    // the middle (100 + 25 = 125). The tolerance is inclusive: 103 is exactly 3 away and snaps,
    // 103.0001 does not. Mode 7 snaps nothing, even at a perfect match.
    const Case cases[] = {
        {1, 103, 200, true, 100, 200},    {1, 103.0001, 200, false, 103.0001, 200}, {2, 50, 97, true, 50, 100},
        {3, 151, 0, true, 150, 0},        {4, 0, 120, true, 0, 122},                {5, 0, 110, true, 0, 111},
        {6, 124, 0, true, 125, 0},        {7, 100, 100, false, 100, 100},
    };
    for (const Case &c : cases) {
        double x = c.x, y = c.y;
        // The result is the box that attracted the point, or null, in which case both coordinates
        // keep their values.
        t_object *got = jpatcher_alignmentsnap(p, nullptr, &x, &y, 0, nullptr, 0, nullptr, c.mode, 3.0);
        EXPECT_EQ(got, c.snaps ? a : nullptr) << c.mode << " " << c.x;
        EXPECT_DOUBLE_EQ(x, c.expectX) << c.mode;
        EXPECT_DOUBLE_EQ(y, c.expectY) << c.mode;
    }
    t_atom self;
    atom_setobj(&self, a);
    // 101 is within 3 of the left edge of "a" and would snap in mode 1; only the one-entry list
    // naming "a" prevents it.
    double x = 101, y = 0;
    EXPECT_EQ(jpatcher_alignmentsnap(p, nullptr, &x, &y, 0, nullptr, 1, &self, 1, 3.0), nullptr)
        << "a dragged box never attracts itself";
}

namespace {

// A view that shows only part of its canvas.
struct CanvasView {
    // Has to stay the first member, so that the object header and the CanvasView share one
    // address.
    t_object ob;
    char presentation;
    double visible[4];
};
t_class *canvasViewClass() {
    // The class is made and registered on the first call and reused afterwards. Because c is
    // static, the constructor lambda can read it without a capture, and it is set by the time an
    // instance is made.
    static t_class *c = nullptr;
    if (c) return c;
    c = class_new("ptest_canvasview", reinterpret_cast<method>(+[](t_symbol *, t_atom_long, t_atom *) -> void * {
                      return object_alloc(c);
                  }),
                  nullptr, int32_t(sizeof(CanvasView)), nullptr, ATOMTYPE_GIMME, 0);
    // Both attributes read the struct by byte offset, so the type name, the element count and the
    // field must change together: "char" for presentation, four "float64" for visible.
    class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(CanvasView, presentation))));
    class_addattr(c, attr_offset_array_new("visiblecanvasrect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(CanvasView, visible))));
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

TEST_F(HitTest, BoxesOutsideTheVisibleCanvasNeverAttract) {
    t_object *p = make(patcherJson({objectBoxJson("near", "ptest_obj N", 100, 100), objectBoxJson("far", "ptest_obj F", 1000, 100)}, {}));
    auto *view = static_cast<CanvasView *>(object_alloc(canvasViewClass()));
    struct Case {
        double visible[4];
        const char *snapped;
    };
    // Both tops are at y 100, within 3 of 98, so each box could attract the point. When both are
    // visible, "far" wins because x 990 is closer to 1000 than to 100. With the smaller area only
    // "near" is left, and in the last case neither is, so y stays 98.
    const Case cases[] = {{{0, 0, 500, 500}, "near"}, {{0, 0, 2000, 500}, "far"}, {{600, 600, 100, 100}, nullptr}};
    for (const Case &c : cases) {
        // One view serves all cases, so its rectangle is rewritten before each call.
        for (int i = 0; i < 4; ++i) view->visible[i] = c.visible[i];
        double x = 990, y = 98;
        t_object *got = jpatcher_alignmentsnap(p, &view->ob, &x, &y, 0, nullptr, 0, nullptr, 2, 3.0);
        EXPECT_EQ(got, c.snapped ? box(p, c.snapped) : nullptr) << c.visible[2];
        EXPECT_DOUBLE_EQ(y, c.snapped ? 100 : 98) << c.visible[2];
    }
    // The view was allocated here directly, so the test frees it itself.
    object_free(&view->ob);
}

namespace {

// The walk the hit test must agree with, made of the box-list calls: keep
// the shown, clickable boxes not yet asked, take the nearest one to the
// point, ask it, and go on until one answers or none is left.
t_object *nearestBoxWalk(t_object *p, t_object *view, t_pt pt, t_atom_long *code) {
    std::vector<t_atom> left;
    // Boxes are collected in list order, and later rounds keep that order.
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
        t_atom a;
        atom_setobj(&a, b);
        left.push_back(a);
    }
    *code = 0;
    while (!left.empty()) {
        std::vector<t_atom> keep;
        for (const t_atom &a : left) {
            t_object *b = static_cast<t_object *>(atom_getobj(&a));
            // These are the same exclusions that the first hit test checks one by one: hidden,
            // ignoring clicks, or background while the background is locked.
            if (jbox_get_hidden(b) || jbox_get_ignoreclick(b)) continue;
            if (asPatcher(p)->bglocked && jbox_get_background(b)) continue;
            keep.push_back(a);
        }
        t_object *candidate = nullptr;
        jpatcher_boxlist_nearestbox(p, view, pt.x, pt.y, int32_t(keep.size()), keep.data(), &candidate);
        if (!candidate) return nullptr;
        // The box gets a copy through a pointer, so the next round still starts from the original
        // point.
        t_pt local = pt;
        t_atom_long c = 0, k = 0;
        jbox_hittest(candidate, view, &local, 0, &c, &k);
        // A code of 0 means that the box rejects the point although it was nearest, so the walk
        // goes on to the next nearest.
        if (c) {
            *code = c;
            return candidate;
        }
        // The next round gets what was kept without the rejected candidate, so the set shrinks
        // each time and the walk ends.
        left.clear();
        for (const t_atom &a : keep)
            if (atom_getobj(&a) != candidate) left.push_back(a);
    }
    return nullptr;
}

} // namespace

TEST_F(HitTest, AnInletJustAboveItsBoxIsHitBeforeTheBoxAbove) {
    // "lower"'s inlet reaches a little above its top edge, into the gap
    // below "upper": the point there is lower's inlet, though it lies
    // outside both rectangles.
    t_object *p = make(patcherJson({objectBoxJson("upper", "ptest_obj U", 0, 0), objectBoxJson("lower", "ptest_obj L", 0, 30)}, {}));
    t_object *view = makeTestView(p);
    t_object *b = nullptr;
    t_atom_long code = 0, part = -1;
    // "upper" ends at y 22 and "lower" starts at y 30, so (8, 29) is 7 below the one and 1 above
    // the other. The part starts at -1, so the 0 expected below must have been written by the
    // call.
    ASSERT_EQ(jpatcher_hittest(p, view, t_pt{8, 29}, &code, &b, &part), KERNEL_ERR_NONE);
    EXPECT_EQ(b, box(p, "lower"));
    EXPECT_EQ(code, JBOX_HIT_INLET);
    EXPECT_EQ(part, 0);
}

TEST_F(HitTest, AManyBoxPatcherAnswersAsTheNearestBoxWalkDoes) {
    // Overlapping boxes of many sizes, some hidden, some in the background;
    // points inside, on edges, beside inlets and outlets and far away.
    std::vector<std::string> boxes;
    // A fixed seed keeps the layout and the points the same from run to run, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        // Unsigned arithmetic wraps at 32 bits by definition. The lowest 8 bits are dropped
        // because in this kind of generator they repeat after a short cycle.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < 150; ++i)
        boxes.push_back(objectBoxJson("b" + std::to_string(i), "ptest_obj " + std::to_string(i), next(400), next(400)));
    t_object *p = make(patcherJson(boxes, {}));
    // Hides boxes 0, 17, 34 and so on up to 136. The next loop marks 5, 28, 51 and so on up to 143
    // as background, so box 51 is both.
    for (int i = 0; i < 150; i += 17) jbox_set_hidden(box(p, ("b" + std::to_string(i)).c_str()), 1);
    for (int i = 5; i < 150; i += 23) jbox_set_background(box(p, ("b" + std::to_string(i)).c_str()), 1);
    t_object *view = makeTestView(p);
    // In the first pass background boxes can be hit like the others; in the second the lock
    // excludes them.
    for (int locked = 0; locked < 2; ++locked) {
        object_attr_setlong(view, gensym("locked"), locked);
        asPatcher(p)->bglocked = char(locked);
        for (int n = 0; n < 250; ++n) {
            // Coordinates run from -50 to 450.5 in half steps, while box corners lie between 0 and
            // 399, so some points fall outside the whole layout and some lie exactly on edges.
            t_pt pt{double(next(500)) - 50 + next(4) * 0.5, double(next(500)) - 50 + next(4) * 0.5};
            t_atom_long expectedCode = 0, code = 0, part = 0;
            t_object *expected = nearestBoxWalk(p, view, pt, &expectedCode);
            t_object *got = nullptr;
            // ASSERT stops at the first disagreement, so one fault does not print up to 500
            // failures.
            ASSERT_EQ(jpatcher_hittest(p, view, pt, &code, &got, &part), KERNEL_ERR_NONE);
            ASSERT_EQ(got, expected) << "at " << pt.x << ", " << pt.y << (locked ? " locked" : "");
            ASSERT_EQ(code, expectedCode) << "at " << pt.x << ", " << pt.y;
        }
    }
}
