// The canvas's passing overlays: the palette target's pulse, the disable
// screen following its canvas and taking its clicks, the inspector button
// beside its box at any zoom, and the round button's picture; the view's
// "disableui" and "showtarget" that make the screen and the target, and
// the inspector button the pointer finds on a box's left edge.
#include <gtest/gtest.h>

#include <cmath>

#include "patcherview/box_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview_support.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcherview/boxmenu.h"

namespace {

using namespace tessel::patcherview;

// The pad is unlocked and stands at (100, 80), 60 by 40; the coordinates in the tests below are
// worked out from that. A test that needs a locked patcher builds its own.
class CanvasOverlays : public tessel::test::WindowTest {
protected:
    t_object *shown() {
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 100, 80, 60, 40)}, {}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(50);
        return p;
    }
};

TEST_F(CanvasOverlays, ThePaletteTargetPulsesBetweenItsBounds) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    // The marker is a local that is stepped by hand, so the opacities do not depend on how fast
    // time passes.
    PaletteTargetComponent target(*tessel::test::canvasOf(p), 30, 40);
    // Steps of 0.1 climb to 0.8, turn, fall to 0.2 and turn again. Thirteen steps pass both
    // turning points, and the small tolerance absorbs the rounding of repeated additions of 0.1.
    const double expected[] = {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.3};
    for (double e : expected) {
        target.step();
        EXPECT_NEAR(target.opacity(), e, 1e-9);
    }
    double x = 0, y = 0, w = 0, h = 0;
    target.getCanvasRect(x, y, w, h);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(w, 20);
}

TEST_F(CanvasOverlays, TheDisableScreenCoversItsCanvasAndTakesTheClicks) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    {
        // The inner block ends the screen's life while its canvas still exists; the patcher is
        // freed later, by the fixture.
        PatcherComponentDisableScreen screen(*canvas);
        canvas->addAndMakeVisible(screen);
        EXPECT_EQ(screen.getBounds(), canvas->getLocalBounds());
        // Nothing tells the screen about the new size, so equal bounds after this show that it
        // watches the canvas itself.
        canvas->setSize(canvas->getWidth() + 40, canvas->getHeight() + 30);
        EXPECT_EQ(screen.getBounds(), canvas->getLocalBounds()) << "it follows the canvas";
        BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
        ASSERT_NE(pad, nullptr);
        // The pad's centre expressed in canvas coordinates. getComponentAt gives the frontmost
        // component there, so getting the screen means that it lies above the pad.
        const juce::Point<int> at = canvas->getLocalPoint(pad, pad->getLocalBounds().getCentre());
        EXPECT_EQ(canvas->getComponentAt(at), &screen) << "no click reaches the box";
    }
}

TEST_F(CanvasOverlays, TheInspectorButtonStaysSixteenPixelsBesideItsBox) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(pad, nullptr);
    for (double zoom : {1.0, 2.0}) {
        // The button is built anew after the zoom is set, so each round checks the place it takes
        // on creation at that zoom.
        tessel::test::canvasOf(p)->zoom().setZoom(zoom);
        InspectorButtonComponent button(*pad);
        double x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
        button.getCanvasRect(x, y, w, h);
        pad->getCanvasRect(bx, by, bw, bh);
        EXPECT_DOUBLE_EQ(w * zoom, 16) << zoom;
        // The right edge stays 10.5 canvas units past bx at either zoom while the width in units
        // shrinks. At zoom 1 the button is 16 wide and starts 5.5 left of bx; at zoom 2 it is 8
        // wide and starts 2.5 right of it.
        EXPECT_DOUBLE_EQ(x, bx + 10.5 - 16 / zoom) << zoom;
        EXPECT_DOUBLE_EQ(y + h / 2, by + bh / 2) << zoom;
    }
    tessel::test::canvasOf(p)->zoom().setZoom(1.0);
}

