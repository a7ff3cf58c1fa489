// The text layout record: laid-out glyphs and the colour they are drawn in.
#pragma once

#include "graphics/toolkit.h"
#include "tessel/graphics/textlayout.h"

struct _jtextlayout {
    juce::GlyphArrangement glyphs;
    double red = 0, green = 0, blue = 0, alpha = 1;
};

namespace tessel::graphics {

// The width, height and line count that a layout of `text` set top-left at
// `wrapWidth` (justification left, wrapping) would measure, with or without
// its blanks, found without building the layout: the same glyph positions,
// line breaks and float sums, bit for bit. A laid-out glyph holds its own
// copy of the font and its bounds ask the font under a lock, and a save
// measures the text of every box.
void measureWrappedText(const juce::Font &font, const char *text, double wrapWidth, bool includeWhitespace,
                        double *width, double *height, long *numLines);

// Draws the glyphs through the transform (without one when plain). The
// toolkit places a glyph in 24.8 fixed point, which overflows about eight
// million pixels out (and a position that is not a number is no position):
// it then writes outside the image. Glyphs that far out, or not at a number,
// cannot show through the clip and are left out; the rest draw as ever.
void drawGlyphs(juce::Graphics &g, juce::GlyphArrangement &glyphs, const juce::AffineTransform &t, bool plain);

} // namespace tessel::graphics
