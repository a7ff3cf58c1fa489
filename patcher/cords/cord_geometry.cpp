// Cord geometry: how midpoints are edited (inserted, removed, set, moved,
// offset, straightened), how aligned end segments stay vertical, and which
// segment a rectangle hits. Point indices are into the cord's points block.
#include "patcher/cords/cord_geometry.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "tessel/graphics/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/patcher/patchline.h"
#include "object/method_cast.h"

namespace tessel::patcher {

namespace {

// A cord's first block of midpoints, made when it is given its first (most
// cords never are), and the growth of a full one.
constexpr int32_t kFirstCapacity = 10;
// A full block grows by a fixed step, so capacities run 10, 30, 50 under repeated inserts.
constexpr int32_t kGrowBy = 20;

// A cord without a block has no midpoints. Callers rely on a count above 0 to know that pointAt
// may be used, since pointAt checks neither the block nor the index.
int32_t countOf(t_cord *c) { return c->points ? c->points->count : 0; }
t_pt &pointAt(t_cord *c, int32_t i) { return c->points->points[i]; }

bool startOf(t_cord *c, t_pt *s) { return jpatchline_startpoint(&c->ob, &s->x, &s->y) == KERNEL_ERR_NONE; }
bool endOf(t_cord *c, t_pt *e) { return jpatchline_endpoint(&c->ob, &e->x, &e->y) == KERNEL_ERR_NONE; }

// The first and last midpoints: point 0 is the loose start when box1 is
// missing, the last point the loose end when box2 is.
int32_t firstMid(t_cord *c) { return c->box1 ? 0 : 1; }
// With three points this is 2 when box2 exists and 1 when the last point is the loose end. With a
// single point and no box2 it is -1, so the result needs a check before it is used as an index.
int32_t lastMid(t_cord *c) { return c->box2 ? countOf(c) - 1 : countOf(c) - 2; }

// The cached path goes first, so a view that repaints on the notice builds a new one from the
// edited points.
void changed(t_cord *c) {
    dropCordPath(c);
    jpatcher_notifyviews(c->patcher, &c->ob, gensym("linechanged"));
}

// Returns a new, zeroed block with the old points copied in, or null when memory runs out. The old
// block is left alone: the caller frees it after success, so a failure loses no points. The
// capacity must be at least the old count.
CordPoints *grownPoints(CordPoints *old, int32_t capacity) {
    auto *p = reinterpret_cast<CordPoints *>(
        sysmem_newptrclear(offsetof(CordPoints, points) + sizeof(t_pt) * uint64_t(capacity)));
    if (!p) return nullptr;
    p->capacity = capacity;
    if (old) {
        p->count = old->count;
        for (int32_t i = 0; i < old->count; ++i) p->points[i] = old->points[i];
    }
    return p;
}

// Whether segment a-b crosses segment c-d, in single precision, both
// parameters within 0..1 inclusive.
bool crosses(t_pt a, t_pt b, t_pt c, t_pt d) {
    float rx = float(b.x - a.x), ry = float(b.y - a.y), sx = float(d.x - c.x), sy = float(d.y - c.y);
    float den = rx * sy - ry * sx;
    // Parallel segments count as not crossing, also when they lie on top of each other. A segment
    // of zero length ends here too, which hitTestCord relies on.
    if (den == 0.0f) return false;
    float qx = float(c.x - a.x), qy = float(c.y - a.y);
    // Both parameters come from cross products: t is the share of the way along a-b, u along c-d.
    // For (0,0)-(10,0) against (5,-5)-(5,5), den is 100 and both t and u are 0.5, a crossing.
    float t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

bool segmentHits(t_pt a, t_pt b, double x, double y, double w, double h) {
    double r = x + w, btm = y + h;
    // Quick rejection: with both ends beyond the same side, the segment cannot reach the
    // rectangle.
    if ((a.x < x && b.x < x) || (a.y < y && b.y < y) || (a.x > r && b.x > r) || (a.y > btm && b.y > btm)) return false;
    const t_pt tl{x, y}, tr{r, y}, br{r, btm}, bl{x, btm};
    // Only the four sides are tested, so a segment lying wholly inside the rectangle is no hit.
    return crosses(a, b, tl, tr) || crosses(a, b, tr, br) || crosses(a, b, br, bl) || crosses(a, b, bl, tl);
}

// --- messages ---

t_max_err insertsegmentMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 3 || !av) return KERNEL_ERR_GENERIC;
    t_atom_long index = atom_getlong(av);
    int32_t n = countOf(c);
    // Room is made before any point moves, so running out of memory leaves the cord as it was.
    if (!c->points || n >= c->points->capacity) {
        CordPoints *bigger = grownPoints(c->points, c->points ? c->points->capacity + kGrowBy : kFirstCapacity);
        if (!bigger) return KERNEL_ERR_OUT_OF_MEM;
        sysmem_freeptr(c->points);
        c->points = bigger;
    }
    // An index outside the existing points appends the new one at the end.
    if (index < 0 || index >= n) index = n;
    // Runs from the top down so that no point is overwritten before it is copied. With n = 3 and
    // index 1, point 2 goes to 3, then 1 to 2, and slot 1 is free.
    for (int32_t i = n; i > index; --i) pointAt(c, i) = pointAt(c, i - 1);
    pointAt(c, int32_t(index)) = t_pt{atom_getfloat(av + 1), atom_getfloat(av + 2)};
    c->points->count = n + 1;
    changed(c);
    return KERNEL_ERR_NONE;
}

// Without an index, or with one out of range, the last point goes. A cord without points is no
// error, and the block keeps its capacity for later inserts.
t_max_err removesegmentMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av) {
    int32_t n = countOf(c);
    if (n == 0) return KERNEL_ERR_NONE;
    t_atom_long index = ac >= 1 && av ? atom_getlong(av) : -1;
    if (index < 0 || index >= n) index = n - 1;
    for (int32_t i = int32_t(index); i + 1 < n; ++i) pointAt(c, i) = pointAt(c, i + 1);
    c->points->count = n - 1;
    changed(c);
    return KERNEL_ERR_NONE;
}

