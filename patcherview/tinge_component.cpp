// The tinge highlight and its fading.
//
// A view's "tinge" (sent by the patcher to its other views while boxes move)
// shows it translucent over the named boxes' span on the overlay layer of the
// view's mode; it fades after a second, or when "fadetinge" is given the safe
// pointer a kept tinge answered.
#include "patcherview/tinge_component.h"

#include "graphics/toolkit.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/symbol.h"

namespace tessel::patcherview {

TingeComponent::TingeComponent(uikit::PatcherZoom *zoom, const t_rect &span) : ZoomableComponent(zoom), span_(span) {
    setInterceptsMouseClicks(false, false);
}

void TingeComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    x = span_.x - kGrow;
    y = span_.y - kGrow;
    width = span_.width + 2 * kGrow;
    height = span_.height + 2 * kGrow;
}

void TingeComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    t_jrgba on{0.55, 0.75, 1.0, 1.0}, off = on;
    jcolor_getcolor(gensym("patcher_tinge_object"), &on, &off);
    const float corner = float(9 * getZoom()->zoom);
    g.setColour(graphics::toolkitColour(on).withMultipliedAlpha(float(opacity_)));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), corner);
}

void TingeComponent::fadeAfter(int ms) {
    fading_ = true;
    startTimer(ms);
}

void TingeComponent::timerCallback() {
    // The wait is over: from now on the glow dims a step at a time.
    if (getTimerInterval() != kFadeStepMs) startTimer(kFadeStepMs);
    if (opacity_ > kFadeStep + 1e-9) {
        opacity_ -= kFadeStep;
        repaint();
        return;
    }
    stopTimer();
    if (onFaded) onFaded(*this); // may delete this
}

} // namespace tessel::patcherview
