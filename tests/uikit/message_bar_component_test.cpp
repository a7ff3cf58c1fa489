// The message bar on its own: a message dismissed for good is not shown,
// the check box stores its state under the message's identifier, the close
// button closes only on a release inside it, a message without a title
// starts where a titled one's text would, a narrow bar drops its check box,
// and a link tells the listeners whatever its address, opening only web
// addresses itself.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "tessel/app/simpleprefs.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "uikit/message_bar_component.h"
#include "uikit_support.h"

namespace {

using tessel::uikit::MessageBarComponent;

struct Heard : tessel::uikit::MessageBarComponentListener {
    // Calls of all three kinds go into one list, so a test can check their order and that no extra
    // one came.
    std::vector<std::string> calls;
    void messageBarClicked(MessageBarComponent &) override { calls.push_back("clicked"); }
    void messageBarClosed(MessageBarComponent &) override { calls.push_back("closed"); }
    void messageBarLinkClicked(MessageBarComponent &, juce::Button &b) override {
        calls.push_back("link " + b.getButtonText().toStdString());
    }
};

class MessageBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This dictionary outlives the test, and the fixture does not free it. It touches the one
        // entry under its own identifier and removes that before and after each test, so a stored
        // tick cannot hide the next test's message.
        prefs_ = simpleprefs_dictionary();
        ASSERT_NE(prefs_, nullptr);
        id_ = gensym("uikit_test_message");
        dictionary_deleteentry(prefs_, id_);
        bar_.addListener(&heard_);
        // Wide enough for the check box to be visible; the narrow test shrinks the bar from here.
        bar_.setSize(700, MessageBarComponent::kHeight);
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp has failed, so the pointer may still be
        // null.
        if (prefs_) dictionary_deleteentry(prefs_, id_);
        bar_.removeFromDesktop();
    }
    // Tests that press the mouse call this first: the events go through the bar's peer, which
    // exists only while the bar is on the desktop.
    void onDesktop() {
        bar_.setTopLeftPosition(200, 200);
        bar_.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        bar_.setVisible(true);
        tessel::test::runLoopFor(30);
    }
    // The system's mouse: pressed at one point of the bar, released at
    // another.
    void press(juce::Point<int> down, juce::Point<int> up) {
        juce::ComponentPeer *peer = bar_.getPeer();
        ASSERT_NE(peer, nullptr);
        using Source = juce::MouseInputSource::InputSourceType;
        const juce::int64 t = juce::Time::currentTimeMillis();
        const auto left = juce::ModifierKeys::leftButtonModifier;
        const float p = juce::MouseInputSource::defaultPressure, o = juce::MouseInputSource::defaultOrientation;
        // A move without a button comes first, so the pointer is already over the spot when the
        // press arrives. The bar is the peer's own component, so points in the bar serve as peer
        // positions unchanged.
        peer->handleMouseEvent(Source::mouse, down.toFloat(), {}, p, o, t);
        peer->handleMouseEvent(Source::mouse, down.toFloat(), juce::ModifierKeys(left), p, o, t + 10);
        // A drag with the button still held takes the pointer to the release point, so a release
        // elsewhere looks like a real one.
        peer->handleMouseEvent(Source::mouse, up.toFloat(), juce::ModifierKeys(left), p, o, t + 40);
        peer->handleMouseEvent(Source::mouse, up.toFloat(), {}, p, o, t + 60);
        tessel::test::runLoopFor(10);
    }
    // The leftmost column of dark (text) pixels in a picture of the bar.
    int firstTextColumn() {
        // The picture is drawn at scale 1, so its columns are the bar's own pixels, and no desktop
        // window is needed. The two rows at the top and bottom are left out to keep the bar's
        // edges from counting as text; -1 means that no dark pixel was found.
        const juce::Image image = bar_.createComponentSnapshot(bar_.getLocalBounds(), true, 1.0f);
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 2; y < image.getHeight() - 2; ++y)
                if (image.getPixelAt(x, y).getBrightness() < 0.35f) return x;
        return -1;
    }

    t_dictionary *prefs_ = nullptr;
    t_symbol *id_ = nullptr;
    // Declared before the bar that holds it as a listener, so it is destroyed after the bar.
    Heard heard_;
    MessageBarComponent bar_;
};

TEST_F(MessageBarTest, AMessageDismissedForGoodIsHiddenAndZeroStoredShowsItWithTheBoxUnticked) {
    dictionary_appendlong(prefs_, id_, 1);
    // The result is 1 when the message is not shown and 0 when it is.
    EXPECT_EQ(bar_.setMessage("thing", "dismissed", {}, {}, id_, {}), 1);
    EXPECT_EQ(bar_.dontShowAgainButton(), nullptr);
    dictionary_deleteentry(prefs_, id_);
    // The entry exists but holds 0. It is the value that hides a message, not the presence of an
    // entry.
    dictionary_appendlong(prefs_, id_, 0);
    EXPECT_EQ(bar_.setMessage("thing", "shown", {}, {}, id_, {}), 0);
    ASSERT_NE(bar_.dontShowAgainButton(), nullptr);
    EXPECT_FALSE(bar_.dontShowAgainButton()->getToggleState());
    // An empty last argument to setMessage gives this default text; the next test passes its own.
    EXPECT_EQ(bar_.dontShowAgainButton()->getButtonText(), "Don't show again");
    EXPECT_EQ(bar_.setMessage("thing", "", {}, {}, id_, {}), 1) << "no message, nothing to show";
    EXPECT_EQ(bar_.setMessage("thing", "no identifier", {}, {}, nullptr, {}), 0);
    EXPECT_EQ(bar_.dontShowAgainButton(), nullptr) << "no identifier, no check box";
}