t_max_err setmidpointMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 3 || !av || countOf(c) == 0) return KERNEL_ERR_GENERIC;
    // Any index out of range means the last point, also one too wide for
    // 32 bits (cut down, it would name another point).
    const t_atom_long index = atom_getlong(av);
    snapMidpoint(c, index >= 0 && index < countOf(c) ? int32_t(index) : -1, atom_getfloat(av + 1), atom_getfloat(av + 2));
    jpatchline_invalidate(&c->ob);
    return KERNEL_ERR_NONE;
}

t_max_err offsetmidpointsMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 2 || !av) return KERNEL_ERR_GENERIC;
    double dx = atom_getfloat(av), dy = atom_getfloat(av + 1);
    for (int32_t i = 0; i < countOf(c); ++i) {
        pointAt(c, i).x += dx;
        pointAt(c, i).y += dy;
    }
    // The offset also moves the end midpoints away from their boxes, so remembered vertical ends
    // are pinned again. No redraw is asked for here because changed follows.
    if (countOf(c) >= 2) reapplyStraight(c, false);
    changed(c);
    return KERNEL_ERR_NONE;
}

t_max_err movesegmentMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av) {
    int32_t n = countOf(c);
    if (ac < 3 || !av) return KERNEL_ERR_GENERIC;
    t_atom_long k = atom_getlong(av);
    // Segment k joins points k - 1 and k, so only segments with a stored point at both ends can
    // move: with n = 3 these are 1 and 2.
    if (!(k > 0 && k < n)) return KERNEL_ERR_GENERIC;
    double dx = atom_getfloat(av + 1), dy = atom_getfloat(av + 2);
    bool free = ac >= 4 && atom_getlong(av + 3) != 0;
    t_pt &a = pointAt(c, int32_t(k - 1)), &b = pointAt(c, int32_t(k));
    // Unless the fourth argument is non-zero, a vertical segment moves only sideways and a
    // horizontal one only up or down. A vertical segment at x 40 moved by (5, 3) goes to x 45 and
    // keeps its y values.
    if (!free) {
        if (a.x == b.x) dy = 0;
        else if (a.y == b.y) dx = 0;
    }
    a.x += dx;
    a.y += dy;
    b.x += dx;
    b.y += dy;
    jpatchline_invalidate(&c->ob);
    return KERNEL_ERR_NONE;
}

