// Path objects and questions about the current path: copies, element lists,
// stroked outlines, hit tests, the current point and the fill extents.
#include <new>

#include "graphics/context.h"
#include "graphics/path.h"
#include "tessel/graphics/path.h"
#include "tessel/kernel/memory.h"

using namespace tessel::graphics;

// Answers questions about a drawing context's current path and about separate path records copied
// from it. The current path is stored in device space, so calls taking a context map user points
// forward through the user matrix before testing, and map results back through its inverse. Calls
// taking a path record apply no matrix and work in whatever coordinates the record holds. Copied
// and stroked records belong to the caller, who releases them with jgraphics_path_destroy.
t_jpath *jgraphics_copy_path(t_jgraphics *g) {
    if (!g) return nullptr;
    auto *p = new (std::nothrow) t_jpath;
    if (p) p->path = g->path;
    return p;
}

void jgraphics_path_destroy(t_jpath *path) { delete path; }

// Walks the path twice, once to count and once to fill a single block the caller then owns. The
// output pointer is nulled first, so an empty path or a failed allocation leaves null with a count
// of 0.
long jgraphics_path_getpathelems(t_jpath *path, t_jgraphics_path_elem **elems) {
    if (elems) *elems = nullptr;
    if (!path || !elems) return 0;
    long count = 0;
    for (juce::Path::Iterator it(path->path); it.next();) ++count;
    if (count == 0) return 0;
    auto *out = reinterpret_cast<t_jgraphics_path_elem *>(sysmem_newptrclear(uint64_t(count) * sizeof(t_jgraphics_path_elem)));
    if (!out) return 0;
    long i = 0;
    // The path is unchanged between the two walks, so i stays below count. A triangle drawn as a
    // move, two lines and a close fills four elements.
    for (juce::Path::Iterator it(path->path); it.next(); ++i) {
        t_jgraphics_path_elem &e = out[i];
        switch (it.elementType) {
        case juce::Path::Iterator::startNewSubPath: e = {it.x1, it.y1, 0, 0, 0, 0, JGRAPHICS_PATH_MOVETO}; break;
        case juce::Path::Iterator::lineTo: e = {it.x1, it.y1, 0, 0, 0, 0, JGRAPHICS_PATH_LINETO}; break;
        case juce::Path::Iterator::quadraticTo: e = {it.x1, it.y1, it.x2, it.y2, 0, 0, JGRAPHICS_PATH_QUADTO}; break;
        case juce::Path::Iterator::cubicTo:
            e = {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3, JGRAPHICS_PATH_CURVETO};
            break;
        case juce::Path::Iterator::closePath: e = {0, 0, 0, 0, 0, 0, JGRAPHICS_PATH_CLOSEPATH}; break;
        }
    }
    *elems = out;
    return count;
}

// Thickness is measured in the path's own coordinates: for a copy taken under a user scale of 2, a
// thickness of 4 covers 2 user units.
t_jpath *jgraphics_path_createstroked(t_jpath *path, double thickness, long endcaps) {
    if (!path) return nullptr;
    auto *out = new (std::nothrow) t_jpath;
    if (!out) return nullptr;
    auto cap = endcaps == 0 ? juce::PathStrokeType::butt
               : endcaps == 1 ? juce::PathStrokeType::rounded
                              : juce::PathStrokeType::square;
    juce::PathStrokeType(float(thickness), juce::PathStrokeType::mitered, cap)
        .createStrokedPath(out->path, path->path, juce::AffineTransform(), 1.0f);
    return out;
}

long jgraphics_rawpath_intersects_line(t_jpath *path, double x1, double y1, double x2, double y2) {
    if (!path) return 0;
    return path->path.intersectsLine({float(x1), float(y1), float(x2), float(y2)}, 1.0f);
}

void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y) {
    if (!g) return;
    juce::Point<float> at = g->path.getCurrentPosition().transformedBy(g->state->inverse);
    if (x) *x = at.x;
    if (y) *y = at.y;
}

int jgraphics_in_fill(t_jgraphics *g, double x, double y) {
    if (!g) return 0;
    // Under a user scale of 2, the point (3, 4) is tested at (6, 8), where the path was stored.
    auto p = juce::Point<float>(float(x), float(y)).transformedBy(g->state->user);
    return g->path.contains(p, 1.0f);
}

long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2) {
    if (!g) return 0;
    auto a = juce::Point<float>(float(x1), float(y1)).transformedBy(g->state->user);
    auto b = juce::Point<float>(float(x2), float(y2)).transformedBy(g->state->user);
    return g->path.intersectsLine({a, b}, 1.0f);
}

void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2) {
    if (!g) return;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    bool any = false;
    // Flattening to short segments measures the curve itself; control points lying outside it
    // would widen the box.
    for (juce::PathFlatteningIterator it(g->path, juce::AffineTransform(), 0.6f); it.next();) {
        minX = std::min({minX, it.x1, it.x2});
        minY = std::min({minY, it.y1, it.y2});
        maxX = std::max({maxX, it.x1, it.x2});
        maxY = std::max({maxY, it.y1, it.y2});
        any = true;
    }
    // An empty path covers nothing: its extents are zeros, not the seeds.
    if (!any) {
        for (double *out : {x1, y1, x2, y2})
            if (out) *out = 0;
        return;
    }
    // With a user scale of 2, stored corners (2, 2) and (6, 8) come back as (1, 1) and (3, 4).
    auto lo = juce::Point<float>(minX, minY).transformedBy(g->state->inverse);
    auto hi = juce::Point<float>(maxX, maxY).transformedBy(g->state->inverse);
    if (x1) *x1 = lo.x;
    if (y1) *y1 = lo.y;
    if (x2) *x2 = hi.x;
    if (y2) *y2 = hi.y;
}
