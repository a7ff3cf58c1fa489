// The single drag of the program: what is being dragged (its items and the
// drop actions its targets offer) and where it was dropped on the screen.
// A drag source resets it and hands the toolkit its text form as the drag's
// description; a drop target finds it again from that text. A text from an
// earlier drag, or from anywhere else, names no drag. Main thread only.
#pragma once

#include <string>

#include "patcher/drag_record.h"

namespace tessel::editing {

// Empties the drag for a new one and answers it.
patcher::DragRecord &newDrag();
// The text that names the current drag.
std::string dragToString();
// The drag a description names, or null.
patcher::DragRecord *dragFromString(const std::string &description);

// The drop point on the screen ("setglobalcoords"), kept until the next drag.
void dragSetGlobalCoords(long x, long y);
void dragGetGlobalCoords(long &x, long &y);

} // namespace tessel::editing