TEST_F(CanvasOverlays, DisableuiGreysTheCanvasAndKeepsClicksFromTheBoxesUntilItIsTurnedOff) {
    // Locked, unlike shown(), because a plain click on a locked pad gives it a press. On an
    // unlocked one the count of zero further down would prove nothing about the screen.
    t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 100, 80, 60, 40)}, {}, true));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(50);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(pad, nullptr);
    t_object *view = tessel::test::firstView(p);
    const juce::Point<int> centre = pad->localPointToGlobal(pad->getLocalBounds().getCentre());
    auto presses = [] {
        int n = 0;
        for (const auto &c : tessel::test::padCalls()) n += c.selector == "mousedown";
        return n;
    };

    EXPECT_EQ(object_method(view, gensym("disableui"), reinterpret_cast<void *>(1)), nullptr);
    ASSERT_NE(canvas->disableScreen(), nullptr);
    EXPECT_TRUE(canvas->disableScreen()->isVisible());
    EXPECT_EQ(canvas->disableScreen()->getBounds(), canvas->getLocalBounds());
    tessel::test::padCalls().clear();
    tessel::test::clickAt(*canvas, centre, tessel::test::kLeft);
    EXPECT_EQ(presses(), 0) << "the screen takes the click";

    object_method(view, gensym("disableui"), reinterpret_cast<void *>(0));
    EXPECT_EQ(canvas->disableScreen(), nullptr);
    tessel::test::clickAt(*canvas, centre, tessel::test::kLeft);
    // The log was not cleared after the first click, so exactly one press also shows that the
    // blocked click was dropped and not held back for later delivery.
    EXPECT_EQ(presses(), 1) << "clicks reach the box again";
}

TEST_F(CanvasOverlays, ShowtargetPutsOnePulsingMarkerAtTheCanvasPointAndTakesItAway) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    t_object *view = tessel::test::firstView(p);
    object_attr_setfloat(view, gensym("zoomfactor"), 2.0);
    // The three numbers go through object_method as pointer-sized values, hence the intptr_t
    // parameters and the casts.
    auto show = [view](intptr_t on, intptr_t x, intptr_t y) {
        object_method(view, gensym("showtarget"), reinterpret_cast<void *>(on), reinterpret_cast<void *>(x),
                      reinterpret_cast<void *>(y));
    };
    show(1, 30, 40);
    show(1, 50, 60);
    PaletteTargetComponent *target = canvas->paletteTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getParentComponent(), &canvas->layer(PatcherComponent::kEditingAidLayer));
    int markers = 0;
    // Counting the layer's children catches an old marker left on the canvas, which the
    // paletteTarget() pointer alone would not reveal.
    for (juce::Component *c : canvas->layer(PatcherComponent::kEditingAidLayer).getChildren())
        markers += dynamic_cast<PaletteTargetComponent *>(c) != nullptr;
    EXPECT_EQ(markers, 1) << "the second replaces the first";
    const juce::Point<int> corner = canvas->zoom().canvasToReference(50, 60);
    // The marker is 20 units square, so at zoom 2 it covers 40 by 40 pixels from the converted
    // corner.
    EXPECT_EQ(target->getBounds(), juce::Rectangle<int>(corner.x, corner.y, 40, 40)) << "at the point, zoomed";
    show(0, 0, 0);
    EXPECT_EQ(canvas->paletteTarget(), nullptr);
    // A marker is put back first, so that the call without arguments has something to remove.
    show(1, 30, 40);
    object_method(view, gensym("showtarget"));
    EXPECT_EQ(canvas->paletteTarget(), nullptr) << "no arguments take it away too";
}

