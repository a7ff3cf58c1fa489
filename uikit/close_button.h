// The small round close button with a white cross, and the listener by
// which a box hears its clicks. It never takes the keyboard focus.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tessel::uikit {

class CloseButton : public juce::Button {
public:
    // Light grey darkened by 0.2 (normal) and 0.3 (under the pointer); the
    // light grey itself while pressed.
    static juce::Colour normalColour() { return juce::Colour(0xffd3d3d3).darker(0.2f); }
    static juce::Colour overColour() { return juce::Colour(0xffd3d3d3).darker(0.3f); }
    static juce::Colour downColour() { return juce::Colour(0xffd3d3d3); }

    explicit CloseButton(const juce::String &name = {});
    ~CloseButton() override;

    // The listener the button owns and listens with (replacing one set before).
    void setOwnedListener(std::unique_ptr<juce::Button::Listener> listener);

    void paintButton(juce::Graphics &g, bool over, bool down) override;

private:
    std::unique_ptr<juce::Button::Listener> owned_;
};

} // namespace tessel::uikit
