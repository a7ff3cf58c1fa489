// The tinge: a translucent glow around a span of boxes that another view
// of the patcher points out (the boxes moved or dragged there). It lies on
// the canvas's overlay layer, follows the zoom, and fades after a second
// unless it is kept, in which case it fades when told: from opacity 0.5 by
// 0.05 every 100 ms, and goes once it is down to 0.05.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/graphics/geometry.h"
#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class TingeComponent : public uikit::ZoomableComponent, private juce::Timer {
public:
    static constexpr int kShowMs = 1000;
    static constexpr int kFadeStepMs = 100;
    static constexpr double kOpacity = 0.5, kFadeStep = 0.05;
    // Canvas units the glow reaches beyond the span on every side.
    static constexpr double kGrow = 4;

    TingeComponent(uikit::PatcherZoom *zoom, const t_rect &span);

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    // Starts the wait after which the tinge fades and goes.
    void fadeAfter(int ms);
    bool fading() const { return fading_; }
    double opacity() const { return opacity_; }
    // Called when the tinge has faded: the owner deletes it.
    std::function<void(TingeComponent &)> onFaded;

private:
    void timerCallback() override;

    t_rect span_;
    bool fading_ = false;
    double opacity_ = kOpacity;
};

} // namespace tessel::patcherview
