// The box class "rectbar": a strip of keyed segments in state colours that
// reports hovering ("rectbar_track"), clicks ("rectbar_click") and flips
// ("rectbar_modified") to its clients. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

// Registers the class; once.
void rectbar_initclass();
// The segment under a point in box coordinates, or -1: start < x < end;
// below the strip of an expanding bar only the hovered segment counts.
int rectbar_hittest(t_object *bar, t_pt p);