TEST_F(CanvasOverlays, TheInspectorButtonShowsOnABoxsLeftEdgeAndGoesOnTheBackgroundWithKeysOrEscape) {
    t_object *p = shown();
    ASSERT_NE(p, nullptr);
    PatcherComponent *canvas = tessel::test::canvasOf(p);
    BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(pad, nullptr);
    auto screen = [pad](double x, double y) {
        return pad->localPointToGlobal(pad->getZoom()->canvasToComponent(*pad, x, y));
    };
    // The pad is at (100, 80), 60 by 40: its left-edge strip is 6 wide.
    const juce::Point<int> edge = screen(102, 100), middle = screen(130, 100), background = screen(40, 30);

    tessel::test::moveAt(*canvas, edge);
    InspectorButtonComponent *button = canvas->inspectorButton();
    ASSERT_NE(button, nullptr) << "the left edge offers the button";
    EXPECT_EQ(button->box(), pad);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getParentComponent(), &canvas->layer(PatcherComponent::kEditingAidLayer));
    tessel::test::moveAt(*canvas, screen(103, 101));
    // Compares the pointers: a move within the strip must keep the button, not replace it with an
    // equal one.
    EXPECT_EQ(canvas->inspectorButton(), button) << "the same button while the pointer stays on the edge";

    tessel::test::moveAt(*canvas, middle);
    EXPECT_EQ(canvas->inspectorButton(), nullptr) << "inside the box: none";
    tessel::test::moveAt(*canvas, edge);
    ASSERT_NE(canvas->inspectorButton(), nullptr);
    tessel::test::moveAt(*canvas, background);
    EXPECT_EQ(canvas->inspectorButton(), nullptr) << "the background takes it away";

    tessel::test::moveAt(*canvas, edge);
    ASSERT_NE(canvas->inspectorButton(), nullptr);
    // Focus moves into the canvas first, so that the Escape key has somewhere on it to arrive.
    canvas->content().grabKeyboardFocus();
    tessel::test::pressKey(*canvas, juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(canvas->inspectorButton(), nullptr) << "Escape takes it away";
    // This move is on the strip, where one would normally bring the button up; after Escape the
    // pointer has to leave the strip first. The trip through the middle below does that, and the
    // next arrival at the edge shows the button again.
    tessel::test::moveAt(*canvas, screen(103, 101));
    EXPECT_EQ(canvas->inspectorButton(), nullptr) << "and it stays away while the pointer stays on the edge";
    tessel::test::moveAt(*canvas, middle);
    tessel::test::moveAt(*canvas, edge);
    ASSERT_NE(canvas->inspectorButton(), nullptr) << "back on the edge after leaving it";

    // The button is showing at this moment and the pointer does not move, so the lock itself has
    // to remove it.
    object_method(tessel::test::firstView(p), gensym("setlocked"), reinterpret_cast<void *>(1));
    EXPECT_EQ(canvas->inspectorButton(), nullptr) << "locking takes it away";
}

TEST(CircleButton, FillsItsCircleAndDarkensTheTriangleWhenPressed) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 14, 14);
    ASSERT_NE(s, nullptr);
    auto triangle = [s](bool down) {
        // Both pictures use one surface, so it is wiped before each; otherwise the pressed picture
        // would be drawn over the earlier one and could blend with it.
        jgraphics_image_surface_clear(s, 0, 0, 14, 14);
        t_jgraphics *g = jgraphics_create(s);
        circlebutton_paint(g, 0, down ? 1 : 0);
        jgraphics_destroy(g);
        t_jrgba c{};
        // Pixel (6, 7) is next to the centre of the 14 by 14 picture, where the triangle covers
        // the circle.
        jgraphics_image_surface_get_pixel(s, 6, 7, &c);
        return c;
    };
    const t_jrgba up = triangle(false), down = triangle(true);
    EXPECT_GT(up.alpha, 0.9);
    EXPECT_LT(down.red + down.green + down.blue, up.red + up.green + up.blue);
    t_jrgba corner{};
    // The surface still holds the pressed picture. The corner pixel is about 9.2 from the centre,
    // well beyond a radius of 7, so the circle should leave it mostly clear.
    jgraphics_image_surface_get_pixel(s, 0, 0, &corner);
    EXPECT_LT(corner.alpha, 0.5) << "outside the circle";
    jgraphics_surface_destroy(s);
}

} // namespace