TEST_F(MessageBarTest, TheCheckBoxStoresItsStateUnderTheIdentifier) {
    onDesktop();
    ASSERT_EQ(bar_.setMessage("Patcher", "A message to dismiss", "More", "https://example.invalid/", id_,
                              "Never again"),
              0);
    tessel::test::runLoopFor(30);
    tessel::test::saveSnapshot(bar_, "bar");
    tessel::uikit::CheckBoxToggleButton *box = bar_.dontShowAgainButton();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getButtonText(), "Never again");
    ASSERT_TRUE(box->isVisible());
    const juce::Point<int> onBox = box->getBounds().getCentre();
    press(onBox, onBox);
    // Neither of the two values the box can store, so a lookup that wrote nothing would show.
    t_atom_long stored = -1;
    EXPECT_EQ(dictionary_getlong(prefs_, id_, &stored), KERNEL_ERR_NONE);
    EXPECT_EQ(stored, 1);
    tessel::test::saveSnapshot(bar_, "ticked");
    press(onBox, onBox);
    // Unticking writes 0 and keeps the entry, so the lookup still succeeds.
    EXPECT_EQ(dictionary_getlong(prefs_, id_, &stored), KERNEL_ERR_NONE);
    EXPECT_EQ(stored, 0) << "unticked again";
}

TEST_F(MessageBarTest, TheCloseButtonClosesOnlyOnAReleaseInsideIt) {
    onDesktop();
    bar_.setMessage({}, "closing", {}, {}, nullptr, {});
    const int h = bar_.getHeight();
    // The close button takes a square of the bar's height at the right end, so its centre lies
    // half a height in from the edge.
    const juce::Point<int> close(bar_.getWidth() - h / 2, h / 2);
    // Pressed on the button and let go three bar heights from the right edge, well outside the
    // square.
    press(close, {bar_.getWidth() - 3 * h, h / 2});
    EXPECT_TRUE(heard_.calls.empty()) << "released outside: nothing";
    press(close, close);
    press({40, h / 2}, {40, h / 2});
    // Exactly these two calls: the press on the close button is not reported as a click on the bar
    // as well, and the press that left the button is reported as neither.
    const std::vector<std::string> expected = {"closed", "clicked"};
    EXPECT_EQ(heard_.calls, expected);
}

TEST_F(MessageBarTest, WithoutATitleTheMessageStartsAfterAColonsWidthAndTheGap) {
    bar_.setMessage({}, "Words", {}, {}, nullptr, {});
    const int colon = bar_.font().getStringWidth(":");
    // The title's place is kept by the width of a colon alone. With a colon 4 pixels wide the text
    // would start at 20. The tolerance allows for the space a glyph leaves at its left and for its
    // softened edge.
    EXPECT_NEAR(firstTextColumn(), colon + 16, 2);
    bar_.setMessage("Title", "Words", {}, {}, nullptr, {});
    EXPECT_NEAR(firstTextColumn(), 10, 2) << "a title starts at 10";
}

TEST_F(MessageBarTest, ANarrowBarHidesTheCheckBoxButKeepsTheMessage) {
    bar_.setMessage("Patcher", "A rather long message that takes room", {}, {}, id_, {});
    ASSERT_NE(bar_.dontShowAgainButton(), nullptr);
    EXPECT_TRUE(bar_.dontShowAgainButton()->isVisible());
    // Only the size changes and no message is set again, so it is the layout on resizing that
    // hides the box. The button still exists, as the next line's use of its pointer requires.
    bar_.setSize(260, MessageBarComponent::kHeight);
    EXPECT_FALSE(bar_.dontShowAgainButton()->isVisible());
    EXPECT_EQ(bar_.message(), "A rather long message that takes room");
    tessel::test::saveSnapshot(bar_, "narrow");
}

TEST_F(MessageBarTest, ALinkTellsTheListenersAndOpensOnlyWebAddresses) {
    std::vector<std::string> opened;
    // The opener is set on the class, not on one button, and the call hands back the earlier one
    // so that it can be restored.
    auto previous = tessel::uikit::TesselHyperlinkButton::setOpener(
        [&opened](const juce::URL &url) { opened.push_back(url.toString(true).toStdString()); });
    bar_.setMessage({}, "see", "here", "ftp://example.invalid/file", nullptr, {});
    ASSERT_NE(bar_.linkButton(), nullptr);
    bar_.linkButton()->triggerClick();
    // triggerClick only posts the click. Without this run of the loop the link would be changed
    // before the click was handled, and the listener would read the new text.
    tessel::test::runLoopFor(10);
    // The capital letter shows that the scheme is matched without regard to case, and the address
    // reaches the opener as it was given.
    bar_.setLink("there", "Https://example.invalid/");
    bar_.linkButton()->triggerClick();
    tessel::test::runLoopFor(10);
    // Restored before the test returns, because the lambda refers to the local vector.
    tessel::uikit::TesselHyperlinkButton::setOpener(previous);
    const std::vector<std::string> expected = {"link here", "link there"};
    EXPECT_EQ(heard_.calls, expected);
    // Both links reached the listeners, but the ftp address never got to the opener.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "Https://example.invalid/");
    bar_.hideBar();
    EXPECT_EQ(bar_.linkButton(), nullptr);
}

// A message without a link after one with a link shows no link: the
// earlier message's would lead somewhere else.
TEST_F(MessageBarTest, AMessageWithoutALinkDropsTheLastOnesLink) {
    bar_.setMessage({}, "first", "More", "https://example.invalid/", nullptr, {});
    ASSERT_NE(bar_.linkButton(), nullptr);
    bar_.setMessage({}, "second", {}, {}, nullptr, {});
    EXPECT_EQ(bar_.linkButton(), nullptr);
}

} // namespace
