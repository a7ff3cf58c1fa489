// Bubbles: the side a bubble takes beside a target by the room on the
// monitor (ties go right, then below), the placement beside a point, and a
// message bubble that disappears without a fade deleting itself at once
// while one with a fade waits for it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/bubble_component.h"
#include "uikit/bubble_message_component.h"

namespace {

using tessel::uikit::MyBubbleComponent;
using tessel::uikit::MyBubbleMessageComponent;

// A body of 40 by 20 plus the padding.
class FixedBubble : public MyBubbleComponent {
public:
    void getContentSize(int &width, int &height) override {
        width = 40;
        height = 20;
    }
    void paintContent(juce::Graphics &, int, int) override {}
};

// Placement is judged against the monitor's edges; without a display the
// toolkit knows no monitor and a bubble has no edge to keep off.
const juce::Displays::Display *primaryMonitor() {
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
}

juce::Rectangle<int> workArea() { return primaryMonitor()->userArea; }

enum Side { kLeftOf, kRightOf, kAbove, kBelow };

Side sideOf(juce::Rectangle<int> bubble, juce::Rectangle<int> target) {
    if (bubble.getRight() <= target.getX()) return kLeftOf;
    if (bubble.getX() >= target.getRight()) return kRightOf;
    if (bubble.getBottom() <= target.getY()) return kAbove;
    return kBelow;
}

} // namespace

TEST(Bubble, ATargetGetsItsBubbleOnTheRoomiestSideAndTiesGoRightThenBelow) {
    if (!primaryMonitor()) GTEST_SKIP() << "no display: no monitor to place against";
    const juce::Rectangle<int> m = workArea();
    if (m.getWidth() < 600 || m.getHeight() < 600) GTEST_SKIP() << "monitor too small";
    const juce::Point<int> c = m.getCentre();
    struct Case {
        const char *what;
        juce::Rectangle<int> target;
        Side side;
    } const cases[] = {
        {"tall, centred: left and right tie", juce::Rectangle<int>(100, m.getHeight() - 100).withCentre(c), kRightOf},
        {"at the right edge", {m.getRight() - 60, c.y - 10, 50, 20}, kLeftOf},
        {"at the left edge", {m.getX() + 10, c.y - 10, 50, 20}, kRightOf},
        {"wide, at the bottom", {m.getX() + 10, m.getBottom() - 60, m.getWidth() - 20, 50}, kAbove},
        {"wide, at the top", {m.getX() + 10, m.getY() + 10, m.getWidth() - 20, 50}, kBelow},
        {"wide, centred: above and below tie", juce::Rectangle<int>(m.getWidth() - 20, 50).withCentre(c), kBelow},
    };
    for (const Case &k : cases) {
        FixedBubble b;
        b.setHasArrow(true);
        b.setPositionNear(k.target);
        EXPECT_EQ(sideOf(b.getBounds(), k.target), k.side) << k.what;
        // The body is the content plus 16 each way, inside the bounds.
        EXPECT_EQ(b.bodyArea().getWidth(), 56) << k.what;
        EXPECT_EQ(b.bodyArea().getHeight(), 36) << k.what;
        EXPECT_TRUE(b.getLocalBounds().contains(b.bodyArea())) << k.what;
    }
}

TEST(Bubble, APointGetsItsBubbleBelowAndRightUnlessTheMonitorEndsThere) {
    if (!primaryMonitor()) GTEST_SKIP() << "no display: no monitor to place against";
    const juce::Rectangle<int> m = workArea();
    FixedBubble b;
    auto bodyOnScreen = [&b] { return b.bodyArea() + b.getPosition(); };
    const juce::Rectangle<int> area(m.getX() + 100, m.getY() + 100, 40, 40);
    const juce::Point<int> point(area.getX() + 30, area.getY() + 30);
    b.setPositionAt(point.x, point.y, area);
    EXPECT_EQ(bodyOnScreen().getPosition(), juce::Point<int>(point.x + 15, area.getBottom() + 8));

    const juce::Rectangle<int> corner(m.getRight() - 10, m.getBottom() - 10, 10, 10);
    b.setPositionAt(m.getRight() - 5, m.getBottom() - 5, corner);
    EXPECT_EQ(bodyOnScreen().getRight(), m.getRight() - 5 - 15);
    EXPECT_EQ(bodyOnScreen().getBottom(), corner.getY() - 8);
}

TEST(Bubble, DisappearingWithoutAFadeDeletesTheBubbleAtOnceAndWithOneWaitsForTheFade) {
    juce::Component::SafePointer<MyBubbleMessageComponent> quick = new MyBubbleMessageComponent;
    quick->showNear({100, 100, 50, 20}, "at once");
    ASSERT_TRUE(quick->isVisible());
    quick->disappear();
    EXPECT_EQ(quick.getComponent(), nullptr);

    juce::Component::SafePointer<MyBubbleMessageComponent> slow = new MyBubbleMessageComponent;
    slow->setFadeTimes(0, 250);
    slow->showNear({100, 100, 50, 20}, "fading");
    slow->disappear();
    slow->disappear(); // a second call leaves the fade as it is
    ASSERT_NE(slow.getComponent(), nullptr);
    EXPECT_EQ(slow->getAlpha(), 1.0f);
    delete slow.getComponent();
}
