// Geometry the canvas asks of a patcher: which box lies under a point of a
// view, the span of a set of boxes with the cords between them, rounding to
// the grid and snapping a coordinate to a nearby box's edge or centre.
#include <algorithm>
#include <cmath>
#include <vector>

#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "patcher/cords/cord_geometry.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"

using tessel::box::asBox;
using namespace tessel::patcher;

namespace {

// Wraps each box in an object atom, in list order, for the functions here that take a set of boxes
// as atoms.
std::vector<t_atom> allBoxes(t_jpatcher *p) {
    std::vector<t_atom> out;
    for (t_object *box : boxesOf(p)) {
        t_atom a;
        atom_setobj(&a, box);
        out.push_back(a);
    }
    return out;
}

// Hidden and click-ignoring boxes are passed over. A background box is passed over only while
// bglocked is set; otherwise it is tested like the rest.
bool shownAndClickable(t_jpatcher *p, t_object *box) {
    t_jbox *b = asBox(box);
    if (!b || b->b_hidden || b->b_ignoreclick) return false;
    return !(p->bglocked && b->b_background);
}

// Without a view the answer is false, so jpatcher_boxspan then measures patching rectangles.
bool viewInPresentation(t_object *view) { return view && object_attr_getlong(view, gensym("presentation")) != 0; }

// The coordinate an alignment mode compares, and whether it is an x.
bool modeCoordinate(t_atom_long mode, const t_rect &r, double *v, bool *isX) {
    // Modes 1 to 4 are left, top, right and bottom; 5 is the vertical centre and 6 the horizontal
    // one. For a rectangle at 10, 20 sized 100 by 40, mode 3 gives x 110 and mode 5 gives y 40.
    // Another mode leaves v and isX untouched.
    switch (mode) {
    case 1: *v = r.x, *isX = true; return true;
    case 2: *v = r.y, *isX = false; return true;
    case 3: *v = r.x + r.width, *isX = true; return true;
    case 4: *v = r.y + r.height, *isX = false; return true;
    case 5: *v = r.y + r.height / 2, *isX = false; return true;
    case 6: *v = r.x + r.width / 2, *isX = true; return true;
    default: return false;
    }
}

// The error code travels back cast to a pointer, and a null point is replaced by a default t_pt.
void *hittestMethod(t_jpatcher *p, t_object *view, t_pt *pt, t_atom_long *code, t_object **box, t_atom_long *part) {
    return reinterpret_cast<void *>(intptr_t(jpatcher_hittest(&p->ob, view, pt ? *pt : t_pt{}, code, box, part)));
}

void *boxspanMethod(t_jpatcher *p, t_object *view, t_atom_long count, t_atom *av, t_rect *out) {
    return reinterpret_cast<void *>(intptr_t(jpatcher_boxspan(&p->ob, view, count, av, out)));
}

} // namespace

namespace tessel::patcher {
// The casts erase the handlers' signatures and the arguments are raw pointers, so a sender must
// pass exactly the parameters the handler declares.
void addHitTestMessages(t_class *c) {
    class_addmethod(c, reinterpret_cast<method>(hittestMethod), "hittest", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(boxspanMethod), "boxspan", ATOMTYPE_CANT, 0);
}
} // namespace tessel::patcher

