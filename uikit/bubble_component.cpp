// The bubble's shape, placement and body painting. The speech-bubble path
// is built here: the toolkit's own bubble path draws an arrow only when the
// tip lies straight out from one edge, while a bubble placed beside a point
// has its tip off a corner of the body, so the arrow's base is put on the
// chosen edge, half-way along it, and runs to the tip wherever it is.
#include "kernel/main_thread.h"
#include "uikit/bubble_component.h"

#include <cmath>

namespace tessel::uikit {

namespace {

constexpr float kArrowBaseWidth = 6.0f;
constexpr float kArrowPosition = 0.5f; // along the edge, between the corners
constexpr float kOutlineThickness = 1.33f;
// Between the area and the body, and between the point and the body, in
// the placement beside a point.
constexpr int kAreaGap = 8;
// With the point at x = 100 and the body to its right, the tip is at 105 and the body starts at
// 115, which leaves 10 pixels for the arrow.
constexpr int kPointGap = 15;
constexpr int kTipOffset = 5;
// Between the arrow tip and the body, in the placement beside a target.
constexpr int kTipToBody = 6;

juce::Colour bubbleGrey(int n) { return juce::Colour::fromRGB(juce::uint8(n), juce::uint8(n), juce::uint8(n)); }

// A rounded rectangle with an arrow from the middle of one edge to the tip.
void addSpeechBubble(juce::Path &path, juce::Rectangle<float> body, float corner, juce::Point<float> tip,
                     MyBubbleComponent::ArrowSide side) {
    // The outline runs clockwise from the top left corner. The bottom and left edges are therefore
    // walked backwards, and their arrows visit the far end of the base first; the other order
    // would make the outline cross itself.
    const float x = body.getX(), y = body.getY(), r = body.getRight(), b = body.getBottom();
    // A corner can't exceed half the shorter edge: a body 20 high asked for a corner of 15 gets
    // 10.
    const float cs = std::min(corner, std::min(body.getWidth(), body.getHeight()) / 2.0f);
    const float half = kArrowBaseWidth / 2.0f;
    // Start of the arrow's base on an edge. For a length of 100 from 0 with corners of 3 it is 3 +
    // (94 * 0.5 - 3) = 47, so the base covers 47 to 53. On an edge too short for that, the base
    // starts where the corner ends.
    auto along = [&](float from, float length) { return from + cs + std::max(0.0f, (length - 2 * cs) * kArrowPosition - half); };
    path.startNewSubPath(x + cs, y);
    if (side == MyBubbleComponent::kArrowTop) {
        const float a = along(x, body.getWidth());
        path.lineTo(a, y);
        path.lineTo(tip);
        path.lineTo(a + kArrowBaseWidth, y);
    }
    path.lineTo(r - cs, y);
    path.quadraticTo(r, y, r, y + cs);
    if (side == MyBubbleComponent::kArrowRight) {
        const float a = along(y, body.getHeight());
        path.lineTo(r, a);
        path.lineTo(tip);
        path.lineTo(r, a + kArrowBaseWidth);
    }
    path.lineTo(r, b - cs);
    path.quadraticTo(r, b, r - cs, b);
    if (side == MyBubbleComponent::kArrowBottom) {
        const float a = along(x, body.getWidth());
        path.lineTo(a + kArrowBaseWidth, b);
        path.lineTo(tip);
        path.lineTo(a, b);
    }
    path.lineTo(x + cs, b);
    path.quadraticTo(x, b, x, b - cs);
    if (side == MyBubbleComponent::kArrowLeft) {
        const float a = along(y, body.getHeight());
        path.lineTo(x, a + kArrowBaseWidth);
        path.lineTo(tip);
        path.lineTo(x, a);
    }
    path.lineTo(x, y + cs);
    path.quadraticTo(x, y, x + cs, y);
    path.closeSubPath();
}

} // namespace

// The outline colour is looked up once, here; a later change of the look and feel doesn't reach
// it.
MyBubbleComponent::MyBubbleComponent()
    : highlightColour_(juce::Colour(0xffff0000).withAlpha(0.3f)),
      outlineColour_(findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f)) {
    setAlwaysOnTop(true);
    // Clicks go through to whatever lies beneath. A subclass that wants mouse events has to turn
    // them on itself.
    setInterceptsMouseClicks(false, false);
    setComponentEffect(&shadow_);
}

// The component keeps only a pointer to the effect, and shadow_ is destroyed before the base
// class, so the pointer is cleared first.
MyBubbleComponent::~MyBubbleComponent() { setComponentEffect(nullptr); }

// Takes effect at the next placement. Only setPositionAt honours the circle, since setPositionNear
// turns it off; the margin and the highlight colour stay in force for both.
void MyBubbleComponent::setArrowTarget(float radius, float margin, bool blue) {
    targetCircle_ = true;
    targetRadius_ = radius;
    boundsMargin_ = margin;
    highlightColour_ = juce::Colour(blue ? 0xff0000ff : 0xffff0000).withAlpha(0.3f);
}

