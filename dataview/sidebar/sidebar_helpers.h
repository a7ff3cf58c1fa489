// Small helpers the sidebar's boxes share: a symbol's text and a colour
// attribute's toolkit colour.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"

namespace tessel::dataview::sidebar {

inline juce::String symbolText(t_symbol *s) { return s ? kernel::toolkitText(s->s_name) : juce::String(); }
inline juce::Colour colourOf(const t_jrgba &c) { return graphics::toolkitColour(c); }

} // namespace tessel::dataview::sidebar
