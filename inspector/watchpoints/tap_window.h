// The Watchpoints window: a locked patcher window ("tapcontroller" owns
// it) holding one "tapviewer" box, a data-view client whose rows are
// "tapdisplay" objects, one per watchpoint. Main thread only.
#pragma once

#include "inspector/watchpoints/wiretap.h"

namespace tessel::inspector {

// Registers "tapdisplay", "tapviewer" and "tapcontroller", binds the
// opening function to "tapcontroller_show" and defines "tapwindow_rect".
void tapwindow_initclasses();
// Opens the window (made anew after it was closed).
void tapcontroller_show();
// A new watchpoint gets a last row in the list box, when one exists.
void tapviewer_addwatchpoint(t_wiretap *w);
// Every cell of the list box redraws, when one exists with a view.
void tapviewer_redrawall();

// The window's list box, or null.
t_object *tapviewer_current();

} // namespace tessel::inspector
