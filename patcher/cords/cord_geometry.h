// Editing a cord's midpoints: snapping a point to its neighbour, keeping the
// end segments straight, and the messages that insert, remove, move and
// hit-test segments.
#pragma once

#include "patcher/cords/patchline_record.h"
#include "tessel/graphics/types.h"

namespace tessel::patcher {

// Snaps (x, y) against the point before it and stores it at index (an
// index out of range means the last point).
void snapMidpoint(t_cord *c, int32_t index, double x, double y);
void applyStraight(t_cord *c);
void reapplyStraight(t_cord *c, bool redraw);
// The index of the first segment the rectangle's outline crosses, or -1.
t_atom_long hitTestCord(t_cord *c, double x, double y, double w, double h);
void addCordGeometryMessages(t_class *k);

} // namespace tessel::patcher

namespace tessel::patcher {

// The cached path: dropped on every change, built on the next need.
void dropCordPath(t_cord *c);
void buildCordPath(t_cord *c);
// Draws the cord into the context, through the painter of its message type
// when it has one.
void paintCord(t_cord *c, t_jgraphics *g, t_object *view, t_atom_long selected, t_atom_long flag);
void addCordPathMessages(t_class *k);
// The curved-cords preference.
void setCurvedCords(bool on);
bool curvedCordsOn();

} // namespace tessel::patcher