void MyBubbleComponent::setColours(juce::Colour gradientTop, juce::Colour gradientBottom, juce::Colour outline) {
    gradientTop_ = gradientTop;
    gradientBottom_ = gradientBottom;
    outlineColour_ = outline;
    customColours_ = true;
}

// The minimum applies to the padded width: content of 40 with padding 16 gives 56, and a minimum
// of 80 raises it to 80.
int MyBubbleComponent::bodyWidth() {
    int w = 0, h = 0;
    getContentSize(w, h);
    w += horizontalPadding_;
    return minimumBodyWidth_ > 0 ? std::max(w, minimumBodyWidth_) : w;
}

juce::Rectangle<int> MyBubbleComponent::workAreaAt(juce::Point<int> p) {
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p))
        return d->userArea;
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return d->userArea;
    // Reaches 1048576 pixels each way from the origin, so the room checks pass for ordinary
    // coordinates.
    return {-(1 << 20), -(1 << 20), 1 << 21, 1 << 21}; // no display: no edge
}

// Takes the tip and body in screen coordinates, builds the shape there, then moves everything into
// the component's own. Body (115, 200, 100, 40) with the tip at (105, 195) and margin 3 gives
// bounds (102, 192, 116, 51), and bodyArea_ ends as (13, 8, 100, 40).
void MyBubbleComponent::placeBubble(float tipX, float tipY, juce::Rectangle<int> body, ArrowSide side) {
    bodyArea_ = body;
    shape_.clear();
    circle_.clear();
    if (targetCircle_ && targetRadius_ != 0.0f)
        circle_.addEllipse(tipX - targetRadius_, tipY - targetRadius_, 2 * targetRadius_, 2 * targetRadius_);
    // The extra height lengthens only the drawn shape; bodyArea_ keeps the content's height, so
    // nothing is painted into the strip below it.
    juce::Rectangle<float> outline = body.toFloat().withHeight(float(body.getHeight() + extraBodyHeight_));
    if (hasArrow_) addSpeechBubble(shape_, outline, cornerSize_, {tipX, tipY}, side);
    else shape_.addRoundedRectangle(outline, cornerSize_);
    juce::Rectangle<int> bounds = shape_.getBounds().getSmallestIntegerContainer();
    if (!circle_.isEmpty()) bounds = bounds.getUnion(circle_.getBounds().getSmallestIntegerContainer());
    const int margin = juce::roundToInt(boundsMargin_);
    bounds = bounds.expanded(margin);
    bounds.setSize(std::max(0, bounds.getWidth()), std::max(0, bounds.getHeight()));
    const auto shift = juce::AffineTransform::translation(float(-bounds.getX()), float(-bounds.getY()));
    // Shape, circle and body are shifted before setBounds, which may call moved and resized at
    // once; those then see matching coordinates.
    shape_.applyTransform(shift);
    circle_.applyTransform(shift);
    bodyArea_.translate(-bounds.getX(), -bounds.getY());
    setBounds(bounds);
    // The shape can change while the size stays the same, and a mere move doesn't redraw the
    // content.
    repaint();
}

void MyBubbleComponent::setPositionAt(int x, int y, juce::Rectangle<int> area) {
    TESSEL_ASSERT_MAIN_THREAD();
    const juce::Rectangle<int> m = workAreaAt({x, y});
    int cw = 0, ch = 0;
    getContentSize(cw, ch);
    const int w = bodyWidth(), h = ch + verticalPadding_;
    if (aboveBelowOnly_) {
        // Centred on the area, below it when the body fits there and otherwise above. The
        // preferred side plays no part here.
        const int bx = area.getX() + area.getWidth() / 2 - w / 2;
        const int below = area.getBottom() + kAreaGap;
        if (below + h <= m.getBottom()) placeBubble(float(x), float(y), {bx, below, w, h}, kArrowTop);
        else placeBubble(float(x), float(area.getY()), {bx, area.getY() - h - kAreaGap, w, h}, kArrowBottom);
        return;
    }
    const int aboveTop = area.getY() - h - kAreaGap;
    const bool upperHalf = y < area.getY() + area.getHeight() / 2;
    // Above when the point is in the area's upper half and there is room, or when below is too
    // tight. With the monitor's top at 0, ample room below, an area at y 100 of height 20 and a
    // body 50 high, aboveTop is 42: a point at 105 goes above, one at 115 below.
    const bool above = (upperHalf && m.getY() < aboveTop) || y + h + kAreaGap > m.getBottom();
    const int top = above ? aboveTop : area.getBottom() + kAreaGap;
    const int tipY = above ? y - kTipOffset : y + kTipOffset;
    const bool leftHalf = x < area.getX() + area.getWidth() / 2;
    // Too little room on the right sends the bubble left even when the preferred side is 1. On a
    // monitor ending at 1920 with a width of 100, a point at 1810 needs 1925, so the body covers
    // 1695 to 1795 with the tip at 1805.
    const bool left = preferredSide_ == -1 || x + w + kPointGap > m.getRight() ||
                      (leftHalf && m.getX() + w + kPointGap < x && preferredSide_ != 1);
    if (left) placeBubble(float(x - kTipOffset), float(tipY), {x - w - kPointGap, top, w, h}, kArrowRight);
    else placeBubble(float(x + kTipOffset), float(tipY), {x + kPointGap, top, w, h}, kArrowLeft);
}

