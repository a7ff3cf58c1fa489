// The program's one tooltip window. Besides the toolkit's own tooltips on
// hover, it can show a component's tip at once and follow the pointer
// ("tracking") while a box asks for it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class TrackingTooltipWindow : public juce::TooltipWindow {
public:
    TrackingTooltipWindow() : juce::TooltipWindow(nullptr, 700) {}

    bool tracking = false;
    // Shows the component's tip now, near the pointer.
    void showTipNow(juce::Component &c);
    void hide() { hideTip(); }
};

} // namespace tessel::uikit
