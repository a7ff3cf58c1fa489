// The program's one look-and-feel, shared by every component. It is defined
// with the drawing interface, whose popup menus derive their look from it.
#pragma once

#include "graphics/look_and_feel.h"

namespace tessel::uikit {

using graphics::ColourPair;
using graphics::interfaceColours;
using graphics::interfaceFont;
using graphics::programLookAndFeel;
using graphics::TesselLookAndFeel;

} // namespace tessel::uikit