void *straightenMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av) {
    // Redraws unless the first argument is given as 0.
    reapplyStraight(c, ac < 1 || !av || atom_getlong(av) != 0);
    return nullptr;
}

t_max_err hittestMethod(t_cord *c, t_symbol *, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (ac < 4 || !av) return KERNEL_ERR_GENERIC;
    t_atom_long k = hitTestCord(c, atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3));
    // A miss is not an error: the answer is then -1 and the method still succeeds.
    if (rv) atom_setlong(rv, k);
    return KERNEL_ERR_NONE;
}

} // namespace

void snapMidpoint(t_cord *c, int32_t index, double x, double y) {
    int32_t n = countOf(c);
    if (n == 0) return;
    if (index < 0 || index >= n) index = n - 1;
    // A threshold of 0 turns snapping off. Otherwise the reference is the previous point or, for
    // point 0, the cord's start; with a loose start it is point 1, or the cord's end when there is
    // no other point.
    if (c->straightthresh > 0) {
        t_pt r{x, y};
        bool have = true;
        if (index > 0) r = pointAt(c, index - 1);
        else if (c->box1) have = startOf(c, &r);
        else if (n >= 2) r = pointAt(c, 1);
        else have = endOf(c, &r);
        if (have) {
            double dx = std::fabs(r.x - x), dy = std::fabs(r.y - y);
            // Only the axis with the smaller distance may snap. With reference (100, 50),
            // threshold 5 and a new point (180, 53), dx is 80 and dy 3, so y becomes 50. The first
            // point after a real box never snaps its y, only its x.
            if (dx > dy && (index >= 1 || !c->box1) && c->straightthresh >= dy) y = r.y;
            else if (dx <= dy && c->straightthresh >= dx) x = r.x;
        }
    }
    pointAt(c, index) = t_pt{x, y};
}

// Aligned end segments are remembered, so that moving a box keeps them
// vertical (the constant 6 is the alignment reach, whatever straightthresh).
void applyStraight(t_cord *c) {
    int32_t n = countOf(c);
    if (n < 2) return;
    t_pt s{}, e{};
    int32_t first = firstMid(c), last = lastMid(c);
    if (startOf(c, &s)) {
        // When points 0 and 1 share a y, point 0 can slide along that horizontal segment to stand
        // under the start without bending it.
        if (pointAt(c, 0).y == pointAt(c, 1).y) pointAt(c, 0).x = s.x;
        // The distance must stay below 6: a midpoint 5.5 away is pulled onto the start's x and
        // remembered, one exactly 6 away is not.
        c->straightstart = std::fabs(pointAt(c, first).x - s.x) < 6 ? 1 : 0;
        if (c->straightstart) pointAt(c, first).x = s.x;
    }
    if (endOf(c, &e) && last >= 0) {
        if (pointAt(c, n - 1).y == pointAt(c, n - 2).y) pointAt(c, n - 1).x = e.x;
        c->straightend = std::fabs(pointAt(c, last).x - e.x) < 6 ? 1 : 0;
        if (c->straightend) pointAt(c, n - 1).x = e.x;
    }
    reapplyStraight(c, false);
}

// Uses the flags applyStraight left and measures nothing anew, so an end stays vertical however
// far its box has moved. Only x values change, and a redraw is asked for only when a flag took
// effect.
void reapplyStraight(t_cord *c, bool redraw) {
    int32_t n = countOf(c);
    if (n < 2) return;
    bool applied = false;
    t_pt s{}, e{};
    if (c->straightstart && startOf(c, &s)) {
        pointAt(c, firstMid(c)).x = s.x;
        applied = true;
    }
    if (c->straightend && endOf(c, &e) && lastMid(c) >= 0) {
        pointAt(c, lastMid(c)).x = e.x;
        applied = true;
    }
    if (redraw && applied) jpatchline_invalidate(&c->ob);
}

