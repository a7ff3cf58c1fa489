// The speech bubble beside a patch cord that shows the last message its
// watchpoint saw. It is a desktop window of its own that owns itself (it
// deletes itself when it has faded out or its cord component goes); the
// cord component keeps a safe pointer to it. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/bubble_message_component.h"

namespace tessel::patcherview {

class PatchlineComponent;

class WatchpointDisplayComponent : public uikit::MyBubbleMessageComponent {
public:
    static constexpr int kFadeOutMs = 250, kHideDelayMs = 1500;
    static constexpr int kStyle = 1026; // temporary, ignores keys

    explicit WatchpointDisplayComponent(PatchlineComponent &cord);

    // Shows the watchpoint's "lastmessage" beside the cord; nothing when
    // the watchpoint has none (or the cord has no watchpoint).
    void showLastMessage();

private:
    PatchlineComponent &cord_;
};

} // namespace tessel::patcherview
