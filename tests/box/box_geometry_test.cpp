// Box geometry: the rectangle attributes, the size constraints that apply
// once a box's rectangles are validated, the presentation flag, where
// inlets and outlets lie along a box, and the hit test.
#include <gtest/gtest.h>

#include "box_support.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;

namespace {

// Makes boxes of known size, changes their rectangles, their patcher's attributes or a preference,
// and checks the geometry calls against worked numbers. Boxes stand at 10, 20 in the patcher,
// while inlet and outlet rectangles are relative to the box, so hit points are written as the
// box's origin plus an offset. One patcher serves a whole test, and what is set on it holds for
// the boxes made later in that test.
class BoxGeometry : public BoxTest {
protected:
    t_jbox *make(const char *cls, double w, double h, const char *extra = "") {
        t_object *p = patcher_ ? patcher_ : (patcher_ = patcher());
        // The text in extra goes in after the rectangle and must begin with its own comma.
        std::string json = std::string("{\"tesselclass\": \"") + cls + "\", \"patching_rect\": [10, 20, " +
                           std::to_string(w) + ", " + std::to_string(h) + "]" + extra + "}";
        return reinterpret_cast<t_jbox *>(box(p, json));
    }
    t_object *patcher_ = nullptr;
};

t_object *ob(t_jbox *b) { return &b->b_ob; }

} // namespace

TEST_F(BoxGeometry, TheSingleInletFormula) {
    // In the second case the target of 14 is wider than the box of 12, and the inlet becomes 6
    // wide with 3 left on either side. In the third the full 7 fits, and in the last the inset of
    // 6 is where the inlet starts.
    struct Case {
        double target, inset, width, x, w;
    } cases[] = {
        {7, 0, 8, 0.8, 6},
        {14, 0, 12, 3, 6},
        {7, 0, 10, 0, 7},
        {7, 6, 100, 6, 7},
    };
    for (const Case &c : cases) {
        t_jbox *b = make("btest_plain", c.width, 20);
        ASSERT_NE(b, nullptr);
        // Both attributes sit on the shared patcher, so each case sets the two of them and takes
        // nothing over from the case before.
        object_attr_setfloat(b->b_patcher, gensym("inlettargetwidth"), c.target);
        object_attr_setfloat(b->b_patcher, gensym("inletinset"), c.inset);
        t_rect r{};
        ASSERT_EQ(jbox_getiorect(ob(b), 0, nullptr, 0, &r), 0);
        EXPECT_NEAR(r.x, c.x, 1e-9) << "width " << c.width;
        EXPECT_NEAR(r.width, c.w, 1e-9) << "width " << c.width;
    }
}

TEST_F(BoxGeometry, ThreeInletsSpanTheBoxBetweenTheInsets) {
    t_jbox *b = make("btest_ins", 200, 20);
    object_attr_setfloat(b->b_patcher, gensym("inlettargetwidth"), 7);
    object_attr_setfloat(b->b_patcher, gensym("inletinset"), 6);
    ASSERT_EQ(jbox_countinlets(ob(b)), 3);
    t_rect first{}, last{};
    ASSERT_EQ(jbox_getiorect(ob(b), 0, nullptr, 0, &first), 0);
    ASSERT_EQ(jbox_getiorect(ob(b), 2, nullptr, 0, &last), 0);
    EXPECT_NEAR(first.x, 6, 1e-9);
    // The last inlet ends at 194, as far from the right edge as the first one is from the left.
    EXPECT_NEAR(last.x + last.width, 200 - 6, 1e-9);
    t_rect none{};
    // Inlets count from 0, so index 3 is past the end of three. The next call asks for an outlet,
    // where index 2 is already too high.
    EXPECT_EQ(jbox_getiorect(ob(b), 3, nullptr, 0, &none), -1);
    EXPECT_EQ(jbox_getiorect(ob(b), 2, nullptr, 1, &none), -1);
}

