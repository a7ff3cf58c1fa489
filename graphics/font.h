// The font record: a reference count and a toolkit font, plus the family
// name the caller asked for (the toolkit font carries the installed family
// it maps to). A drawing state embeds one.
#pragma once

#include "graphics/toolkit.h"
#include "tessel/graphics/font.h"

struct _jfont {
    int32_t refcount = 1;
    juce::Font font;
    t_symbol *family = nullptr; // null: the toolkit's default family
};

namespace tessel::graphics {

// The one global font scale: sizes given to the interface are multiplied by
// it into toolkit heights and divided by it when read back.
double fontScale();
void setFontScale(double scale);

// A toolkit font of the installed family that the name maps to through
// fontconfig (Arial to Liberation Sans and so on).
juce::Font toolkitFont(const char *family, float height, int styleFlags);
// The installed family a requested family maps to.
juce::String installedFamily(const juce::String &requested);
// Whether the installed family a name maps to is fixed-pitch (the toolkit
// cannot tell; fontconfig can).
bool familyIsMonospaced(const juce::String &requested);

// The family symbol of a font record: the one asked for, or the toolkit's.
t_symbol *familyOf(const _jfont &font);

} // namespace tessel::graphics
