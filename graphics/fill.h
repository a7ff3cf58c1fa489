// A style fill as a toolkit fill, shared by the Graphics form and by the
// recolouring of SVG documents.
#pragma once

#include "graphics/toolkit.h"
#include "tessel/graphics/fill.h"

namespace tessel::graphics {

// Solid: the colour. Gradient: from colour 1 at pt1 to colour 2 at pt2 over
// the rectangle, with the blend point moved to the proportion.
juce::FillType toolkitFill(const t_jfill &fill, double x, double y, double width, double height);

} // namespace tessel::graphics
