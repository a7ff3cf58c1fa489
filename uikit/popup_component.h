// The popup of the plug-in interface: a message bubble with an arrow made
// for one component (a box on a canvas), which hides itself 1.5 s after it
// shows unless the pointer rests on it, fading out over a quarter second,
// and carries a dot that blinks on every new text.
#pragma once

#include "uikit/bubble_message_component.h"

namespace tessel::uikit {

class PopupComponent : public MyBubbleMessageComponent {
public:
    explicit PopupComponent(juce::Component *owner);

    // The component the popup was made for; null once it is gone.
    juce::Component *owner() const { return owner_.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> owner_;
};

} // namespace tessel::uikit
