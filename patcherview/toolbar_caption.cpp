// Toolbar captions: placement beside the hovered rectangle, the delayed
// show as a temporary desktop window, and the watch that lets the caption
// go once the mouse has left.
#include "patcherview/toolbar_caption.h"

#include <algorithm>
#include <cmath>

#include "kernel/main_thread.h"
#include "uikit/look_and_feel.h"

namespace tessel::patcherview {

// Places a small text label beside a hovered rectangle, shows it as its own desktop window, and
// drops it when the mouse leaves that rectangle. The constructor works out the bounds, then either
// shows the caption at once or starts a delay. One timer serves both phases: while the caption is
// invisible a tick shows it, and from then on each tick checks the mouse. The container owns the
// caption and deletes it through dismissCaption.
ToolbarCaptionContainer::~ToolbarCaptionContainer() = default;

void ToolbarCaptionContainer::dismissCaption() { caption_.reset(); }

namespace {

// Each name is the side of the caption on which the hovered rectangle lies: kCaptionTop puts the
// caption below it, kCaptionLeft to its right.
enum { kCaptionBottom = 0, kCaptionTop = 1, kCaptionLeft = 2, kCaptionRight = 3 };

// Pushes [start, start + size) back inside [lo, hi) along one axis: the far
// edge onto the frame's, or the start onto the frame's start.
int pushCaptionInside(int start, int size, int lo, int hi) {
    if (start + size > hi) start = hi - size;
    // The start wins when the caption is larger than the frame: size 120 in 0 to 100 gives -20 and
    // then 0.
    return std::max(start, lo);
}

int captionTextWidth(const juce::String &text) {
    // Rounded up so that a fraction of a pixel does not cut the last letter.
    return juce::roundToInt(std::ceil(ToolbarCaptionComponent::font().getStringWidthFloat(text)));
}

} // namespace

juce::Font ToolbarCaptionComponent::font() { return uikit::interfaceFont(12.0f, juce::Font::bold); }

// Centres the caption along the hovered side: a hover at x 100, 40 wide, with w 60 gives x 90. An
// empty frame means no limits.
juce::Rectangle<int> ToolbarCaptionComponent::placement(int textWidth, juce::Rectangle<int> hover, int position,
                                                        juce::Rectangle<int> frame) {
    const int w = textWidth + 2 * kTextMargin, h = kHeight;
    int x = 0, y = 0;
    switch (position) {
    case kCaptionTop:
        x = hover.getX() + (hover.getWidth() - w) / 2;
        y = hover.getBottom();
        break;
    case kCaptionBottom:
        x = hover.getX() + (hover.getWidth() - w) / 2;
        y = hover.getY() - h;
        break;
    case kCaptionLeft:
        x = hover.getRight();
        y = (hover.getHeight() - h) / 2 + hover.getY();
        break;
    default:
        x = hover.getX() - w;
        y = (hover.getHeight() - h) / 2 + hover.getY();
        break;
    }
    juce::Rectangle<int> r(x, y, w, h);
    if (!frame.isEmpty() && !frame.contains(r)) {
        r.setX(pushCaptionInside(r.getX(), w, frame.getX(), frame.getRight()));
        r.setY(pushCaptionInside(r.getY(), h, frame.getY(), frame.getBottom()));
    }
    return r;
}

ToolbarCaptionComponent::ToolbarCaptionComponent(ToolbarCaptionContainer *container, const juce::String &text,
                                                 juce::Rectangle<int> hover, int position,
                                                 juce::Rectangle<int> frameBounds, juce::Colour background,
                                                 juce::Colour textColour, bool bordered, bool quick)
    : container_(container), text_(text), hover_(hover), frameBounds_(frameBounds), position_(position),
      background_(background), textColour_(textColour), bordered_(bordered) {
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    setBounds(placement(captionTextWidth(text_), hover_, position_, frameBounds_));
    if (quick) {
        showOnDesktop();
        startTimer(kWatchMs);
    } else {
        // The caption stays invisible until the first tick.
        startTimer(kDelayMs);
    }
}

ToolbarCaptionComponent::~ToolbarCaptionComponent() { stopTimer(); }

void ToolbarCaptionComponent::showOnDesktop() {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!isOnDesktop()) addToDesktop(kWindowStyle);
    setVisible(true);
}

void ToolbarCaptionComponent::setText(const juce::String &text) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (text == text_) return;
    text_ = text;
    const int w = captionTextWidth(text_) + 2 * kTextMargin;
    juce::Rectangle<int> r = getBounds();
    // The edge facing the hovered rectangle stays put while the width changes; above or below it
    // the centre does.
    if (position_ == kCaptionLeft) r.setWidth(w);
    else if (position_ == kCaptionRight) r = r.withLeft(r.getRight() - w);
    else r = r.withSizeKeepingCentre(w, r.getHeight());
    setBounds(r);
    repaint();
}

void ToolbarCaptionComponent::paint(juce::Graphics &g) {
    g.fillAll(background_);
    g.setColour(textColour_);
    g.setFont(font());
    g.drawText(text_, kTextMargin, 0, getWidth() - kTextMargin, getHeight(), juce::Justification::centredLeft, false);
    if (bordered_) {
        g.setColour(juce::Colours::white);
        g.fillRect(0, 0, 1, getHeight());
        g.fillRect(getWidth() - 1, 0, 1, getHeight());
    }
}

void ToolbarCaptionComponent::timerCallback() {
    if (!isVisible()) {
        showOnDesktop();
        startTimer(kWatchMs);
        return;
    }
    // The caption ignores clicks, so the mouse is polled. The position is in screen coordinates,
    // and hover_ must be too.
    if (hover_.contains(juce::Desktop::getMousePosition())) return;
    // Stopped first, because the next step may delete this object.
    stopTimer();
    // The container deletes this caption; nothing may touch it afterwards.
    if (container_) container_->dismissCaption();
    else delete this;
}

} // namespace tessel::patcherview
