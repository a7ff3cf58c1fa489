// Message bubbles and popups on the screen: a bubble beside its target
// follows it and shows nothing while another window covers a corner of it;
// the activity dot keeps the colours it was first given and blinks on a
// new text; a popup beside a box stays while the pointer rests on it and
// vanishes 1.5 s after the pointer leaves, and freeing its handle then
// frees only the handle.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/uikit/popup.h"
#include "uikit/bubble_message_component.h"
#include "uikit/popup_component.h"
#include "uikit_support.h"

namespace {

using tessel::uikit::MyBubbleMessageComponent;

// A window on the desktop at the rectangle.
std::unique_ptr<juce::Component> windowAt(juce::Rectangle<int> r, juce::Colour colour) {
    struct Filled : juce::Component {
        juce::Colour c;
        void paint(juce::Graphics &g) override { g.fillAll(c); }
    };
    auto w = std::make_unique<Filled>();
    w->c = colour;
    w->setOpaque(true);
    w->setBounds(r);
    w->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    w->setVisible(true);
    return w;
}

TEST(BubbleMessages, ABubbleFollowsItsTargetAndShowsNothingWhileACornerIsCovered) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    auto window = windowAt({300, 300, 300, 200}, juce::Colours::lightgrey);
    juce::Component target;
    target.setBounds(100, 80, 80, 30);
    window->addAndMakeVisible(target);
    tessel::test::runLoopFor(50);

    juce::Component::SafePointer<MyBubbleMessageComponent> shown = new MyBubbleMessageComponent;
    shown->setHasArrow(true);
    shown->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    shown->showFor(&target, "beside its target");
    ASSERT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->getScreenBounds().intersects(target.getScreenBounds()));
    tessel::test::runLoopFor(50);
    tessel::test::saveSnapshot(*shown, "bubble");
    const juce::Rectangle<int> before = shown->getBounds();
    window->setTopLeftPosition(320, 330);
    EXPECT_EQ(shown->getPosition(), before.getPosition() + juce::Point<int>(20, 30)) << "it follows";

    // Another window over the target's top-left corner.
    const juce::Point<int> corner = target.getScreenPosition();
    auto cover = windowAt({corner.x - 20, corner.y - 20, 40, 40}, juce::Colours::darkred);
    tessel::test::runLoopFor(50);
    juce::Component::SafePointer<MyBubbleMessageComponent> hidden = new MyBubbleMessageComponent;
    hidden->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    hidden->showFor(&target, "covered");
    EXPECT_FALSE(hidden->isVisible()) << "a covered target shows no bubble";
    const juce::Rectangle<int> placed = hidden->getBounds();
    window->setTopLeftPosition(300, 300);
    EXPECT_EQ(hidden->getPosition(), placed.getPosition() - juce::Point<int>(20, 30)) << "yet it follows";

    // Its target going deletes it.
    window->removeChildComponent(&target);
    window->addAndMakeVisible(target);
    window.reset();
    EXPECT_EQ(shown.getComponent(), nullptr);
    EXPECT_EQ(hidden.getComponent(), nullptr);
}

// The colour at the activity dot's centre in a picture of the bubble.
juce::Colour dotColour(MyBubbleMessageComponent &b) {
    const juce::Image image = b.createComponentSnapshot(b.getLocalBounds(), true, 1.0f);
    const juce::Rectangle<int> body = b.bodyArea();
    return image.getPixelAt(body.getX() + 8, body.getY() + body.getHeight() / 2 + 1);
}

TEST(BubbleMessages, TheActivityDotKeepsItsFirstColoursAndBlinksOnANewText) {
    juce::Component::SafePointer<MyBubbleMessageComponent> b = new MyBubbleMessageComponent;
    b->startActivityIndicator(juce::Colours::red, juce::Colours::lime, false);
    b->startActivityIndicator(juce::Colours::blue, juce::Colours::yellow, false); // keeps the first
    b->showNear({200, 200, 40, 20}, "busy");
    const juce::Colour lit = dotColour(*b);
    EXPECT_GT(lit.getRed(), 200) << "lit in the first on colour";
    EXPECT_LT(lit.getBlue(), 60);
    tessel::test::runLoopFor(260);
    const juce::Colour unlit = dotColour(*b);
    EXPECT_GT(unlit.getGreen(), 200) << "out again in the first off colour";
    EXPECT_LT(unlit.getRed(), 60);
    tessel::test::saveSnapshot(*b, "dot");
    delete b.getComponent();
}

// The popup a handle holds: the one bubble on the desktop that is a popup.
tessel::uikit::PopupComponent *shownPopup() {
    juce::Desktop &d = juce::Desktop::getInstance();
    for (int i = 0; i < d.getNumComponents(); ++i)
        if (auto *p = dynamic_cast<tessel::uikit::PopupComponent *>(d.getComponent(i))) return p;
    return nullptr;
}

TEST(BubbleMessages, APopupStaysWhileThePointerRestsOnItAndVanishesAfterItLeaves) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    if (!tessel::test::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    t_object *p = tessel::test::patcherFromJsonText(R"({"patcher": {"fileversion": 1, "rect": [200.0, 200.0, 400.0, 300.0], "locked": 1,
        "boxes": [{"box": {"id": "obj-1", "tesselclass": "newobj", "text": "print popped",
                           "patching_rect": [150.0, 120.0, 90.0, 22.0], "numinlets": 1, "numoutlets": 0}}],
        "lines": []}})");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    t_object *box = jpatcher_get_firstobject(p);
    ASSERT_NE(view, nullptr);
    tessel::test::runLoopFor(300);
    t_popup *handle = popup_new();
    popup_show(handle, box, view, "a message");
    juce::Component::SafePointer<tessel::uikit::PopupComponent> popup = shownPopup();
    ASSERT_NE(popup.getComponent(), nullptr);
    ASSERT_TRUE(popup->isVisible());
    tessel::test::runLoopFor(50);
    tessel::test::saveSnapshot(*popup, "popup");
    const juce::Point<int> onPopup = popup->getScreenBounds().getCentre();
    ASSERT_TRUE(tessel::test::movePointerTo(onPopup));
    tessel::test::runLoopFor(1800);
    ASSERT_NE(popup.getComponent(), nullptr) << "past its display time while the pointer rests on it";
    EXPECT_EQ(popup->getAlpha(), 1.0f);

    popup_show(handle, box, view, "a second message");
    EXPECT_EQ(shownPopup(), popup.getComponent()) << "one bubble per handle";
    EXPECT_EQ(popup->getText(), "a second message");

    ASSERT_TRUE(tessel::test::movePointerTo(onPopup + juce::Point<int>(0, 200)));
    const juce::uint32 left = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return popup.getComponent() == nullptr; }, 4000));
    EXPECT_GE(juce::Time::getMillisecondCounter() - left, 1500u + 200u) << "display time, then the fade";
    popup_free(handle); // the bubble is gone already: only the handle
    object_free(p);
    tessel::test::runLoopFor(30);
}

} // namespace