void MyBubbleComponent::setPositionNear(juce::Rectangle<int> target) {
    TESSEL_ASSERT_MAIN_THREAD();
    targetCircle_ = false;
    int cw = 0, ch = 0;
    getContentSize(cw, ch);
    // The full height is used for centring and for standing above the target, while h alone is
    // passed on, because placeBubble adds the extra height itself.
    const int w = bodyWidth(), h = ch + verticalPadding_, full = h + extraBodyHeight_;
    const juce::Point<int> centre = target.getCentre();
    const juce::Rectangle<int> m = workAreaAt(centre);
    const int left = target.getX() - m.getX(), right = m.getRight() - target.getRight();
    const int above = target.getY() - m.getY(), below = m.getBottom() - target.getBottom();
    // The comparisons are strict, so a side wins only by having more room. With 300 on the left
    // and above and 100 on the other two, neither left nor right qualifies and the bubble goes
    // above.
    if (left > right && left > above && left > below) {
        const int tipX = target.getX() - targetGap_;
        placeBubble(float(tipX), float(centre.y), {tipX - w - kTipToBody, centre.y - full / 2, w, h}, kArrowRight);
    } else if (right > above && right > below) {
        // With the default gap of 10, a target ending at x = 200 puts the tip at 210 and the body
        // at 216. The same distance is kept when no arrow is drawn.
        const int tipX = target.getRight() + targetGap_;
        placeBubble(float(tipX), float(centre.y), {tipX + kTipToBody, centre.y - full / 2, w, h}, kArrowLeft);
    } else if (above > below) {
        const int tipY = target.getY() - targetGap_;
        placeBubble(float(centre.x), float(tipY), {centre.x - w / 2, tipY - full - kTipToBody, w, h}, kArrowBottom);
    } else {
        const int tipY = target.getBottom() + targetGap_;
        placeBubble(float(centre.x), float(tipY), {centre.x - w / 2, tipY + kTipToBody, w, h}, kArrowTop);
    }
}

void MyBubbleComponent::paint(juce::Graphics &g) {
    if (!paintEnabled_) return;
    const juce::Rectangle<float> p = shape_.getBounds();
    if (customColours_) {
        g.setGradientFill(juce::ColourGradient(gradientTop_, 0, p.getY(), gradientBottom_, 0, p.getBottom(), false));
    } else {
        juce::ColourGradient fill(bubbleGrey(151), 0, p.getY(), bubbleGrey(18), 0, p.getBottom(), false);
        // A shape not yet placed is empty; the floor of 1 keeps the division below from being by
        // zero.
        const float height = std::max(p.getHeight(), 1.0f);
        const float d = float(bodyArea_.getY()) - p.getY(), bh = float(bodyArea_.getHeight());
        // Stops are fractions of the whole shape, not of the body. Without an arrow, a body 40
        // high plus a strip of 10 puts them at 0, 0.36, 0.44 and 0.8, so the strip stays in the
        // last colour.
        auto at = [height](float v) { return juce::jlimit(0.0f, 1.0f, v / height); };
        fill.clearColours();
        fill.addColour(at(d), bubbleGrey(151));
        fill.addColour(at(d + 0.45f * bh), bubbleGrey(92));
        fill.addColour(at(d + 0.55f * bh), bubbleGrey(56));
        fill.addColour(at(d + bh), bubbleGrey(18));
        g.setGradientFill(fill);
    }
    g.fillPath(shape_);
    g.setColour(outlineColour_);
    g.strokePath(shape_, juce::PathStrokeType(kOutlineThickness));
    // The origin and clip are undone when this method returns, so a subclass that paints
    // afterwards is back in component coordinates.
    juce::Graphics::ScopedSaveState saved(g);
    g.setOrigin(bodyArea_.getPosition());
    // The clip is given relative to the body's corner, so the origin has to be moved first.
    g.reduceClipRegion(0, 0, bodyArea_.getWidth(), bodyArea_.getHeight());
    paintContent(g, bodyArea_.getWidth(), bodyArea_.getHeight());
}

} // namespace tessel::uikit
