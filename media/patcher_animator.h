// The animator's step, reachable without its clock (the clock calls it
// with the animation clock's time).
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::media {

// Steps every animation at the time (ms of the animation clock); the
// number of animations left.
size_t animatorStep(t_object *animator, double now);
// Milliseconds of the animation clock: the high-resolution clock since the
// program first read it.
double animationClock();
// Registers the animator's class; the first animator does it.
void jpatcheranimator_initclass();

} // namespace tessel::media
