// Where an object lives and what is being built. An object made in a patcher
// keeps the patcher and its box in its obex under "#P" and "#B"; while a
// patcher's boxes are made, the patcher is bound to the symbol "#P" and the
// box being made to "#B". Each answer is a live object or null, so a caller
// may send to it at once; a dangling entry answers null.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::object {

// The obex's "#P" and "#B" entries of a live object.
t_object *obexPatcher(const void *x);
t_object *obexBox(const void *x);

// The objects bound to "#P" and "#B" now.
t_object *patcherBeingBuilt();
t_object *boxBeingMade();

} // namespace tessel::object
