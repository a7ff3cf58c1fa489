// The subpatcher inlet and outlet boxes on the screen: a triangle in their
// triangle colour pointing down (the inlet's at the bottom, the outlet's at
// the top) and their number, or "i" and "o" outside a subpatcher, when the
// box is wide enough for it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

class SubpatcherIoPaint : public tessel::test::WindowTest {
protected:
    juce::Image snapshot(t_object *p) {
        tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
        return canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
    }
    juce::Colour at(t_object *p, const juce::Image &image, double x, double y) {
        tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
        const juce::Point<int> c = canvas->zoom().canvasToComponent(*canvas, x, y);
        return image.getPixelAt(c.x, c.y);
    }
    // How many pixels of the canvas rectangle stand clearly apart from the
    // box's own fill, sampled at the corner given (a thin glyph is drawn
    // partly blended).
    int labelPixels(t_object *p, const juce::Image &image, double x, double y, double w, double h, double cornerX,
                    double cornerY) {
        const float fill = at(p, image, cornerX, cornerY).getBrightness();
        int n = 0;
        for (double py = y; py < y + h; py += 1)
            for (double px = x; px < x + w; px += 1)
                if (std::abs(at(p, image, px, py).getBrightness() - fill) > 0.15f) ++n;
        return n;
    }
};

std::string ioBox(const char *cls, const char *id, double x, double width) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"" + cls + "\", \"patching_rect\": [" +
           std::to_string(x) + ", 40.0, " + std::to_string(width) + ", " + std::to_string(width) +
           "], \"tricolor\": [1.0, 0.0, 0.0, 1.0]}";
}

TEST_F(SubpatcherIoPaint, TrianglesPointDownAndWideBoxesShowTheirLabel) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = make(tessel::test::patcherJson(
        {ioBox("inlet", "in", 40, 30), ioBox("outlet", "out", 100, 30), ioBox("inlet", "narrow", 160, 12)}, {}, true));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(60);
    ASSERT_NE(tessel::test::canvasOf(p), nullptr);
    const juce::Image image = snapshot(p);
    const juce::Colour red = juce::Colour::fromRGB(255, 0, 0);
    // The inlet's triangle spans 0.6 to 0.9 of the height, the outlet's 0.1
    // to 0.4; each is widest at its top edge.
    EXPECT_EQ(at(p, image, 40 + 15, 40 + 30 * 0.65), red) << "the inlet's triangle";
    EXPECT_NE(at(p, image, 40 + 15, 40 + 30 * 0.2), red) << "above it";
    EXPECT_EQ(at(p, image, 100 + 15, 40 + 30 * 0.15), red) << "the outlet's triangle";
    EXPECT_NE(at(p, image, 100 + 15, 40 + 30 * 0.8), red) << "below it";
    // "i" above the inlet's triangle, "o" below the outlet's; none in a box
    // too narrow for a label.
    EXPECT_GT(labelPixels(p, image, 40 + 6, 40 + 1.5, 18, 15, 41, 41), 0) << "the inlet's label";
    EXPECT_GT(labelPixels(p, image, 100 + 6, 40 + 13.5, 18, 15, 101, 69), 0) << "the outlet's label";
    EXPECT_EQ(labelPixels(p, image, 160, 40, 12, 7, 160.5, 40.5), 0) << "no label at 12 wide";
    EXPECT_EQ(at(p, image, 160 + 6, 40 + 12 * 0.65), red) << "but its triangle";
}

} // namespace
