// The single drag of the program: what is being dragged (its items and the
// drop actions its targets offer) and where it was dropped on the screen.
// A drag source resets it and hands the toolkit its text form as the drag's
// description; a drop target finds it again from that text. A text from an
// earlier drag, or from anywhere else, names no drag. Main thread only.
#pragma once

#include <string>

#include "patcher/drag_record.h"
#include "tessel/kernel/types.h"

namespace tessel::editing {

// Empties the drag for a new one and answers it; the screen point, the
// drop point and the select flag outlive the reset.
patcher::DragRecord &newDrag();
// The text that names the current drag.
std::string dragToString();
// The drag a description names, or null.
patcher::DragRecord *dragFromString(const std::string &description);

// The drag under way (whether or not a text names it).
patcher::DragRecord *currentDrag();
// What the drag carries, when it can be told apart from another drag of
// the same kind (a list of files); null after a reset.
t_symbol *dragKey();
void setDragKey(t_symbol *key);
// Appends an item that the drag owns: it is freed with the next reset.
void dragOwnItem(t_object *item);
// Frees the drag with the items it owns; the next use starts a new one.
// The runtime's quit tasks run it at shutdown.
void freeDrag();

// The drop point on the screen ("setglobalcoords"), kept until it is set
// again.
void dragSetGlobalCoords(long x, long y);
void dragGetGlobalCoords(long &x, long &y);

} // namespace tessel::editing
