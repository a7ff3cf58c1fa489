// The least colour popup and colour well the program has until its colour
// palette, wells and selector exist: the box class "colorwell" keeps a
// colour ("color"), and the nobox class "colorpopup", made with a well and
// a mode, shows a grid of swatches at a screen rectangle ("show": view,
// view, t_rect *). Choosing a swatch sets the well's colour, tells the
// popup's attached clients "colorchange" with the colour (a t_jrgba *) and
// closes the popup, which tells them "popuphiding". The real components
// take these names and messages over. Main thread only.
#pragma once

namespace tessel::uikit {

// "colorwell", "colorpopup".
void colourPopupClassesInit();

} // namespace tessel::uikit
