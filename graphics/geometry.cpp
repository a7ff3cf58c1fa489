// Rectangle, point and line predicates, in the half-open convention: a
// rectangle holds its left and top edges but not its right and bottom ones.
#include "tessel/graphics/geometry.h"

#include <cmath>

#include "graphics/toolkit.h"

// Tests points, rectangles and line segments against t_rect values, and rounds doubles to long.
// The rounded rectangle test starts from the plain point test and builds a curve only when the
// point may lie in a corner. The two rectangle pair tests answer -1 for true, while the point and
// line tests answer 1, so callers should test for non-zero. Nothing here keeps state between
// calls.
long jgraphics_ptinrect(t_pt pt, t_rect r) {
    return pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height;
}

long jgraphics_ptinroundedrect(t_pt pt, t_rect r, double ow, double oh) {
    if (!jgraphics_ptinrect(pt, r)) return 0;
    // Away from the corners (the two bands through the middle) the answer
    // needs no curve.
    if (r.width >= 2 * ow && pt.x >= r.x + ow && pt.x < r.x + r.width - ow && pt.y >= r.y && pt.y < r.y + r.height)
        return 1;
    if (r.height >= 2 * oh && pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y + oh && pt.y < r.y + r.height - oh)
        return 1;
    juce::Path p;
    p.addRoundedRectangle(float(r.x), float(r.y), float(r.width), float(r.height), float(ow), float(oh));
    return p.contains(float(pt.x), float(pt.y), 1.0f);
}

// The comparisons are strict, so rectangles that merely touch do not meet: with r1 at x 0 and
// width 10, an r2 starting at x 10 fails 10 < 10.
int32_t jgraphics_rectintersectsrect(t_rect r1, t_rect r2) {
    bool hit = r2.x < r1.x + r1.width && r2.y < r1.y + r1.height && r1.x < r2.x + r2.width &&
               r1.y < r2.y + r2.height && r1.width > 0 && r1.height > 0;
    return hit ? -1 : 0;
}

// Shared edges count as inside, so a rectangle contains itself.
int32_t jgraphics_rectcontainsrect(t_rect outer, t_rect inner) {
    bool inside = inner.x >= outer.x && outer.x + outer.width >= inner.x + inner.width && inner.y >= outer.y &&
                  outer.y + outer.height >= inner.y + inner.height;
    return inside ? -1 : 0;
}

long jgraphics_rectintersectsline(double x1, double y1, double x2, double y2, t_rect r, double *crossx,
                                  double *crossy) {
    const float left = float(r.x), top = float(r.y), right = float(r.x + r.width), bottom = float(r.y + r.height);
    const juce::Line<float> segment{float(x1), float(y1), float(x2), float(y2)};
    const juce::Line<float> edges[] = {{left, top, right, top},
                                       {left, top, left, bottom},
                                       {right, top, right, bottom},
                                       {left, bottom, right, bottom}};
    // The first edge hit wins, not the one nearest to (x1, y1). For a 10 by 10 rectangle at the
    // origin, the line from (5, 20) to (5, -5) reports (5, 0) although it enters at (5, 10). A
    // segment lying strictly inside crosses no edge and gives 0, with crossx and crossy left
    // untouched.
    for (const auto &edge : edges) {
        juce::Point<float> at;
        if (segment.intersects(edge, at)) {
            if (crossx) *crossx = at.x;
            if (crossy) *crossy = at.y;
            return 1;
        }
    }
    return 0;
}

long jgraphics_round(double d) {
    // Halves go up: 2.5 gives 3 and -2.5 gives -2. The small extra term also lifts values a hair
    // below a half, so 0.49999999 gives 1.
    double r = std::floor(d + 1.5e-8 + 0.5);
    // Only NaN differs from itself. It has to be caught before the cast, since converting NaN to
    // an integer is undefined.
    if (!(r == r)) return 0;
    if (r >= 9.2e18) return LONG_MAX;
    if (r <= -9.2e18) return LONG_MIN;
    return long(r);
}
