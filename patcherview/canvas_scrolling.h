// The numeric rules of the canvas's zoom and scrolling, kept apart from the
// toolkit so that each rule reads (and is tested) on its own: the zoom that
// snaps to 1, the step of scrolling while a drag is past an edge, and the
// start that brings a span into a visible range.
#pragma once

namespace tessel::patcherview {

// A zoom strictly between 0.99 and 1.01 is exactly 1; others stay.
double snappedZoom(double zoom);

// The scroll step of a drag with the pointer at `pointer` (pixels relative
// to the visible area of `visible` pixels along one axis): a fifth of the
// overshoot (toward zero), at most 100 toward the right or bottom; 0 while
// the pointer is inside.
int autoscrollStep(int pointer, int visible);

// The new start of a visible range [visibleStart, visibleEnd) that shows
// [start, start + length): unchanged when it is inside, else the nearest
// edge moves to it. A span wider than the range that starts inside on the
// near side ends aligned with the range's far edge.
double startToShow(double start, double length, double visibleStart, double visibleEnd);

} // namespace tessel::patcherview
