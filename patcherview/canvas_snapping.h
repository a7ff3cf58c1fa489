// The numeric rules of snapping on the canvas: the effective switches with
// Ctrl held, the edges each grow handle moves, and how far the edges of a
// reference box moved once its edges were snapped.
#pragma once

#include "tessel/graphics/geometry.h"

namespace tessel::patcherview {

struct SnapModes {
    bool grid = false, objects = false;
};

// Ctrl inverts the pair: either on turns both off; both off turns object
// snapping on (grid snapping stays off).
SnapModes effectiveSnapModes(bool grid, bool objects, bool ctrlHeld);

// The edges a gesture moves. A move keeps the rectangle's size.
enum EdgeFlag { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8, kEdgeMove = 16 };
constexpr int kMoveEdges = kEdgeLeft | kEdgeTop | kEdgeMove;

// The edges a grow handle moves (kinds clockwise from the top-left corner,
// 0 to 7); 0 for any other kind.
int edgeFlagsOfHandle(int kind);

// How far each edge of `start` moved when its edges became (left, top,
// right, bottom); edges the flags do not name did not move. In a move both
// horizontal edges take the larger of the two movements, and so do both
// vertical ones, so that the rectangle keeps its size.
struct EdgeDeltas {
    double left = 0, top = 0, right = 0, bottom = 0;
};
EdgeDeltas edgeDeltas(int flags, const t_rect &start, double left, double top, double right, double bottom);

} // namespace tessel::patcherview
