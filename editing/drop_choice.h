// Which of a drop's actions runs: the first, unless the drag offers two or
// more and Alt is held (or a target asked for the menu), when a popup menu
// at the drop point lets the user choose; dismissing it runs none. With Alt
// held the program's first titled window also comes to the front, so that
// a drop from another program leaves the user in this one. Main thread
// only.
#pragma once

#include "patcher/drag_record.h"
#include "tessel/graphics/types.h"

namespace tessel::editing {

// Sets the drag's chosen action (-1 when the menu was dismissed); the
// screen point is where the menu shows.
void chooseDropAction(patcher::DragRecord *drag, int screenX, int screenY);

// The icon of an action's menu item, painted over the whole image: an
// action that sets a colour ("drag_applycolor") shows the colour its
// object's attribute (named by the action's word) holds now, so the user
// sees what would be replaced; any other action a clear image.
void dropaction_drawswatch(const patcher::DropAction &action, t_jsurface *image);

} // namespace tessel::editing
