// The signal probe's level meter: how many segments a level lights, the
// clip segment, and the meter painted below the bubble's text.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/signal_probe_listener.h"

namespace {

namespace pv = tessel::patcherview;

// With twelve level segments of 3 dB, 0.5 is about -6 dB, two segments short of the top, so ten
// light; 0.25 is about -12 dB and lights eight. At -60 dB, 0.001 falls below the scale, and 4.0 is
// held at twelve.
TEST(SignalProbeMeter, EachSegmentIsThreeDecibelsAndFullScaleClips) {
    const struct {
        double level;
        int lit;
        bool clips;
    } cases[] = {
        {0.5, 10, false}, {1.0, 12, true}, {4.0, 12, true},   {0, 0, false},
        {-1, 0, false},   {0.001, 0, false}, {0.25, 8, false}, {0.999, 12, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pv::probeSegmentsLit(c.level), c.lit) << c.level;
        EXPECT_EQ(pv::probeClips(c.level), c.clips) << c.level;
    }
}

TEST(SignalProbeMeter, PaintsLitSegmentsInTheirColoursBelowTheText) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    // The checks before the delete are all EXPECTs, which let the test run on; an ASSERT among
    // them could return early and leak the bubble.
    auto *bubble = new pv::SignalBubbleMessageComponent();
    bubble->setPadding(12, 8);
    bubble->setExtraBodyHeight(10);
    bubble->setMinimumBodyWidth(53);
    bubble->setText("1.0000");
    bubble->setPositionAt(400, 400, juce::Rectangle<int>(384, 384, 32, 32));
    bubble->setLevel(1.0);
    const juce::Rectangle<int> body = bubble->bodyArea();
    int width = 0, textHeight = 0;
    bubble->getContentSize(width, textHeight);
    juce::Image image(juce::Image::ARGB, bubble->getWidth(), bubble->getHeight(), true);
    {
        juce::Graphics g(image);
        bubble->paintEntireComponent(g, true);
    }
    // The meter has 13 steps, twelve for the level and one for clipping: a body 53 wide gives (53
    // - 14) / 13 = 3 pixels a step. Sampling starts 7 pixels in, and one more pixel moves off the
    // segment's left edge.
    const double s = (body.getWidth() - 14) / 13.0;
    const int y = body.getY() + textHeight + 9;
    auto at = [&](int i) { return image.getPixelAt(body.getX() + int(std::lround(i * s)) + 7 + 1, y); };
    EXPECT_EQ(at(0), juce::Colour(0, 153, 0));
    EXPECT_EQ(at(6), juce::Colour(214, 214, 0));
    EXPECT_EQ(at(11), juce::Colour(255, 153, 0));
    EXPECT_EQ(at(12), juce::Colour(255, 0, 0)) << "the clip segment";
    bubble->setLevel(0.5);
    // A new, cleared image keeps segments lit in the first painting from showing up in this one.
    juce::Image half(juce::Image::ARGB, bubble->getWidth(), bubble->getHeight(), true);
    {
        juce::Graphics g(half);
        bubble->paintEntireComponent(g, true);
    }
    EXPECT_NE(half.getPixelAt(body.getX() + int(std::lround(10 * s)) + 8, y), juce::Colour(255, 153, 0))
        << "a level of 0.5 lights ten";
    EXPECT_EQ(half.getPixelAt(body.getX() + int(std::lround(9 * s)) + 8, y), juce::Colour(255, 153, 0));
    delete bubble;
}

} // namespace
