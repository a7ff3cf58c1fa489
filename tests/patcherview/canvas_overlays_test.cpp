// The canvas's passing overlays: the palette target's pulse, the disable
// screen following its canvas and taking its clicks, the inspector button
// beside its box at any zoom, and the round button's picture.
#include <gtest/gtest.h>

#include <cmath>

#include "patcherview/box_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcherview/boxmenu.h"

namespace {

using namespace tessel::patcherview;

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
    PaletteTargetComponent target(*tessel::test::canvasOf(p), 30, 40);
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
        PatcherComponentDisableScreen screen(*canvas);
        canvas->addAndMakeVisible(screen);
        EXPECT_EQ(screen.getBounds(), canvas->getLocalBounds());
        canvas->setSize(canvas->getWidth() + 40, canvas->getHeight() + 30);
        EXPECT_EQ(screen.getBounds(), canvas->getLocalBounds()) << "it follows the canvas";
        BoxComponent *pad = tessel::test::boxComponentOf(p, "pad");
        ASSERT_NE(pad, nullptr);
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
        tessel::test::canvasOf(p)->zoom().setZoom(zoom);
        InspectorButtonComponent button(*pad);
        double x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
        button.getCanvasRect(x, y, w, h);
        pad->getCanvasRect(bx, by, bw, bh);
        EXPECT_DOUBLE_EQ(w * zoom, 16) << zoom;
        EXPECT_DOUBLE_EQ(x, bx + 10.5 - 16 / zoom) << zoom;
        EXPECT_DOUBLE_EQ(y + h / 2, by + bh / 2) << zoom;
    }
    tessel::test::canvasOf(p)->zoom().setZoom(1.0);
}

TEST(CircleButton, FillsItsCircleAndDarkensTheTriangleWhenPressed) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 14, 14);
    ASSERT_NE(s, nullptr);
    auto triangle = [s](bool down) {
        jgraphics_image_surface_clear(s, 0, 0, 14, 14);
        t_jgraphics *g = jgraphics_create(s);
        circlebutton_paint(g, 0, down ? 1 : 0);
        jgraphics_destroy(g);
        t_jrgba c{};
        jgraphics_image_surface_get_pixel(s, 6, 7, &c);
        return c;
    };
    const t_jrgba up = triangle(false), down = triangle(true);
    EXPECT_GT(up.alpha, 0.9);
    EXPECT_LT(down.red + down.green + down.blue, up.red + up.green + up.blue);
    t_jrgba corner{};
    jgraphics_image_surface_get_pixel(s, 0, 0, &corner);
    EXPECT_LT(corner.alpha, 0.5) << "outside the circle";
    jgraphics_surface_destroy(s);
}

} // namespace
