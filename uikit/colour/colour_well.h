// Colour wells: small boxes ("colorwell") that show one colour or fill and
// let the user change it. A click opens the colour popup under the well;
// the popup can hand the well on to the colour panel. The well applies
// nothing itself: whoever placed it observes it and hears "colorchange",
// "colorchanged", "colorwell_begintransaction", "colorwell_endtransaction",
// "colorwell_stop", "popupshowing" and changes of its attributes. Main
// thread only.
#pragma once

#include "tessel/graphics/fill.h"
#include "tessel/kernel/types.h"

namespace tessel::uikit::colour {

// "colorwell", "clickscreen" and "colorpopup", then the palettes; once.
void colorwell_initclass();

// The well's fill record (its "filltype", "color", "color1", "color2",
// "angle" and "proportion").
const t_jfill *colorwell_fill(t_object *well);

} // namespace tessel::uikit::colour