TEST_F(BoxGeometry, OutletsSitOnTheBottomEdge) {
    t_jbox *b = make("btest_ins", 100, 30);
    t_jboxdrawparams dp{};
    jbox_getdrawparams(ob(b), &dp);
    t_rect r{};
    ASSERT_EQ(jbox_getiorect(ob(b), 1, nullptr, 1, &r), 0);
    // The height and offset come from the draw parameters, so the check holds for whatever sizes
    // are in force. An outlet 6 high with offset 0 would start at 27 and reach 33, half of it
    // below the edge.
    EXPECT_NEAR(r.y, 30 - dp.d_outletheight * 0.5 - dp.d_outletoffset, 1e-6);
    EXPECT_NEAR(r.height, dp.d_outletheight, 1e-6);
}

TEST_F(BoxGeometry, ConstraintsApplyOnlyOnceTheRectanglesAreValidated) {
    t_jbox *b = make("btest_min", 20, 20);
    ASSERT_NE(b, nullptr);
    // Read from the file: kept as it was.
    EXPECT_EQ(b->b_patching_rect.width, 20);
    // The bit is cleared by hand to let the constraints in. The cast brings the inverted mask,
    // which is an int, back to the width of the field.
    b->b_state &= uint8_t(~JBOX_STATE_UNVALIDATED);
    jbox_validaterects(ob(b));
    EXPECT_EQ(b->b_patching_rect.width, 40);
    EXPECT_EQ(b->b_patching_rect.height, 40);
    // From here on the minimum applies as soon as a size is set: asking for 5 leaves the width at
    // 40.
    t_size small{5, 5};
    jbox_set_patching_size(ob(b), &small);
    EXPECT_EQ(b->b_patching_rect.width, 40);
}

TEST_F(BoxGeometry, AnOksizeThatAnswersZeroKeepsTheObjectsOwnSize) {
    t_jbox *b = make("btest_oksize", 3, 3);
    // Cleared so that the object has its say; otherwise the size could be kept simply because
    // constraints are not yet applied.
    b->b_state &= uint8_t(~JBOX_STATE_UNVALIDATED);
    t_size s{4, 2};
    jbox_set_patching_size(ob(b), &s);
    EXPECT_EQ(b->b_patching_rect.width, 4);
    EXPECT_EQ(b->b_patching_rect.height, 2);
}

TEST_F(BoxGeometry, RectangleAttributesReplaceTheLeadingValues) {
    t_jbox *b = make("btest_plain", 50, 22);
    t_atom av[3];
    atom_setfloat(av, 1);
    atom_setfloat(av + 1, 2);
    atom_setfloat(av + 2, 3);
    // Three values replace x, y and width; the height keeps its 22.
    object_attr_setvalueof(ob(b), gensym("patching_rect"), 3, av);
    EXPECT_EQ(b->b_patching_rect.x, 1);
    EXPECT_EQ(b->b_patching_rect.width, 3);
    EXPECT_EQ(b->b_patching_rect.height, 22);
    // A size needs exactly two values.
    EXPECT_NE(object_attr_setvalueof(ob(b), gensym("patching_size"), 3, av), 0);
    EXPECT_EQ(b->b_patching_rect.width, 3);
    // Starting at the second atom passes 2 and 3, which differ from the current x of 1 and y of 2,
    // so both changes can be seen.
    object_attr_setvalueof(ob(b), gensym("patching_position"), 2, av + 1);
    EXPECT_EQ(b->b_patching_rect.x, 2);
    EXPECT_EQ(b->b_patching_rect.y, 3);
}

TEST_F(BoxGeometry, PresentationCopiesThePatchingRectangleAndOffZeroesIt) {
    t_jbox *b = make("btest_plain", 50, 22);
    object_attr_setlong(ob(b), gensym("presentation"), 1);
    EXPECT_EQ(b->b_presentation_rect.x, 10);
    EXPECT_EQ(b->b_presentation_rect.width, 50);
    object_attr_setlong(ob(b), gensym("presentation"), 0);
    EXPECT_EQ(b->b_presentation_rect.width, 0);
    EXPECT_EQ(b->b_presentation_rect.x, 0);
}

