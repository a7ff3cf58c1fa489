// Editing a cord's midpoints: snapping a point to its neighbour, keeping the
// end segments straight, and the messages that insert, remove, move and
// hit-test segments.
#pragma once

#include "patcher/cords/patchline_record.h"

namespace tessel::patcher {

// Snaps (x, y) against the point before it and stores it at index (an
// index out of range means the last point).
void snapMidpoint(t_cord *c, int32_t index, double x, double y);
// Replaces every midpoint from pairs of atoms, each snapped against the one
// before, then straightens the ends.
t_max_err setCordMidpoints(t_cord *c, t_atom_long ac, t_atom *av);
void applyStraight(t_cord *c);
void reapplyStraight(t_cord *c, bool redraw);
// The index of the first segment the rectangle's outline crosses, or -1.
t_atom_long hitTestCord(t_cord *c, double x, double y, double w, double h);
void addCordGeometryMessages(t_class *k);

} // namespace tessel::patcher
