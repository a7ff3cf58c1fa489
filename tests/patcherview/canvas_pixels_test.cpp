// What a shown patcher looks like: a snapshot of its canvas.
#include <gtest/gtest.h>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"

namespace {

class CanvasPixels : public tessel::test::WindowTest {
protected:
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
    const juce::int64 t = juce::Time::currentTimeMillis() + 100000;
    using Source = juce::MouseInputSource::InputSourceType;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys(), pressure, orientation, t);
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys::leftButtonModifier, pressure, orientation, t + 10);
    tessel::test::runFor(80); // the next redraw pass
    EXPECT_EQ(pixelAt(p, 70, 60), juce::Colour::fromRGB(255, 0, 0)) << "pressed";
    peer->handleMouseEvent(Source::mouse, at, juce::ModifierKeys(), pressure, orientation, t + 60);
    tessel::test::runFor(80);
    EXPECT_EQ(pixelAt(p, 70, 60), juce::Colour::fromRGB(0, 128, 0)) << "released";
}

} // namespace
