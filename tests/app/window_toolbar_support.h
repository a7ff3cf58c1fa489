// The application windows' tests find a toolbar button by its command.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::test {

// The button of a toolbar item of a window (searched through its children),
// by the item's command; null when none shows it.
juce::Button *toolbarButton(juce::Component &window, const char *command);

} // namespace tessel::test
