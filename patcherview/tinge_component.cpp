// The tinge highlight and its fading.
#include "patcherview/tinge_component.h"

#include "graphics/toolkit.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/symbol.h"

namespace tessel::patcherview {

TingeComponent::TingeComponent(uikit::PatcherZoom *zoom, const t_rect &span) : ZoomableComponent(zoom), span_(span) {
    setInterceptsMouseClicks(false, false);
    setAlpha(0.5f);
}

void TingeComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    x = span_.x;
    y = span_.y;
    width = span_.width;
    height = span_.height;
}

void TingeComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    t_jrgba on{0.55, 0.75, 1.0, 1.0}, off = on;
    jcolor_getcolor(gensym("patcher_tinge_object"), &on, &off);
    g.fillAll(graphics::toolkitColour(on));
}

void TingeComponent::fadeAfter(int ms) {
    fading_ = true;
    startTimer(ms);
}

void TingeComponent::timerCallback() {
    stopTimer();
    if (isShowing()) juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
    if (onFaded) onFaded(*this); // may delete this
}

} // namespace tessel::patcherview
