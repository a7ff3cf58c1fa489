// What the object model asks of the box layer: the one-shot box flag raised
// by the object-box constructor, and the object a box holds.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::box {

// Raised just before an object box creates the object it holds (with the
// box bound to "#B"); the next box-class allocation reads and clears it.
void raiseOneShotBoxFlag();
// Reads and clears the flag.
bool takeOneShotBoxFlag();

// The object an object box ("newobj") holds, or null when it holds none
// (then the box itself answers).
t_object *heldObject(t_object *box);

} // namespace tessel::box
