// The sliding bars of the patcher window.
#include "patcherview/frame_bar_container.h"

namespace tessel::patcherview {

// Slides one optional bar in and out below a reference component. Three positioners tie the
// container to its neighbours, and the offset of the upper one decides whether the bar is in view
// or pushed up by its own height. That offset is set again whenever the bar or the shown state
// changes, and the positioners run after it.
FrameBarContainer::FrameBarContainer(juce::Component &leftToolbar, juce::Component &reference,
                                     juce::Component &rightToolbar, juce::Component *bar) {
    setInterceptsMouseClicks(false, true);
    left_ = std::make_unique<ComponentPositioner>(leftToolbar, *this, ComponentPositioner::kRightOf,
                                                  ComponentPositioner::kStretch);
    upper_ = std::make_unique<ComponentPositioner>(reference, *this, ComponentPositioner::kBelow,
                                                   ComponentPositioner::kPlace);
    right_ = std::make_unique<ComponentPositioner>(rightToolbar, *this, ComponentPositioner::kLeftOf,
                                                   ComponentPositioner::kStretch);
    setBar(bar);
}

FrameBarContainer::~FrameBarContainer() {
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    if (bar_) removeChildComponent(bar_);
}

// A hidden bar 30 pixels high gets the offset -30.
void FrameBarContainer::setUpperOffset() { upper_->setOffset(shown_ ? 0 : -getHeight()); }

void FrameBarContainer::repositionAll() {
    left_->reposition();
    upper_->reposition();
    right_->reposition();
}

void FrameBarContainer::setBar(juce::Component *bar) {
    // The picture is taken while the bar is still a child, and only when it is removed without a
    // successor.
    if (bar_ && !bar && getWidth() > 0 && getHeight() > 0)
        snapshot_ = createComponentSnapshot(getLocalBounds(), true, 1.0f);
    if (bar_) removeChildComponent(bar_);
    bar_ = bar;
    if (bar_) {
        snapshot_ = {};
        setSize(getWidth() > 0 ? getWidth() : bar_->getWidth(), bar_->getHeight());
        addAndMakeVisible(bar_);
    }
    setUpperOffset();
    upper_->reposition();
    // Called directly because setSize() does not report an unchanged size, yet a new bar still
    // needs its bounds.
    resized();
    repositionAll();
}

void FrameBarContainer::showBar(bool shown, int durationMs) {
    if (shown == shown_) return;
    shown_ = shown;
    setUpperOffset();
    const juce::Rectangle<int> old = getBounds();
    // The positioners compute the end position by moving the container there; the old bounds are
    // then restored so that the animation starts from them.
    repositionAll();
    const juce::Rectangle<int> target = getBounds();
    setBounds(old);
    juce::Desktop::getInstance().getAnimator().animateComponent(this, target, 1.0f, durationMs, false, 3.0, 0.0);
}

void FrameBarContainer::paint(juce::Graphics &g) {
    if (!bar_ && snapshot_.isValid()) g.drawImageAt(snapshot_, 0, 0);
}

void FrameBarContainer::resized() {
    if (bar_) bar_->setBounds(getLocalBounds());
}

} // namespace tessel::patcherview
