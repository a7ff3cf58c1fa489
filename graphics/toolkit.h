// The crossings between the interface's value types and the toolkit's: 8-bit
// colours (each channel clamped to 0..1 and rounded to the nearest step,
// halves up) and single-precision affine transforms.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

#include "graphics/saturating.h"
#include "tessel/graphics/types.h"

namespace tessel::graphics {

// NaN counts as 0, like any value not above 0.
inline juce::uint8 channelByte(double c) {
    if (!(c > 0.0)) return 0;
    if (c >= 1.0) return 255;
    return juce::uint8(std::floor(c * 255.0 + 0.5));
}

inline juce::Colour toolkitColour(double r, double g, double b, double a) {
    return juce::Colour(channelByte(r), channelByte(g), channelByte(b), channelByte(a));
}

inline juce::Colour toolkitColour(const t_jrgba &c) { return toolkitColour(c.red, c.green, c.blue, c.alpha); }

inline t_jrgba colourFromToolkit(juce::Colour c) {
    return t_jrgba{c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

// (xx, yx, xy, yy, x0, y0) against the toolkit's row order (xx, xy, x0, yx, yy, y0).
inline juce::AffineTransform toolkitTransform(const t_jmatrix &m) {
    return juce::AffineTransform(float(m.xx), float(m.xy), float(m.x0), float(m.yx), float(m.yy), float(m.y0));
}

inline t_jmatrix matrixFromToolkit(const juce::AffineTransform &t) {
    return t_jmatrix{double(t.mat00), double(t.mat10), double(t.mat01),
                     double(t.mat11), double(t.mat02), double(t.mat12)};
}

// To the nearest integer, halves up (2.5 gives 3, -2.5 gives -2).
inline int roundHalfUp(double d) { return saturatingInt(std::floor(d + 0.5)); }

} // namespace tessel::graphics