t_atom_long hitTestCord(t_cord *c, double x, double y, double w, double h) {
    t_pt s{}, e{};
    bool haveStart = startOf(c, &s), haveEnd = endOf(c, &e);
    int32_t n = countOf(c);
    if (n == 0) {
        // Without midpoints the drawn path may curve: test it, not the chord.
        if (!c->path) buildCordPath(c);
        auto *path = static_cast<t_jpath *>(c->path);
        if (!path) return -1;
        const double r = x + w, b = y + h;
        bool hit = jgraphics_rawpath_intersects_line(path, x, y, r, y) || jgraphics_rawpath_intersects_line(path, r, y, r, b) ||
                   jgraphics_rawpath_intersects_line(path, r, b, x, b) || jgraphics_rawpath_intersects_line(path, x, b, x, y);
        // A cord without midpoints is one segment, so a hit is index 0.
        return hit ? 0 : -1;
    }
    // Without a start, the first round tests point 0 against itself. That never hits, but it keeps
    // k as the number of the segment that ends at point k.
    t_pt prev = haveStart ? s : pointAt(c, 0);
    for (int32_t k = 0; k < n; ++k) {
        if (segmentHits(prev, pointAt(c, k), x, y, w, h)) return k;
        prev = pointAt(c, k);
    }
    // The stretch into box2 comes after all points and so has index n: two midpoints give segments
    // 0, 1 and 2. With a loose end, the last point already closes the cord.
    if (c->box2 && haveEnd && segmentHits(prev, e, x, y, w, h)) return n;
    return -1;
}

void addCordGeometryMessages(t_class *k) {
    class_addmethod(k, M(insertsegmentMethod), "insertsegment", ATOMTYPE_GIMME, 0);
    class_addmethod(k, M(removesegmentMethod), "removesegment", ATOMTYPE_GIMME, 0);
    class_addmethod(k, M(setmidpointMethod), "setmidpoint", ATOMTYPE_GIMME, 0);
    class_addmethod(k, M(offsetmidpointsMethod), "offsetmidpoints", ATOMTYPE_GIMME, 0);
    class_addmethod(k, M(movesegmentMethod), "movesegment", ATOMTYPE_GIMME, 0);
    class_addmethod(k, M(straightenMethod), "straighten", ATOMTYPE_GIMME, 0);
    class_addmethod(k, M(hittestMethod), "hittest", ATOMTYPE_GIMMEBACK, 0);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

t_max_err jpatchline_setmidpoints(t_object *l, t_atom_long ac, t_atom *av) {
    t_cord *c = asCord(l);
    if (!c || ac < 0 || (ac > 0 && !av)) return KERNEL_ERR_GENERIC;
    // Coordinates come in pairs and an odd last one is ignored: five atoms make two points.
    int32_t pairs = int32_t(ac / 2);
    if (!c->points || c->points->capacity < pairs) {
        // A block too small is replaced by an empty one: nothing is copied.
        CordPoints *fresh = grownPoints(nullptr, pairs > kFirstCapacity ? pairs : kFirstCapacity);
        if (!fresh) return KERNEL_ERR_OUT_OF_MEM;
        sysmem_freeptr(c->points);
        c->points = fresh;
    }
    // The count must be set before the loop, because snapMidpoint turns an index at or beyond the
    // count into the last point.
    c->points->count = pairs;
    // Points are stored in ascending order, so from the second on each snaps against a neighbour
    // that is already in its final place. Coordinates are first rounded to single precision.
    for (int32_t i = 0; i < pairs; ++i)
        snapMidpoint(c, i, double(float(atom_getfloat(av + 2 * i))), double(float(atom_getfloat(av + 2 * i + 1))));
    // Needs the whole set of points in place, since it looks at both ends of the cord.
    applyStraight(c);
    changed(c);
    return KERNEL_ERR_NONE;
}