// The boxes are asked in the order of the nearest-box walk: those whose
// rectangle holds the point, front-most first, then the others by their
// distance from it (the earlier in the list on a tie). So the list is
// walked from the front, a box under the point asked at once, and the walk
// ends at the first that answers. A box farther than the hit reach cannot
// answer, so of the others only those near the point are kept, sorted and
// asked: a click on empty canvas costs one pass over the rectangles.
t_max_err jpatcher_hittest(t_object *po, t_object *view, t_pt pt, t_atom_long *code, t_object **box, t_atom_long *part) {
    // Outputs are cleared before the checks, so a refused call and a miss both leave code 0 and no
    // box. A miss still returns KERNEL_ERR_NONE; the code, not the return value, tells it from a
    // hit.
    if (code) *code = 0;
    if (box) *box = nullptr;
    if (part) *part = 0;
    t_jpatcher *p = asPatcher(po);
    if (!p || !view) return KERNEL_ERR_GENERIC;
    const bool presentation = viewInPresentation(view);
    const double reach = tessel::box::hitReachOf(po);
    // Fills the outputs only when the box answers with a nonzero code. The box gets a copy of the
    // point, so a change it makes there cannot reach the next candidate.
    auto answers = [&](t_object *candidate) {
        t_atom_long c = 0, k = 0;
        t_pt local = pt;
        jbox_hittest(candidate, view, &local, 0, &c, &k);
        if (c == 0) return false;
        if (code) *code = c;
        if (box) *box = candidate;
        if (part) *part = k;
        return true;
    };
    struct Near {
        double distance;
        size_t order;
        t_object *box;
    };
    std::vector<Near> near;
    const std::vector<t_object *> boxes = boxesOf(p);
    // The front-most box is last in the list, hence the walk down from the end. The index is
    // compared before it is decremented, so the loop ends after 0 and an empty list is never
    // entered.
    for (size_t at = boxes.size(); at-- > 0;) {
        t_object *candidate = boxes[at];
        if (!shownAndClickable(p, candidate)) continue;
        t_jbox *b = asBox(candidate);
        const t_rect &r = presentation ? b->b_presentation_rect : b->b_patching_rect;
        // Holds the point as jbox_containspoint says: the right and bottom
        // edges are outside.
        if (pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height) {
            if (answers(candidate)) return KERNEL_ERR_NONE;
            // A box that holds the point but did not answer is done with; adding it to near would
            // ask it twice.
            continue;
        }
        // A cheap rectangle test before the distance is computed: with a reach of 8, a box
        // spanning x 100 to 150 stays in for x from 92 to 158. A negative width or height counts
        // as zero.
        if (!(pt.x >= r.x - reach && pt.x <= r.x + std::max(r.width, 0.0) + reach && pt.y >= r.y - reach &&
              pt.y <= r.y + std::max(r.height, 0.0) + reach))
            continue;
        const double d = squaredDistanceToRect(r, pt.x, pt.y);
        if (d < kNearestBoxBound) near.push_back({d, at, candidate});
    }
    // The index has to break ties, because boxes were collected from the end of the list and
    // std::sort does not keep equal elements in order. At equal distance, index 2 is asked before
    // index 5.
    std::sort(near.begin(), near.end(), [](const Near &a, const Near &b) {
        return a.distance < b.distance || (a.distance == b.distance && a.order < b.order);
    });
    for (const Near &n : near)
        if (answers(n.box)) break;
    return KERNEL_ERR_NONE;
}

// Unites the rectangles of the given boxes, or of all boxes when none are given, then adds the
// cords between them. An entry may be a symbol looked up as a box id or an object reference; one
// that resolves to no box, or to a box hidden in the view, is skipped.
t_max_err jpatcher_boxspan(t_object *po, t_object *view, t_atom_long count, t_atom *av, t_rect *out) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !out) return KERNEL_ERR_GENERIC;
    std::vector<t_atom> named;
    if (count <= 0 || !av) {
        named = allBoxes(p);
        if (named.empty()) {
            *out = t_rect{};
            return KERNEL_ERR_NONE;
        }
    } else {
        named.assign(av, av + count);
    }
    const bool presentation = viewInPresentation(view);
    const bool locked = view && object_attr_getlong(view, gensym("locked")) != 0;
    t_symbol *which = presentation ? gensym("presentation_rect") : gensym("patching_rect");
    // The bounds start inverted so that the first rectangle sets all four sides. If nothing is
    // added they are zeroed below, since the width would otherwise come out as -2e10.
    double left = 1e10, top = 1e10, right = -1e10, bottom = -1e10;
    bool any = false;
    std::vector<t_atom> found;
    auto extend = [&](const t_rect &r) {
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    };
    for (const t_atom &a : named) {
        t_object *box = a.a_type == ATOMTYPE_SYM ? jpatcher_getboxbyid(po, a.a_w.w_sym)
                        : a.a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(jpatcher_resolveref(po, a.a_w.w_obj))
                                                   : nullptr;
        t_jbox *b = asBox(box);
        if (!b || (view && jbox_hiddeninview(box, view))) continue;
        t_atom f;
        atom_setobj(&f, box);
        found.push_back(f);
        extend(which == gensym("presentation_rect") ? b->b_presentation_rect : b->b_patching_rect);
        any = true;
    }
    if (!any) left = top = right = bottom = 0;
    // Cords count only outside presentation. The query gets the resolved boxes in found, so
    // skipped entries bring in no cords.
    if (!presentation && !found.empty()) {
        t_atom_long lc = 0;
        t_atom *lv = nullptr;
        if (jpatcher_linesconnectedto(po, t_atom_long(found.size()), found.data(), &lc, &lv) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < lc; ++i) {
                t_cord *c = asCord(atom_getobj(lv + i));
                // A hidden cord still widens the span in an unlocked view and drops out in a
                // locked one.
                if (!c || (locked && c->hidden)) continue;
                if (!c->path) buildCordPath(c);
                extend(c->path ? c->bounds : t_rect{});
            }
            sysmem_freeptr(lv);
        }
    }
    *out = t_rect{left, top, right - left, bottom - top};
    return KERNEL_ERR_NONE;
}

