// The close button's drawing: a filled circle in the colour of its state
// and a cross inset by three tenths of its width.
#include "uikit/close_button.h"

namespace tessel::uikit {

CloseButton::CloseButton(const juce::String &name) : juce::Button(name) {
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

CloseButton::~CloseButton() {
    if (owned_) removeListener(owned_.get());
}

void CloseButton::setOwnedListener(std::unique_ptr<juce::Button::Listener> listener) {
    if (owned_) removeListener(owned_.get());
    owned_ = std::move(listener);
    if (owned_) addListener(owned_.get());
}

void CloseButton::paintButton(juce::Graphics &g, bool over, bool down) {
    g.setColour(!over ? normalColour() : down ? downColour() : overColour());
    const float w = float(getWidth()), h = float(getHeight());
    g.fillEllipse(0.0f, 0.0f, w, h);
    const float e = 0.3f * w;
    g.setColour(juce::Colours::white);
    g.drawLine(e, e, w - e, h - e, 1.0f);
    g.drawLine(w - e, e, e, h - e, 1.0f);
}

} // namespace tessel::uikit
