// What the object model asks of the box layer: the one-shot box flag raised
// by the object-box constructor, the object a box holds, and the box
// attributes made when first looked for.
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

// The hidden "boxtextinfo" a box defers until it is looked for: made (or
// let go of with the box) when the object model asks.
void makeDeferredBoxAttributes(t_object *x);
bool defersBoxAttributeNamed(t_object *x, t_symbol *name);
void dropDeferredBoxAttributes(t_object *x);

} // namespace tessel::box
