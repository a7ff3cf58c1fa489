// The drawn form of a cord: the path from the outlet through the midpoints
// to the inlet, built in one shared scratch context and cached with its
// bounds until the cord changes, and how "paint" draws it with the default
// painter or the painters of the message types.
#include <algorithm>
#include <cmath>

#include "patcher/cords/cord_geometry.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/cords/probes.h"
#include "patcher/patcher_record.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/patchline.h"
#include "object/method_cast.h"

namespace tessel::patcher {

namespace {

bool curvedCords = false;
// Created on first need and then shared by all cords. Each build starts a new path in it and
// copies the result out, so nothing in it may be counted on between builds.
t_jgraphics *scratch = nullptr;

t_jgraphics *scratchContext() {
    if (!scratch) scratch = jgraphics_create(nullptr);
    return scratch;
}

t_jpatcher *patcherOf(t_cord *c) { return asPatcher(c->patcher); }

double curveFactorOf(t_cord *c, const t_pt &s, const t_pt &e, bool haveEnds) {
    t_jpatcher *p = patcherOf(c);
    double f = p ? p->corddrawing[8] : 0.0;
    bool noPoints = !c->points || c->points->count == 0;
    double dx = std::fabs(e.x - s.x), dy = std::fabs(e.y - s.y);
    // A wide but shallow cord without midpoints is flattened, by up to half. At dy = 10 the factor
    // loses 10/40, a quarter; at dy = 0 it loses half; at 20 nothing, so there is no jump at the
    // limit.
    if (haveEnds && noPoints && dx > 20 && dy < 20) f -= (20 - dy) / 40 * f;
    return f;
}

// A curved segment from f to t with the cord's curve factor; a vertical
// one stays a line once the wiggle of phase a (1: none) is over.
void curveSegment(t_jgraphics *g, t_pt f, t_pt t, double factor, double e, double a = 1) {
    if (a >= 1 && f.x == t.x) {
        jgraphics_line_to(g, std::trunc(t.x) + e, std::trunc(t.y) + e);
        return;
    }
    double len = std::hypot(t.x - f.x, t.y - f.y);
    double rise = std::fabs(t.y - f.y);
    // The reach of the control points: it shrinks in proportion for segments shorter than 100 and
    // grows with a rise above 50, up to 1.8 times at 190. A factor of 0.5 with length 50 and rise
    // 30 gives 0.5 * 0.5 * 100 = 25.
    double h = factor * (len < 100 ? len / 100 : 1.0) * (rise > 50 ? 1 + 0.8 * std::min(rise - 50, 140.0) / 140 : 1.0) * 100;
    // The wiggle: a decaying swing of both ends across the segment.
    double w = a < 1 ? std::sin(4 * M_PI * a) * std::exp(-1.5 * a) * 25 * (len < 100 ? len / 100 : 1.0) : 0;
    // The unit normal of the segment, along which the wiggle shifts the two ends in opposite
    // directions. Zero length gets a zero normal instead of a division by zero.
    t_pt n = len > 0 ? t_pt{-(t.y - f.y) / len, (t.x - f.x) / len} : t_pt{0, 0};
    t_pt p1{f.x + w * n.x, f.y + w * n.y}, p2{t.x - w * n.x, t.y - w * n.y};
    // The first control point lies below the start and the second above the end, so for a positive
    // h the cord leaves downwards and enters from above.
    t_pt c1{p1.x, p1.y + h}, c2{p2.x, p2.y - h};
    // When the end lies above the start, the control points are also pushed sideways, by 30 at
    // most. From (0, 100) to (100, 0) with h = 25, the limits are 100, 50 and 30, so c1 moves 30
    // right and c2 30 left.
    if (f.y > t.y) {
        double push = std::min(f.y - t.y, std::min(std::fabs(t.x - f.x) * 2 * h / 100, 30.0));
        double toward = t.x > f.x ? 1 : -1;
        c1.x += toward * push;
        c2.x -= toward * push;
    }
    auto q = [e](double v) { return std::trunc(v) + e; };
    jgraphics_curve_to(g, q(c1.x), q(c1.y), q(c2.x), q(c2.y), q(t.x), q(t.y));
}

// Strokes the contour of the thickened cord, not its middle line. The outline path is created here
// and must be destroyed here; the dash is cleared because one set earlier would otherwise break up
// the contour.
void strokeOutline(t_jgraphics *g, t_jpath *path, double width, long caps, double lineWidth, const t_jrgba &colour) {
    t_jpath *outline = jgraphics_path_createstroked(path, width, caps);
    if (!outline) return;
    jgraphics_new_path(g);
    jgraphics_append_path(g, outline);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_set_line_width(g, lineWidth);
    jgraphics_set_dash(g, nullptr, 0, 0);
    jgraphics_stroke(g);
    jgraphics_path_destroy(outline);
}

// Leaves the dash as it is on purpose for the callers: the type painters set a pattern first and
// then stroke through here.
void strokePath(t_jgraphics *g, t_jpath *path, double width, const t_jrgba &colour) {
    jgraphics_new_path(g);
    jgraphics_append_path(g, path);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_set_line_width(g, width);
    jgraphics_stroke(g);
}

// One less than the cord width, but only above 1, so the result never reaches 0 from there: 3
// gives 2, while 1 stays 1.
double typeWidth(t_jpatcher *p) { return p->cordwidth > 1 ? p->cordwidth - 1 : p->cordwidth; }

t_jrgba cordColour(t_cord *c, const t_jrgba &fallback) { return c->colorset ? c->color : fallback; }

void paintSignal(t_object *l, void *graphics) {
    t_cord *c = asCord(l);
    auto *g = static_cast<t_jgraphics *>(graphics);
    t_jpatcher *p = c ? patcherOf(c) : nullptr;
    if (!p || !g || !c->path) return;
    auto *path = static_cast<t_jpath *>(c->path);
    double w = typeWidth(p);
    t_jrgba colour = cordColour(c, p->default_sigplcolor), contrast{};
    jgraphics_jrgba_contrasting(&contrast, &colour, 0.75);
    // The solid colour goes down first, and the contrasting dashes are then laid over it.
    strokePath(g, path, w, colour);
    if (c->probecounter == 0) {
        const double dashes[] = {4, 4};
        jgraphics_set_dash(g, dashes, 2, 0);
    } else {
        // A moving dash: an offset first piece, thirty dashes, then the rest
        // up to 8, so the pattern crawls as the probe counter advances.
        double first = double(c->probecounter % 16) / 16 * 8;
        // The first piece follows the counter: 4 gives 2 and 12 gives 6. Every sixteenth step
        // would give 0, so a sliver of 0.08 stands in.
        if (first == 0) first = 0.01 * 8;
        double dashes[32];
        dashes[0] = first;
        for (int i = 1; i < 31; ++i) dashes[i] = 4;
        // First and last piece add up to 8, so the whole pattern keeps the same length at every
        // counter value.
        dashes[31] = 8 - first;
        jgraphics_set_dash(g, dashes, 32, 0);
    }
    strokePath(g, path, w, contrast);
    // The dash stays in the context until it is changed, and paintCord may still stroke the
    // selection with the same context.
    jgraphics_set_dash(g, nullptr, 0, 0);
    if (p->cordinnerstroke) strokeOutline(g, path, w, 0, p->cordinnerwidth, t_jrgba{180 / 255.0, 180 / 255.0, 180 / 255.0, 1});
}

void paintMatrixLike(t_cord *c, t_jgraphics *g, const t_jrgba &fallback) {
    t_jpatcher *p = patcherOf(c);
    if (!p || !g || !c->path) return;
    auto *path = static_cast<t_jpath *>(c->path);
    double w = typeWidth(p);
    t_jrgba colour = cordColour(c, fallback), contrast{};
    jgraphics_jrgba_contrasting(&contrast, &colour, 0.75);
    // The reverse of paintSignal: the contrast colour lies solid underneath and the cord's own
    // colour is dashed on top, 4 on and 2 off.
    strokePath(g, path, w, contrast);
    const double dashes[] = {4, 2};
    jgraphics_set_dash(g, dashes, 2, 0);
    strokePath(g, path, w, colour);
    jgraphics_set_dash(g, nullptr, 0, 0);
    if (p->cordinnerstroke) strokeOutline(g, path, w, 0, p->cordinnerwidth, contrast);
}

void paintMatrix(t_object *l, void *g) {
    if (t_cord *c = asCord(l)) paintMatrixLike(c, static_cast<t_jgraphics *>(g), patcherOf(c) ? patcherOf(c)->default_matrixplcolor : t_jrgba{});
}
void paintTexture(t_object *l, void *g) {
    if (t_cord *c = asCord(l)) paintMatrixLike(c, static_cast<t_jgraphics *>(g), t_jrgba{142 / 255.0, 198 / 255.0, 243 / 255.0, 1});
}

// Uses the patcher and the path without checking them; paintCord has made sure of both before it
// calls.
void paintDefault(t_cord *c, t_jgraphics *g) {
    t_jpatcher *p = patcherOf(c);
    auto *path = static_cast<t_jpath *>(c->path);
    t_jrgba colour = cordColour(c, patcherCordColour(p));
    // With the inner stroke on, the thickened cord is filled as a body and its contour drawn over
    // it in a contrasting colour. Otherwise the cord is a line of width 1, whatever the cord
    // width.
    if (p->cordinnerstroke) {
        double w = p->cordwidth > 1 ? p->cordwidth - 1 : p->cordwidth;
        if (t_jpath *outline = jgraphics_path_createstroked(path, w, 1)) {
            jgraphics_new_path(g);
            jgraphics_append_path(g, outline);
            jgraphics_set_source_jrgba(g, &colour);
            jgraphics_fill(g);
            t_jrgba contrast{};
            jgraphics_jrgba_contrasting(&contrast, &colour, p->corddrawing[7]);
            strokeOutline(g, path, w, 1, p->cordinnerwidth, contrast);
            jgraphics_path_destroy(outline);
        }
    } else {
        strokePath(g, path, 1, colour);
    }
}

t_max_err getboundsMethod(t_cord *c, t_rect *out) {
    if (!out) return KERNEL_ERR_GENERIC;
    // The bounds are only valid together with a path, so the path is built first; if that fails,
    // the answer is an empty rectangle.
    if (!c->path) buildCordPath(c);
    *out = c->path ? c->bounds : t_rect{};
    return KERNEL_ERR_NONE;
}

// Hands out the cached path itself, not a copy. The cord still owns it, and the pointer is dead
// once dropCordPath runs.
void *getpathMethod(t_cord *c) {
    if (!c->path) buildCordPath(c);
    return c->path;
}

// The view hands its current drawing context to the cord's paint: the
// canvas calls "paint" while it paints, with the context as the view's
// "getjgraphics" answer.
void *paintMethod(t_cord *c, t_object *view, t_atom_long selected, t_atom_long flag) {
    auto *g = view ? static_cast<t_jgraphics *>(object_method_imp(view, gensym("getjgraphics"), nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr))
                   : nullptr;
    paintCord(c, g, view, selected, flag);
    return nullptr;
}

} // namespace

void setCurvedCords(bool on) { curvedCords = on; }
bool curvedCordsOn() { return curvedCords; }

// Does nothing when there is no cord or no path. The bounds keep their old values, so they must
// not be read without checking the path.
void dropCordPath(t_cord *c) {
    if (c && c->path) {
        jgraphics_path_destroy(static_cast<t_jpath *>(c->path));
        c->path = nullptr;
    }
}

void buildCordPath(t_cord *c) {
    t_jpatcher *p = patcherOf(c);
    t_jgraphics *g = scratchContext();
    if (!p || !g) return;
    // From here on the cord has no path until the copy at the end, so leaving early means there is
    // nothing to draw.
    dropCordPath(c);
    // Animation: phase a of the wiggle and share b of the way a moving end
    // has come from where it started.
    double a = 1, b = 0;
    bool animating = false;
    const auto *anim = static_cast<const CordAnimation *>(c->animation);
    // A running animator takes precedence over the cord's own animation record and supplies only
    // the phase a; b stays 0.
    if (double progress = 0; cordAnimatorRunning(&progress)) {
        a = progress;
        animating = true;
    } else if (anim) {
        animating = true;
        const double t = anim->progress, split = anim->split;
        if (anim->retract) {
            b = t;
        } else if (t < split) {
            // Before the split the moving end travels, afterwards the wiggle runs. With split 0.6,
            // a progress of 0.3 gives b = 0.5, and 0.8 gives b = 1 and a = 0.5. A split of 0 never
            // gets to this division.
            b = t / split;
        } else {
            b = 1;
            // A split of 1 or more leaves no time for the wiggle, and the check avoids dividing by
            // zero.
            a = split >= 1 ? 1 : (t - split) / (1 - split);
        }
    }
    t_pt s{}, e{};
    bool haveStart = jpatchline_startpoint(&c->ob, &s.x, &s.y) == KERNEL_ERR_NONE;
    bool haveEnd = jpatchline_endpoint(&c->ob, &e.x, &e.y) == KERNEL_ERR_NONE;
    // Moved ends are placed between the old and the present position: from x 0 to 100 with b =
    // 0.25 gives 25. This is skipped while the animator runs, because b is then 0 and would hold
    // the end at its old place.
    if (anim && !cordAnimatorRunning(nullptr)) {
        const t_pt old{anim->oldx, anim->oldy};
        if (anim->startmoved) s = t_pt{(1 - b) * old.x + b * s.x, (1 - b) * old.y + b * s.y};
        if (anim->endmoved) e = t_pt{(1 - b) * old.x + b * e.x, (1 - b) * old.y + b * e.y};
    }
    // The factor and the curved flag are stored on the cord so that paintCord can compare them
    // with the current settings.
    c->curvefactor = curveFactorOf(c, s, e, haveStart && haveEnd);
    c->curved = curvedCords || animating ? 1 : 0;
    // Coordinates lie on half pixels, except with the inner stroke and an even cord width, where
    // they are whole: width 4 gives 0, width 3 gives 0.5.
    const double px = p->cordinnerstroke && (int64_t(p->cordwidth) % 2 == 0) ? 0.0 : 0.5;
    auto q = [px](double v) { return std::trunc(v) + px; };
    const int32_t n = c->points ? c->points->count : 0;
    const bool oneMissing = (c->box1 == nullptr) != (c->box2 == nullptr);
    jgraphics_new_path(g);
    t_pt prev = s;
    bool started = false;
    if (haveStart) {
        jgraphics_move_to(g, q(s.x), q(s.y));
        started = true;
    }
    for (int32_t i = 0; i < n; ++i) {
        t_pt pt = c->points->points[i];
        // When the cord has no start point, its first midpoint opens the path instead.
        if (!started) {
            jgraphics_move_to(g, q(pt.x), q(pt.y));
            started = true;
        } else if (c->curved && i == 0 && oneMissing && c->straightthresh == 0) {
            curveSegment(g, prev, pt, c->curvefactor, px, a);
        } else {
            jgraphics_line_to(g, q(pt.x), q(pt.y));
        }
        prev = pt;
    }
    // With neither a start nor midpoints there is nothing to draw from, and the cord stays without
    // a path.
    if (!started) return;
    // A cord without an end point closes with a circle 4 across around its last point.
    if (!haveEnd) {
        jgraphics_ellipse(g, prev.x - 2, prev.y - 2, 4, 4);
    } else if (c->curved && (n == 0 || (n == 1 && oneMissing && c->straightthresh == 0))) {
        curveSegment(g, prev, e, c->curvefactor, px, a);
    } else {
        jgraphics_line_to(g, q(e.x), q(e.y));
    }
    // Corners are rounded after all segments are in and before the extents are taken, so the
    // bounds fit the final shape.
    jgraphics_path_roundcorners(g, c->curved ? c->curvefactor * 50 : 3);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
    double margin = c->box1 && c->box2 ? 2 : 3;
    // The margin is added on both sides: extents from 10 to 50 with margin 2 give x = 8 and width
    // 44.
    c->bounds = t_rect{x1 - margin, y1 - margin, x2 - x1 + 2 * margin, y2 - y1 + 2 * margin};
    // A copy is needed because the scratch context is reused for the next cord.
    c->path = jgraphics_copy_path(g);
}

void paintCord(t_cord *c, t_jgraphics *g, t_object *, t_atom_long selected, t_atom_long) {
    t_jpatcher *p = patcherOf(c);
    if (!p) return;
    // The cache is dropped when the curve settings no longer match those it was built with, and on
    // every paint during an animation. A cord curved only by an animation keeps curved = 1
    // afterwards, so with the preference off it is rebuilt straight.
    if (c->curvefactor != p->corddrawing[8] || c->curved != (curvedCords ? 1 : 0) || c->animation ||
        cordAnimatorRunning(nullptr))
        dropCordPath(c);
    if (!c->path) buildCordPath(c);
    // Without a context the path has still been built, but nothing is drawn.
    if (!c->path || !g) return;
    // Whatever a painter does to colour, width or dash ends at the matching restore, so no return
    // may come in between.
    jgraphics_save(g);
    jgraphics_set_line_width(g, 1);
    if (c->paintrecord && c->paintrecord->painter) {
        c->paintrecord->painter(&c->ob, g);
    } else {
        paintDefault(c, g);
    }
    if (c->box1 == nullptr || c->box2 == nullptr) {
        if (c->box1 || c->box2) {
            // With exactly one box missing, the loose end is the start if box2 exists and the end
            // otherwise. It gets a grey dot 6 across.
            t_pt loose{};
            bool ok = c->box2 ? jpatchline_startpoint(&c->ob, &loose.x, &loose.y) == KERNEL_ERR_NONE
                              : jpatchline_endpoint(&c->ob, &loose.x, &loose.y) == KERNEL_ERR_NONE;
            if (ok) {
                jgraphics_new_path(g);
                jgraphics_ellipse(g, loose.x - 3, loose.y - 3, 6, 6);
                jgraphics_set_source_rgba(g, 0.7, 0.7, 0.7, 1.0);
                jgraphics_fill(g);
            }
        }
    }
    // The selection is a wide translucent stroke laid over the finished cord, and it is left out
    // while the cord is being edited.
    if (selected && !c->editactive) strokePath(g, static_cast<t_jpath *>(c->path), 5, t_jrgba{0, 0.2, 0.8, 0.35});
    jgraphics_restore(g);
}

void addCordPathMessages(t_class *k) {
    class_addmethod(k, M(getboundsMethod), "getbounds", ATOMTYPE_CANT, 0);
    class_addmethod(k, M(getpathMethod), "getpath", ATOMTYPE_CANT, 0);
    class_addmethod(k, M(paintMethod), "paint", ATOMTYPE_CANT, 0);
    jpatchline_addpaintmethod(gensym("signal"), paintSignal, 3.0, 3.0);
    jpatchline_addpaintmethod(gensym("wft_matrix"), paintMatrix, 3.0, 3.0);
    jpatchline_addpaintmethod(gensym("wft_gl_texture"), paintTexture, 3.0, 3.0);
}

} // namespace tessel::patcher
