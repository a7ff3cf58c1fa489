// A mouse event at a point of a component, as the toolkit hands one to the
// component's mouse handlers; for calling them without a display.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::test {

inline juce::MouseEvent mouseEventAt(juce::Component &c, juce::Point<float> at, juce::ModifierKeys mods = {}) {
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, 1, false);
}

} // namespace tessel::test