TEST_F(BoxGeometry, ABoxWithoutBorderHasNoBorderThickness) {
    t_jbox *b = make("btest_plain", 50, 22);
    b->b_hasborder = 0;
    t_jboxdrawparams dp{};
    // Preset to 9 so that the 0 must have been written by the call and is not left from the
    // initialisation.
    dp.d_borderthickness = 9;
    jbox_getdrawparams(ob(b), &dp);
    EXPECT_EQ(dp.d_borderthickness, 0.0f);
}

TEST_F(BoxGeometry, HitTestWithoutAViewFindsInletsOutletsAndTheBody) {
    t_jbox *b = make("btest_ins", 100, 30);
    // The preference is not tied to the box, so the test sets it before relying on it and puts it
    // back to 0 at the end.
    preferences_setlong("prioritizepatchlines", 0);
    struct Case {
        double x, y;
        t_atom_long code, index;
    } cases[] = {
        {10 + 8, 20 + 1, JBOX_HIT_INLET, 0},   {10 + 50, 20 + 1, JBOX_HIT_INLET, 1},
        {10 + 92, 20 + 29, JBOX_HIT_OUTLET, 1}, {10 + 50, 20 + 15, JBOX_HIT_BOX, 0},
        {10 + 50, 20 + 40, JBOX_HIT_NOTHING, 0},
        // One unit above the top still reaches an inlet while cords are
        // not given priority.
        {10 + 8, 20 - 1, JBOX_HIT_INLET, 0},
    };
    for (const Case &c : cases) {
        // The point is both input and output: the call turns it into the box's own coordinates, 18
        // becoming 8. That is why each call gets a new one.
        t_pt pt{c.x, c.y};
        t_atom_long code = -1, index = -1;
        ASSERT_EQ(jbox_hittest(ob(b), nullptr, &pt, 0, &code, &index), 0);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y;
        // The index is compared only for inlets and outlets, where it says which one was hit.
        if (c.code >= JBOX_HIT_INLET) {
            EXPECT_EQ(index, c.index) << c.x << "," << c.y;
        }
        EXPECT_EQ(pt.x, c.x - 10);
    }
    t_pt above{10 + 8, 20 - 1};
    t_atom_long code = -1, index = -1;
    // With cords given priority, the point one unit above the box, which found inlet 0 in the
    // loop, now hits nothing.
    preferences_setlong("prioritizepatchlines", 1);
    jbox_hittest(ob(b), nullptr, &above, 0, &code, &index);
    EXPECT_EQ(code, JBOX_HIT_NOTHING);
    // The flag word inverts the preference.
    t_pt again{10 + 8, 20 - 1};
    jbox_hittest(ob(b), nullptr, &again, JBOX_HITTEST_INVERTCORDPRIORITY, &code, &index);
    EXPECT_EQ(code, JBOX_HIT_INLET);
    preferences_setlong("prioritizepatchlines", 0);
}

TEST_F(BoxGeometry, ContainsPointAndIntersectsRectUseTheNamedRectangle) {
    t_jbox *b = make("btest_plain", 50, 22);
    // The box covers 10 to 60 across and 20 to 42 down, so 30, 30 lies inside and 5, 30 lies to
    // its left.
    EXPECT_EQ(jbox_containspoint(ob(b), gensym("patching_rect"), t_pt{30, 30}), 1);
    EXPECT_EQ(jbox_containspoint(ob(b), gensym("patching_rect"), t_pt{5, 30}), 0);
    // The same point misses under the other name, because this box was never given a presentation
    // rectangle.
    EXPECT_EQ(jbox_containspoint(ob(b), gensym("presentation_rect"), t_pt{30, 30}), 0);
    // This rectangle reaches to 15, 25 and so overlaps the box by 5 units each way; it need not
    // contain the box.
    EXPECT_EQ(jbox_intersectsrect(ob(b), gensym("patching_rect"), t_rect{0, 0, 15, 25}), 1);
    EXPECT_EQ(jbox_intersectsrect(ob(b), gensym("patching_rect"), t_rect{100, 100, 5, 5}), 0);
}
