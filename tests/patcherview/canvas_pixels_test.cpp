// What a shown patcher looks like: a snapshot of its canvas.
#include <gtest/gtest.h>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "app/interface_colours.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"

namespace {

class CanvasPixels : public tessel::test::WindowTest {
protected:
    // Each call renders a fresh snapshot, children included, so it shows the state at that moment.
    // The scale of 1 makes image pixels and canvas component pixels the same, and the converted
    // point can be used directly.
    juce::Colour pixelAt(t_object *p, double x, double y) {
        tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
        const juce::Image image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        const juce::Point<int> at = canvas->zoom().canvasToComponent(*canvas, x, y);
        return image.getPixelAt(at.x, at.y);
    }
};

TEST_F(CanvasPixels, TheLockedBackgroundAndTheBoxColourFollowThePress) {
    t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 40, 40, 60, 40)}, {}, true));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(50);
    ASSERT_NE(tessel::test::canvasOf(p), nullptr);
    ASSERT_TRUE(tessel::test::canvasOf(p)->isLocked());
    // In bytes this is 0.8 × 255 = 204 and 0.2 × 255 = 51, the values expected at (200, 200). That
    // point is clear of the pad, which ends at (100, 80); (70, 60) is the pad's centre.
    const t_jrgba yellow{0.8, 0.8, 0.2, 1.0};
    object_attr_setcolor(p, gensym("locked_bgcolor"), &yellow);
    EXPECT_EQ(pixelAt(p, 200, 200), juce::Colour::fromRGB(204, 204, 51)) << "the patcher's locked colour";
    EXPECT_EQ(pixelAt(p, 70, 60), juce::Colour::fromRGB(0, 128, 0)) << "the pad at rest";

    tessel::patcherview::BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(c, nullptr);
    juce::ComponentPeer *peer = c->getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<int> screen = c->localPointToGlobal(c->getZoom()->canvasToComponent(*c, 70, 60));
    const juce::Point<float> at = peer->globalToLocal(screen.toFloat());
    // The time stamps only go forward, t, t + 10 and t + 60, from a base 100 seconds ahead of the
    // clock, which sets these events well apart from input stamped with the present time.
    const juce::int64 t = juce::Time::currentTimeMillis() + 100000;
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    // A move with no button down brings the pointer over the pad before the press. The press and
    // the release are sent separately so that a snapshot can be taken while the button is still
    // held.
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys(), pressure, orientation, t);
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys::leftButtonModifier, pressure, orientation, t + 10);
    tessel::test::runFor(80); // the next redraw pass
    EXPECT_EQ(pixelAt(p, 70, 60), juce::Colour::fromRGB(255, 0, 0)) << "pressed";
    // The release is an event at the same point with no buttons in its modifiers.
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys(), pressure, orientation, t + 60);
    tessel::test::runFor(80);
    EXPECT_EQ(pixelAt(p, 70, 60), juce::Colour::fromRGB(0, 128, 0)) << "released";
}

} // namespace

namespace {

TEST_F(CanvasPixels, AnObjectBoxFillsItselfWithBandsAndAFailedOneTakesTheFailureColours) {
    // A two-colour failure colour, as an interface file defines it.
    tessel::app::interfaceColourDefine(gensym("object_bogus_color"), {0.0, 1.0, 0.0, 1.0}, {1.0, 1.0, 0.0, 1.0}, 0);
    // Both boxes carry the same blue fill and red band colour, and their texts differ: one names
    // an object that can be made, the other does not. A change of colour in the second therefore
    // comes from the failure.
    t_object *p = make(tessel::test::patcherJson(
        {R"({"id": "obj-1", "varname": "made", "tesselclass": "newobj", "text": "t b",
             "patching_rect": [40.0, 40.0, 80.0, 22.0], "bgcolor": [0.0, 0.0, 1.0, 1.0],
             "color": [1.0, 0.0, 0.0, 1.0]})",
         R"({"id": "obj-2", "varname": "failed", "tesselclass": "newobj", "text": "no_such_class_here",
             "patching_rect": [40.0, 120.0, 160.0, 22.0], "bgcolor": [0.0, 0.0, 1.0, 1.0],
             "color": [1.0, 0.0, 0.0, 1.0]})"},
        {}, true));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(50);
    ASSERT_NE(tessel::test::canvasOf(p), nullptr);
    // This box covers y 40 to 62. Row 41 falls in the top band, 51 in the fill between the bands,
    // and 60 in the bottom band; x 110 is ten units short of the right edge, past the short text.
    EXPECT_EQ(pixelAt(p, 110, 41), juce::Colour::fromRGB(255, 0, 0)) << "the top band, four high";
    EXPECT_EQ(pixelAt(p, 110, 51), juce::Colour::fromRGB(0, 0, 255)) << "the fill, right of the text";
    EXPECT_EQ(pixelAt(p, 110, 60), juce::Colour::fromRGB(255, 0, 0)) << "the bottom band";
    // The failed box covers y 120 to 142 and ends at x 200, so (190, 131) is mid-height fill and
    // (190, 121) lies in the top band, both past the text.
    EXPECT_EQ(pixelAt(p, 190, 131), juce::Colour::fromRGB(0, 255, 0)) << "a failed box: the failure fill";
    EXPECT_EQ(pixelAt(p, 190, 121), juce::Colour::fromRGB(255, 255, 0)) << "and its second colour in the bands";

    // A solid failure colour keeps the box's own bands.
    tessel::app::interfaceColourDefine(gensym("object_bogus_color"), {0.0, 1.0, 0.0, 1.0}, {1.0, 1.0, 0.0, 1.0},
                                       JCOLOR_FLAG_SOLID);
    t_object *solid = make(tessel::test::patcherJson(
        {R"({"id": "obj-1", "varname": "failed", "tesselclass": "newobj", "text": "no_such_class_here",
             "patching_rect": [40.0, 120.0, 160.0, 22.0], "color": [1.0, 0.0, 0.0, 1.0]})"},
        {}, true));
    ASSERT_NE(solid, nullptr);
    object_method(solid, gensym("vis"));
    tessel::test::runFor(50);
    // The band shows the box's own red instead of the second colour, while the fill on the next
    // line still takes the failure green.
    EXPECT_EQ(pixelAt(solid, 190, 121), juce::Colour::fromRGB(255, 0, 0));
    EXPECT_EQ(pixelAt(solid, 190, 131), juce::Colour::fromRGB(0, 255, 0));
}

} // namespace
