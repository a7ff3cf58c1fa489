// The single inspector ("singleinspector" in "nobox"): the window of one
// object's attributes that the object customises through direct methods of
// its own (its rectangle, title, toolbar, clue class, common tab, fonts and
// which toolbar commands it takes). It is made by class name with the
// object as the constructor's argument; the Preferences window is the one
// of `tessel`. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::inspector {

class InspectorRowsView;

// Registers the class once.
void singleInspectorClassInit();

// The single inspector of an object, or null while it has none.
t_object *singleInspectorOf(t_object *inspected);
// Its window's patcher (null while the window is closed), and the rows a
// view of that patcher shows (null without a view).
t_object *singleInspectorPatcher(t_object *inspector);
InspectorRowsView *singleInspectorRows(t_object *inspector);
// Closes its window as the close box does; asking again builds it anew.
void singleInspectorClose(t_object *inspector);

} // namespace tessel::inspector
