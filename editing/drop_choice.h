// Which of a drop's actions runs: the first, unless the drag offers two or
// more and Alt is held (or a target asked for the menu), when a popup menu
// at the drop point lets the user choose; dismissing it runs none. With Alt
// held the program's first titled window also comes to the front, so that
// a drop from another program leaves the user in this one. Main thread
// only.
#pragma once

#include "patcher/drag_record.h"

namespace tessel::editing {

// Sets the drag's chosen action (-1 when the menu was dismissed); the
// screen point is where the menu shows.
void chooseDropAction(patcher::DragRecord *drag, int screenX, int screenY);

} // namespace tessel::editing
