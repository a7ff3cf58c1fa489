// The tracking tooltip window.
#include "uikit/tracking_tooltip_window.h"

namespace tessel::uikit {

void TrackingTooltipWindow::showTipNow(juce::Component &c) {
    auto *client = dynamic_cast<juce::TooltipClient *>(&c);
    const juce::String tip = client ? client->getTooltip() : juce::String();
    if (tip.isEmpty()) {
        hideTip();
        return;
    }
    displayTip(juce::Desktop::getMousePosition(), tip);
}

} // namespace tessel::uikit
