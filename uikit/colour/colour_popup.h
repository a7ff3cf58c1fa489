// The colour popup: the small floating palette that opens under a colour
// well (and under the colour cells of data views). It shows the cells of
// the palette chosen for the well's colour attribute with a menu to switch
// palettes, an opacity slider, a button that opens the colour panel for
// the well and, for fills, a row to switch between a colour and a
// gradient and a gradient editor. It is a patcher of ordinary boxes shown
// in a popup holder, and writes every change straight into the well.
// "clickscreen" is the transparent box that forwards clicks to a
// listener. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::uikit::colour {

// Flags of a popup.
enum ColourPopupFlags {
    kPopupTitled = 1,        // a title row
    kPopupFormatColours = 2, // the format palette's colours
    kPopupStoredOnly = 4,
    kPopupFillEditing = 8, // the fill row and gradient editor
};

// "colorpopup" and "clickscreen"; once.
void colorpopup_initclass();
void clickscreen_initclass();

// A popup for the well (not shown yet); "show" opens it.
t_object *colorpopup_new(t_object *well, t_atom_long popupOffset, t_atom_long flags);
// The patcher of the popup's boxes, while it shows.
t_object *colorpopup_patcher(t_object *popup);
// The popup open in the process, or null.
t_object *colorpopup_current();
// The window rectangle of a popup for a well at a screen rectangle, kept on
// the display that holds it.
t_rect colorpopup_placement(const t_rect &wellOnScreen, t_atom_long popupOffset, t_atom_long flags);
// The cell (0..29) under a point of the palette screen, or -1.
int colorpopup_cellat(double x, double y);

} // namespace tessel::uikit::colour
