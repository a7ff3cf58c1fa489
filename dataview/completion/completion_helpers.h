// Small helpers the completion files share: texts from kernel text, the
// interface's named colours, and the flag of tables that hold plain data.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/toolkit.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/symbol.h"

namespace tessel::dataview::completion {

// COLLFLAG_DATA: the table's values are numbers or symbols, never freed.
constexpr int32_t kPlainData = 2;

inline juce::String textOf(const char *text) { return text ? kernel::toolkitText(text) : juce::String(); }

// The interface colour of that name; the given colour when none is defined.
inline juce::Colour interfaceColour(const char *name, juce::Colour otherwise = juce::Colours::transparentBlack) {
    t_jrgba on{0, 0, 0, 0};
    if (jcolor_getcolor(gensym(name), &on, nullptr) != 0) return otherwise;
    return graphics::toolkitColour(on);
}

} // namespace tessel::dataview::completion
