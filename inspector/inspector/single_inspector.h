// Inside view of the single inspector ("singleinspector" in "nobox"): the
// inspector window of one object, made by class name with the object as the
// constructor's argument. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::inspector {

void singleinspector_initclass();

// The object's single inspector, or null while it has none.
t_object *singleInspectorOf(t_object *inspected);
// Its window's patcher and inspector box (null while the window is closed).
t_object *singleInspectorPatcher(t_object *inspector);
t_object *singleInspectorBox(t_object *inspector);
// Closes its window as the close box does; asking again builds it anew at
// the rectangle it had.
void singleInspectorClose(t_object *inspector);

} // namespace tessel::inspector
