// The "boxlayer" objects box components keep their layers in.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

void boxlayerInitClass();
// A new, stale layer of the name.
t_object *boxlayerNew(t_symbol *name);
void boxlayerInvalidate(t_object *layer);
// Whether it has a picture and is not stale (for tests and the canvas).
bool boxlayerValid(t_object *layer);

} // namespace tessel::patcherview
