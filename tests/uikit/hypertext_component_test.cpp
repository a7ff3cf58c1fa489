// The hypertext component: runs joined with a space or none, links that
// cover their tokens, wrapping for a viewport that scrolls, and link clicks
// through the window: pressed and released on one link, from the last
// listener to the first, stopping when a listener deletes the component.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "uikit/component_window.h"
#include "uikit/hypertext_component.h"
#include "uikit_support.h"

namespace hypertext_component_test {

using tessel::uikit::HypertextComponent;

// One font for all runs, so the tokens differ in width only through their text.
const juce::Font kFont(14.0f);

TEST(HypertextComponent, RunsJoinWithASpaceUnlessTheyBeginWithPunctuation) {
    HypertextComponent h;
    h.setSize(400, 100);
    h.appendText("Hello", kFont, juce::Colours::black);
    // The link's text ends in a space, yet the joined text below has none before the "!". That
    // trailing space is dropped when punctuation follows, while "ends " in the table keeps its own
    // because a word comes next.
    h.appendLink("world ", "world.html", "tip", kFont, juce::Colours::blue);
    h.appendText("!", kFont, juce::Colours::black);
    EXPECT_EQ(h.layout().text(), "Hello world!");
    ASSERT_EQ(h.numLinks(), 1);
    // The inserted space and the word, not the link's own trailing space.
    EXPECT_EQ(h.layout().tokenText(h.link(0).firstToken), " ");
    EXPECT_EQ(h.layout().tokenText(h.link(0).lastToken), "world");
    struct Case {
        std::vector<const char *> runs;
        const char *text;
    } cases[] = {
        {{"Read the", "see"}, "Read the see"},
        {{"word", "."}, "word."},
        {{"a", " b"}, "a b"},
        {{"ends ", "next"}, "ends next"},
        {{"  first"}, "first"},
    };
    // The component is reused and only cleared, so each case also shows that nothing of the one
    // before takes part in the join.
    for (const Case &c : cases) {
        h.clear();
        for (const char *run : c.runs) h.appendText(run, kFont, juce::Colours::black);
        EXPECT_EQ(h.layout().text(), c.text);
    }
    h.clear();
    // A run gets a space when something precedes it. A clear that kept the last run's state would
    // give " again" here.
    h.appendText("again", kFont, juce::Colours::black);
    EXPECT_EQ(h.layout().text(), "again") << "no leading space after clear";
}

TEST(HypertextComponent, TextTallerThanItsViewportWrapsInsideTheScrollBar) {
    juce::Viewport viewport;
    viewport.setSize(200, 60);
    HypertextComponent h(&viewport);
    // With false the viewport does not own its content. h lives on the stack, so a viewport that
    // deleted it would free it a second time.
    viewport.setViewedComponent(&h, false);
    h.appendText("short", kFont, juce::Colours::black);
    // One short line fits into 60 pixels of height, so no scroll bar takes any of the 200.
    EXPECT_EQ(h.getWidth(), 200);
    juce::String many;
    // Sixty words need far more than one line at this width, which makes the text taller than the
    // viewport and brings in the scroll bar.
    for (int i = 0; i < 60; ++i) many << "word" << i << " ";
    h.appendText(many, kFont, juce::Colours::black);
    EXPECT_EQ(h.getWidth(), 200 - viewport.getScrollBarThickness());
    EXPECT_GT(h.getHeight(), 60);
    // Every word inside the narrower width (white space may run past it).
    for (int i = 0; i < h.layout().getNumTokens(); ++i) {
        if (h.layout().tokenText(i).trim().isEmpty()) continue;
        // Token bounds are fractional and the component's width is whole, hence the half pixel of
        // tolerance.
        EXPECT_LE(h.layout().tokenBounds(i).getRight(), float(h.getWidth()) + 0.5f) << i;
    }
}

struct Recorder : HypertextComponent::Listener {
    // Not owned. Two recorders write into the same vector, so its order is the order in which the
    // listeners were called.
    std::vector<juce::String> *heard;
    juce::String name;
    // Optional, and run after the note is taken, so a call that deletes the component is still on
    // record.
    std::function<void()> then;
    void linkClicked(HypertextComponent *, const juce::String &target) override {
        heard->push_back(name + ":" + target);
        if (then) then();
    }
};

TEST(HypertextComponent, AClickOnALinkTellsTheListenersLastFirstAndStopsWhenOneDeletesIt) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    auto holder = std::make_unique<juce::Component>();
    // The text component stays with this pointer and does not go to the holder, whose child list
    // owns nothing. That lets a listener delete it later while the window is still open.
    auto text = std::make_unique<HypertextComponent>();
    HypertextComponent *h = text.get();
    holder->setSize(400, 100);
    holder->addAndMakeVisible(*h);
    h->setBounds(0, 0, 400, 100);
    h->appendText("See", kFont, juce::Colours::black);
    h->appendLink("one", "first", "", kFont, juce::Colours::blue);
    h->appendText("and", kFont, juce::Colours::black);
    h->appendLink("two", "second", "", kFont, juce::Colours::blue);
    h->relayout();
    tessel::uikit::ComponentWindow window("hypertext", std::move(holder), {100, 100, 400, 100}, {});
    // The points to click are screen positions, which mean something only once the component is
    // showing.
    tessel::test::runLoopUntil([&] { return h->isShowing(); }, 3000);
    // The centre of the link's last token is used because its first may be the joining space. Link
    // 1 covers " two", and the click lands on "two".
    auto at = [&](int link) {
        return h->localPointToGlobal(h->layout().tokenBounds(h->link(link).lastToken).getCentre().toInt());
    };
    std::vector<juce::String> heard;
    Recorder a, b;
    a.heard = b.heard = &heard;
    a.name = "a";
    b.name = "b";
    h->addListener(&a);
    h->addListener(&b);
    // A second registration of the same listener neither adds a call nor changes its place: b is
    // still told first, and a once.
    h->addListener(&a);
    tessel::test::clickAt(window, at(1));
    EXPECT_EQ(heard, (std::vector<juce::String>{"b:second", "a:second"}));
    // Pressed on one link and released on the other: nothing.
    heard.clear();
    juce::ComponentPeer *peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    // The event times start 100 seconds ahead of the present and rise by 20 ms through the press,
    // the drag and the release.
    const juce::int64 t = juce::Time::currentTimeMillis() + 100000;
    peer->handleMouseEvent(mouse, peer->globalToLocal(at(0).toFloat()), juce::ModifierKeys::leftButtonModifier,
                           juce::MouseInputSource::defaultPressure, 0, t);
    peer->handleMouseEvent(mouse, peer->globalToLocal(at(1).toFloat()), juce::ModifierKeys::leftButtonModifier,
                           juce::MouseInputSource::defaultPressure, 0, t + 20);
    // Empty modifiers mean that no button is held any more, which is what makes this event the
    // release.
    peer->handleMouseEvent(mouse, peer->globalToLocal(at(1).toFloat()), {}, juce::MouseInputSource::defaultPressure,
                           0, t + 40);
    EXPECT_TRUE(heard.empty());
    // The last listener deletes the component: the first hears nothing.
    std::unique_ptr<HypertextComponent> owned = std::move(text);
    // b is called before a, so the component is destroyed while it is still telling its listeners.
    // After b returns, it may touch neither its own members nor the rest of the list.
    b.then = [&] { owned.reset(); };
    tessel::test::clickAt(window, at(0));
    EXPECT_EQ(heard, (std::vector<juce::String>{"b:first"}));
    EXPECT_EQ(owned, nullptr);
}

} // namespace hypertext_component_test
