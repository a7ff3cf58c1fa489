// Interface texts of the shared components as toolkit strings: translated
// through the interface translation while one is loaded.
#pragma once

#include <juce_core/juce_core.h>

namespace tessel::uikit {

// The text (null: empty), translated while a translation is loaded.
juce::String string_fromsymbol_tr(const char *text);

} // namespace tessel::uikit
