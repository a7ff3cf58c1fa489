// The canvas's zoom, extent and scrolling: the numeric rules on their own,
// then shown patchers zoomed and scrolled through the view's attribute and
// messages, and a drag past the window's edge posted to its peer.
#include <gtest/gtest.h>

#include "patcherview/box_component.h"
#include "patcherview/canvas_scrolling.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace {

using tessel::patcherview::PatcherComponent;

TEST(CanvasZoomRules, AZoomWithinAHairOfOneIsExactlyOne) {
    // The comparison is exact, so values near 1 must become 1.0 itself. 0.005 away still snaps,
    // while 0.01 away is kept as it is.
    const struct {
        double in, out;
    } cases[] = {{1.005, 1.0}, {0.995, 1.0}, {0.99, 0.99}, {1.01, 1.01}, {2.0, 2.0}, {0.5, 0.5}};
    for (const auto &c : cases) EXPECT_EQ(tessel::patcherview::snappedZoom(c.in), c.out) << c.in;
}

TEST(CanvasZoomRules, AutoscrollMovesByAFifthOfTheOvershootCappedOnlyTowardTheFarEdges) {
    const int visible = 400;
    // The step is the overshoot divided by 5 in whole numbers. 40 past the far edge gives 8; 4
    // past it, or 3 before the near one, truncates to 0. 800 past the far edge would give 160 and
    // is capped at 100, while 800 before the near edge keeps its full -160.
    const struct {
        int pointer, step;
    } cases[] = {
        {visible + 40, 8},   {visible + 800, 100}, {-800, -160}, {-40, -8}, {visible + 4, 0},
        {visible, 0},        {0, 0},               {200, 0},     {-3, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(tessel::patcherview::autoscrollStep(c.pointer, visible), c.step) << c.pointer;
}

TEST(CanvasZoomRules, ARangeIsShownWithTheLeastMovement) {
    // The visible range runs from 100 to 300, so it is 200 long, and the result is its new start.
    // A range from 280 to 330 needs 330 - 200 = 130 to bring its end into view.
    const struct {
        double start, length, want;
        const char *what;
    } cases[] = {
        {120, 50, 100, "inside: no movement"},
        {40, 50, 40, "before: its start"},
        {280, 50, 130, "after: its end at the far edge"},
        {150, 400, 350, "wider, starting inside: the far edges meet"},
        {50, 400, 50, "wider, starting before: its start"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessel::patcherview::startToShow(c.start, c.length, 100, 300), c.want) << c.what;
}

class CanvasZoomScroll : public tessel::test::WindowTest {
protected:
    // Returns null if the patcher could not be made. A second call replaces patcher_, and view()
    // follows it because it looks the view up each time.
    PatcherComponent *show(const std::vector<std::string> &boxes) {
        t_object *p = make(tessel::test::patcherJson(boxes, {}, false));
        if (!p) return nullptr;
        patcher_ = p;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        return tessel::test::canvasOf(p);
    }
    t_object *view() { return tessel::test::firstView(patcher_); }
    juce::Point<double> visibleTopLeft(PatcherComponent &c) {
        const t_rect v = c.visibleCanvasArea();
        return {v.x, v.y};
    }
    t_object *patcher_ = nullptr;
};

TEST_F(CanvasZoomScroll, ZoomTwoMakesBoxComponentsTheZoomedRectangleAndTheirMargins) {
    PatcherComponent *c = show({tessel::test::padBoxJson("a", 40, 40, 60, 40)});
    ASSERT_NE(c, nullptr);
    // The component is larger than the box by a margin of 7 on each side, and the zoom scales
    // both. At zoom 2 the width is 2 * 60 plus 2 * 14, or 148.
    object_attr_setfloat(view(), gensym("zoomfactor"), 2.0);
    EXPECT_EQ(object_attr_getfloat(view(), gensym("zoomfactor")), 2.0);
    tessel::patcherview::BoxComponent *a = tessel::test::boxComponentOf(patcher_, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getWidth(), 2 * 60 + 28);
    EXPECT_EQ(a->getHeight(), 2 * 40 + 28);
    // The corner of the box's own rectangle in the world component. The component begins 14 to the
    // left of and above it.
    const juce::Point<int> corner = c->zoom().canvasToComponent(c->world(), 40, 40);
    EXPECT_EQ(a->getPosition(), corner - juce::Point<int>(14, 14)) << "the margin is zoomed too";
    tessel::test::saveSnapshot(*c, "zoom2");

    // Snaps to exactly 1, so the margins return to 7 a side and the width to 60 + 14 = 74.
    object_attr_setfloat(view(), gensym("zoomfactor"), 1.005);
    EXPECT_EQ(object_attr_getfloat(view(), gensym("zoomfactor")), 1.0) << "a hair from 1 is 1";
    EXPECT_EQ(a->getWidth(), 60 + 14);
}

TEST_F(CanvasZoomScroll, ZoomingKeepsTheCentreOfTheSelectedBoxesAtTheCentreOfTheView) {
    // The second box leaves room around the first at any zoom here.
    PatcherComponent *c =
        show({tessel::test::padBoxJson("a", 100, 80, 60, 40), tessel::test::padBoxJson("room", 900, 700, 60, 40)});
    ASSERT_NE(c, nullptr);
    c->boxSelection.selectOnly(tessel::test::boxComponentOf(patcher_, "a"));
    // The selected box is 60 by 40 at 100, 80, so its centre is 130, 100, and that point should
    // end up in the middle of the view.
    object_attr_setfloat(view(), gensym("zoomfactor"), 3.0);
    const t_rect v = c->visibleCanvasArea();
    EXPECT_NEAR(v.x + v.width / 2, 130, 0.5);
    EXPECT_NEAR(v.y + v.height / 2, 100, 0.5);
    const juce::Point<int> before = c->viewport().getViewPosition();
    // The difference of 0.0005 is too small to count as a new zoom, so the view is not scrolled
    // again.
    object_attr_setfloat(view(), gensym("zoomfactor"), 3.0005);
    EXPECT_EQ(c->viewport().getViewPosition(), before) << "the same zoom again changes nothing";
}

TEST_F(CanvasZoomScroll, TheExtentCoversTheVisibleAreaAndBoxesLeftAndAboveTheOrigin) {
    PatcherComponent *c = show({});
    ASSERT_NE(c, nullptr);
    // With no boxes the content is exactly as large as the visible area, so there is nothing to
    // scroll.
    EXPECT_EQ(c->content().getWidth(), c->viewport().getMaximumVisibleWidth());
    EXPECT_EQ(c->content().getHeight(), c->viewport().getMaximumVisibleHeight());

    PatcherComponent *d = show({tessel::test::padBoxJson("far", -300, -200, 60, 40)});
    ASSERT_NE(d, nullptr);
    // The top-left corner can reach -300, -200 only if the content extends that far, because a
    // viewport cannot scroll past its content.
    d->scrollToPoint(-300, -200, false);
    EXPECT_EQ(visibleTopLeft(*d), juce::Point<double>(-300, -200)) << "reachable by scrolling";
    // The content reaches from the box's left edge at -300 to one visible width right of the
    // origin.
    EXPECT_EQ(d->content().getWidth(), 300 + d->viewport().getMaximumVisibleWidth());
}

TEST_F(CanvasZoomScroll, ScrollingShowsARectangleTheSelectionAndTheOriginTheViewAsksFor) {
    PatcherComponent *c = show({tessel::test::padBoxJson("a", 40, 40, 60, 40),
                                tessel::test::padBoxJson("b", 1500, 900, 60, 40),
                                tessel::test::padBoxJson("room", 2500, 1500, 60, 40)});
    ASSERT_NE(c, nullptr);
    // Spans 50 to 150 on both axes, which is already in view, so the request must not scroll at
    // all.
    t_rect inside{50, 50, 100, 100};
    object_method(view(), gensym("scrollviewtoshow"), &inside, nullptr);
    EXPECT_EQ(c->viewport().getViewPosition(), juce::Point<int>(0, 0)) << "already visible";

    const t_rect v = c->visibleCanvasArea();
    // The right edge is 1000 + 100 = 1100, so the view starts at 1100 less its own width.
    // Vertically 10 to 60 is already visible, and y stays 0.
    t_rect right{1000, 10, 100, 50};
    object_method(view(), gensym("scrollviewtoshow"), &right, nullptr);
    EXPECT_EQ(visibleTopLeft(*c), juce::Point<double>(1100 - v.width, 0)) << "its right edge at the view's";

    // Box b ends at 1560 and 940, and the view comes to end at 1580 and 960, so a selection is
    // shown with 20 units to spare.
    c->boxSelection.selectOnly(tessel::test::boxComponentOf(patcher_, "b"));
    object_method(view(), gensym("scrollselectedobjectsintoview"), nullptr);
    const t_rect shown = c->visibleCanvasArea();
    EXPECT_EQ(shown.x + shown.width, 1580);
    EXPECT_EQ(shown.y + shown.height, 960);

    // The method takes doubles, so it is fetched and called through a pointer with its exact
    // signature rather than through object_method.
    method m = object_method_direct_getmethod(view(), gensym("updateoffset"));
    ASSERT_NE(m, nullptr);
    reinterpret_cast<void *(*)(t_object *, double, double)>(m)(view(), 100, 50);
    // The offset says where the canvas origin sits within the view, hence the opposite sign. The
    // view can go left of and above the origin here even though no box lies there.
    EXPECT_EQ(visibleTopLeft(*c), juce::Point<double>(-100, -50));
}

TEST_F(CanvasZoomScroll, FittingARectangleZoomsToShowItAtTheTopLeft) {
    PatcherComponent *c =
        show({tessel::test::padBoxJson("a", 100, 100, 60, 40), tessel::test::padBoxJson("b", 1700, 1300, 60, 40)});
    ASSERT_NE(c, nullptr);
    // The full size of the viewport, with the room for scroll bars included, which is why the
    // fitted zoom below comes out a little under the plain ratio.
    const double width = c->viewport().getWidth(), height = c->viewport().getHeight();
    t_atom three[3];
    for (t_atom &a : three) atom_setfloat(&a, 10);
    EXPECT_NE(object_attr_setvalueof(view(), gensym("visiblecanvasrect"), 3, three), KERNEL_ERR_NONE)
        << "three numbers are refused";
    // A refused value must also leave the zoom untouched.
    EXPECT_EQ(object_attr_getfloat(view(), gensym("zoomfactor")), 1.0);

    // Twice the visible area: half the zoom, with the rectangle at the top-left.
    t_atom big[4];
    atom_setfloat(big, 0);
    atom_setfloat(big + 1, 0);
    atom_setfloat(big + 2, 2 * width);
    atom_setfloat(big + 3, 2 * height);
    ASSERT_EQ(object_attr_setvalueof(view(), gensym("visiblecanvasrect"), 4, big), KERNEL_ERR_NONE);
    const double zoom = object_attr_getfloat(view(), gensym("zoomfactor"));
    EXPECT_LT(zoom, 0.5) << "the scroll bars take some room";
    EXPECT_GT(zoom, 0.45);
    EXPECT_NEAR(c->visibleCanvasArea().x, 0, 1);
    EXPECT_NEAR(c->visibleCanvasArea().y, 0, 1);

    // A small rectangle: zoomed in, and never below 1 for the scroll bars.
    t_atom small[4];
    // Half the viewport's size would fit at a zoom near 2 less the room for the bars. The check
    // only asks for at least 1, so it does not depend on how wide the bars are.
    atom_setfloat(small, 100);
    atom_setfloat(small + 1, 100);
    atom_setfloat(small + 2, width / 2);
    atom_setfloat(small + 3, height / 2);
    ASSERT_EQ(object_attr_setvalueof(view(), gensym("visiblecanvasrect"), 4, small), KERNEL_ERR_NONE);
    EXPECT_GE(object_attr_getfloat(view(), gensym("zoomfactor")), 1.0);
    EXPECT_NEAR(c->visibleCanvasArea().x, 100, 1);
    tessel::test::saveSnapshot(*c, "fitted");
}

TEST_F(CanvasZoomScroll, CanvasAndScreenPointsConvertBothWaysAtAnyZoom) {
    PatcherComponent *c = show({tessel::test::padBoxJson("a", 40, 40, 60, 40),
                                tessel::test::padBoxJson("room", 900, 700, 60, 40)});
    ASSERT_NE(c, nullptr);
    object_attr_setfloat(view(), gensym("zoomfactor"), 2.0);
    // Scrolled away from the origin, so a conversion that handled the zoom but forgot the scroll
    // position would fail.
    c->scrollToPoint(20, 10, false);
    using ToScreen = void *(*)(t_object *, double, double, int32_t *, int32_t *);
    using ToCanvas = void *(*)(t_object *, int32_t, int32_t, double *, double *);
    // Both methods mix doubles or 32-bit integers with output pointers, so they are called
    // directly through their exact types.
    auto toScreen = reinterpret_cast<ToScreen>(object_method_direct_getmethod(view(), gensym("canvastoscreen")));
    auto toCanvas = reinterpret_cast<ToCanvas>(object_method_direct_getmethod(view(), gensym("screentocanvas")));
    ASSERT_TRUE(toScreen && toCanvas);
    int32_t sx = 0, sy = 0;
    toScreen(view(), 40, 40, &sx, &sy);
    tessel::patcherview::BoxComponent *a = tessel::test::boxComponentOf(patcher_, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(juce::Point<int>(sx, sy), a->getScreenPosition() + juce::Point<int>(14, 14))
        << "the box's corner, inside its zoomed margin";
    double x = 0, y = 0;
    // At zoom 2, 20 pixels across and 10 down are 10 and 5 units, so the corner at 40, 40 becomes
    // 50, 45.
    toCanvas(view(), sx + 20, sy + 10, &x, &y);
    EXPECT_DOUBLE_EQ(x, 50) << "20 pixels at zoom 2 are 10 units";
    EXPECT_DOUBLE_EQ(y, 45);

    // A view that is not on the screen scales by 1.
    t_atom args[2];
    atom_setobj(args, patcher_);
    atom_setsym(args + 1, gensym(""));
    auto *hidden = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
    ASSERT_NE(hidden, nullptr);
    // Starts at 0, so the 1 below shows that the method wrote a value even without a window.
    double scale = 0;
    object_method(hidden, gensym("getdevicescalefactor"), &scale);
    EXPECT_EQ(scale, 1.0);
    // This view was created by the test and not by opening a window, so the test frees it.
    object_free(hidden);
}

TEST_F(CanvasZoomScroll, DraggingPastTheRightEdgeScrollsAFifthOfTheOvershootPerStep) {
    // The distant box makes the content wider than the window; without it there would be nothing
    // to scroll to.
    PatcherComponent *c = show({tessel::test::padBoxJson("far", 2000, 40, 60, 40)});
    ASSERT_NE(c, nullptr);
    tessel::patcherview::PatcherViewport &viewport = c->viewport();
    const juce::Point<int> inside = viewport.localPointToGlobal(juce::Point<int>(50, 150));
    // Measured from the visible width, which leaves out a scroll bar, so the pointer ends exactly
    // 40 past the edge that autoscrolling uses.
    const juce::Point<int> past = viewport.localPointToGlobal(juce::Point<int>(viewport.getMaximumVisibleWidth() + 40, 150));
    tessel::test::dragAt(*c, inside, past, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1);
    // 40 / 5 = 8 from a start at 0, so the drag causes exactly one step.
    EXPECT_EQ(viewport.getViewPosition().x, 8);
    tessel::test::saveSnapshot(*c, "autoscrolled");
}

} // namespace
