// The size a popup menu's window would have, measured without showing it:
// the toolkit builds a menu's window only to show it, so the window's own
// layout (item sizes from the look-and-feel, at most 7 columns, the
// monitor's height less a margin) is followed here for a menu opened at the
// point (100, 100). Placement code uses it to open a menu beside a point.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::graphics {

// The menu's window size with the look-and-feel it is shown with. An empty
// menu has the size of its bare border; without a display, 0 by 0.
void measureMenuSize(const juce::PopupMenu &menu, juce::LookAndFeel &look, int &width, int &height);

} // namespace tessel::graphics