void jpatcher_snaptogrid_point(t_object *po, double *x, double *y) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return;
    // Adds half a step away from zero, then cuts off the remainder. With a grid of 15, 17 becomes
    // 24.5 and then 15, while -8 becomes -15.5 and then -15. A null pointer or a step that is not
    // positive changes nothing.
    auto round = [](double *v, double g) {
        if (!v || !(g > 0)) return;
        double r = *v > 0 ? *v + g / 2 : *v - g / 2;
        *v = r - std::fmod(r, g);
    };
    round(x, p->gridsize[0]);
    round(y, p->gridsize[1]);
}

// Narrows the candidates by exclusion, visible area and tolerance, then takes the nearest one
// left. Only the coordinate the mode compares is moved; when null is returned, x and y are
// unchanged.
t_object *jpatcher_alignmentsnap(t_object *po, t_object *view, double *x, double *y, t_atom_long count, t_atom *av,
                                 t_atom_long excount, t_atom *exav, t_atom_long mode, double tolerance) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !x || !y) return nullptr;
    // The caller's atoms are copied because the steps below rewrite the list in place.
    std::vector<t_atom> candidates = count > 0 && av ? std::vector<t_atom>(av, av + count) : allBoxes(p);
    if (candidates.empty()) return nullptr;
    t_symbol *which = jbox_rectattr_forview(view);
    // From here n, not the vector's size, says how many leading entries are still candidates.
    int32_t n = int32_t(candidates.size());
    jpatcher_boxlist_exclude(po, int32_t(excount), exav, &n, candidates.data());
    t_atom_long vc = 0;
    t_atom *vv = nullptr;
    if (view && object_attr_getvalueof(view, gensym("visiblecanvasrect"), &vc, &vv) == KERNEL_ERR_NONE && vc >= 4) {
        t_rect visible{atom_getfloat(vv), atom_getfloat(vv + 1), atom_getfloat(vv + 2), atom_getfloat(vv + 3)};
        jpatcher_boxlist_filterrect(po, visible, which, &n, candidates.data());
    }
    sysmem_freeptr(vv);
    double probe = 0;
    bool isX = false;
    if (!modeCoordinate(mode, t_rect{*x, *y, 0, 0}, &probe, &isX)) return nullptr;
    probe = isX ? *x : *y;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        t_jbox *b = asBox(atom_getobj(&candidates[size_t(i)]));
        if (!b) continue;
        double v = 0;
        modeCoordinate(mode, which == gensym("presentation_rect") ? b->b_presentation_rect : b->b_patching_rect, &v, &isX);
        // Survivors move to the front; kept never passes i, so no unread entry is overwritten. In
        // mode 3 with x 147 and tolerance 5, a box whose right edge is at 150 stays, and x becomes
        // 150 if it is chosen.
        if (v >= probe - tolerance && v <= probe + tolerance) candidates[size_t(kept++)] = candidates[size_t(i)];
    }
    if (kept == 0) return nullptr;
    t_object *chosen = nullptr;
    jpatcher_boxlist_nearestbox(po, view, *x, *y, kept, candidates.data(), &chosen);
    t_jbox *b = asBox(chosen);
    if (!b) return nullptr;
    double v = 0;
    modeCoordinate(mode, which == gensym("presentation_rect") ? b->b_presentation_rect : b->b_patching_rect, &v, &isX);
    (isX ? *x : *y) = v;
    return chosen;
}
