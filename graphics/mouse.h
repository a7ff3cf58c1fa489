// The mouse cursor of boxes and views, shared by the cursor calls.
#pragma once

#include "graphics/toolkit.h"
#include "tessel/kernel/types.h"

// The toolkit's standard cursor number of a cursor type: 0 and 2 to 18 as
// they are, anything else the arrow (2).
int jmouse_toolkitcursortype(long type);
// Sets the cursor on the box's component in the view (in every view of its
// patcher when no view is given), or on the view's canvas without a box.
void jmouse_applycursor(t_object *patcherview, t_object *box, const juce::MouseCursor &cursor);
