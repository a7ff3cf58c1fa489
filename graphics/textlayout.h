// The text layout record: laid-out glyphs and the colour they are drawn in.
#pragma once

#include "graphics/toolkit.h"
#include "tessel/graphics/textlayout.h"

struct _jtextlayout {
    juce::GlyphArrangement glyphs;
    double red = 0, green = 0, blue = 0, alpha = 1;
};
