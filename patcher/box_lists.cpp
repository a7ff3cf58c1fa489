// Operations on box lists: filtering by attribute, point, rectangle, edge
// or connectability, excluding, finding the nearest box or inlet/outlet or
// the next box in a direction, and sorting by depth, position or cord.
#include <algorithm>
#include <cstring>
#include <vector>

#include "box/box_internal.h"
#include "patcher/patcher_internal.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;
using namespace tessel::patcher;

namespace {

// The searches below start their best distance here and accept only smaller ones, so it is a bound
// on the squared distance: a candidate at or past it is never chosen.
constexpr double kFar = kNearestBoxBound;

// An atom of another type gives null, which the callers that test for it treat as an entry to pass
// over.
t_object *boxAt(const t_atom &a) { return a.a_type == ATOMTYPE_OBJ ? a.a_w.w_obj : nullptr; }

// Filters in place and keeps the order. The write index never passes the read index, so no unread
// atom is overwritten: of five atoms with the second and fourth kept, those two move to slots 0
// and 1 and *count becomes 2. Atoms that hold no object are dropped without asking the test, and
// slots past the new count keep stale values.
template <class Keep> void keepIf(int32_t *count, t_atom *av, Keep keep) {
    int32_t kept = 0;
    for (int32_t i = 0; i < *count; ++i) {
        t_object *box = boxAt(av[i]);
        if (box && keep(box)) av[kept++] = av[i];
    }
    *count = kept;
}

// Any name other than presentation_rect gives the patching rectangle. An object that is no box
// gives an empty rectangle at the origin.
t_rect rectIn(t_object *box, t_symbol *which) {
    t_jbox *b = asBox(box);
    if (!b) return t_rect{};
    return which == gensym("presentation_rect") ? b->b_presentation_rect : b->b_patching_rect;
}

// The centre of inlet or outlet k in patcher coordinates.
bool ioCentre(t_object *box, t_symbol *which, t_atom_long k, bool outlet, t_object *view, double *x, double *y) {
    t_rect io{};
    if (jbox_getiorect(box, k, view, outlet ? 1 : 0, &io) != KERNEL_ERR_NONE) return false;
    // The inlet's or outlet's rectangle is added as an offset from the box's corner: a box at x
    // 100 with io.x 10 and width 8 gives a centre at 114.
    t_rect r = rectIn(box, which);
    *x = r.x + io.x + io.width / 2;
    *y = r.y + io.y + io.height / 2;
    return true;
}

double side(double px, double py, const double *line) {
    return (px - line[0]) * (line[1] - line[3]) + (py - line[1]) * (line[2] - line[0]);
}
int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

} // namespace

// Returns -1 for a match and 0 for none. An attribute that can't be read returns 0 before the
// negation is applied, so a negated query doesn't match it either.
t_atom_long jpatcher_queryattr(t_object *box, t_patcher_attrquery *q) {
    if (!box || !q || !q->attribute) return 0;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(box, q->attribute, &ac, &av) != KERNEL_ERR_NONE) return 0;
    bool flag = false, negate = q->negate != 0;
    // When the number of values differs, no comparison runs and the flag stays false, so a negated
    // query matches.
    if (ac == q->count) {
        if (q->operation == 0) {
            flag = true;
            // Equality is of type and of bits: a long 1 doesn't equal a float 1.0, and symbols are
            // compared by pointer.
            for (t_atom_long i = 0; i < ac && flag; ++i)
                flag = av[i].a_type == q->values[i].a_type && std::memcmp(&av[i].a_w, &q->values[i].a_w, sizeof av[i].a_w) == 0;
        } else if (q->operation == -1 || q->operation == 1) {
            // Operation 1 is "not less than", made by flipping the result of the less-than test: 5
            // against 5 gives false, then true. A query that is negated as well flips twice and is
            // a plain less-than again.
            if (q->operation == 1) negate = !negate;
            if (ac != 1) error("jpatcher_queryattr: can't test array attr in this way");
            else if (av[0].a_type == ATOMTYPE_LONG) flag = av[0].a_w.w_long < atom_getlong(q->values);
            else if (av[0].a_type == ATOMTYPE_FLOAT) flag = av[0].a_w.w_float < atom_getfloat(q->values);
            else error("jpatcher_queryattr: not meaningful on this data type");
        } else {
            error("jpatcher_queryattr: unknown attr_op");
        }
    }
    if (negate) flag = !flag;
    sysmem_freeptr(av);
    return flag ? -1 : 0;
}

// Calls the predicate once for each object atom, in list order, and keeps those with a nonzero
// answer; data is passed through untouched. An empty list may come with a null array.
t_max_err jpatcher_boxlist_filter(t_boxlist_predicate fn, void *data, int32_t *count, t_atom *av) {
    if (!fn || !count || (*count > 0 && !av)) return KERNEL_ERR_GENERIC;
    keepIf(count, av, [&](t_object *box) { return fn(box, data) != 0; });
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_boxlist_filterpoint(t_object *, t_pt pt, t_symbol *which, int32_t *count, t_atom *av) {
    if (!count || (*count > 0 && !av)) return KERNEL_ERR_GENERIC;
    keepIf(count, av, [&](t_object *box) { return jbox_containspoint(box, which, pt) != 0; });
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_boxlist_filterrect(t_object *, t_rect rect, t_symbol *which, int32_t *count, t_atom *av) {
    if (!count || (*count > 0 && !av)) return KERNEL_ERR_GENERIC;
    keepIf(count, av, [&](t_object *box) { return jbox_intersectsrect(box, which, rect) != 0; });
    return KERNEL_ERR_NONE;
}

// The two settings of above split the boxes with no overlap, since one tests > and the other <=. A
// box at y 40 with height 20 has its bottom edge at 60: for a value of 60 it is dropped with above
// set and kept without. The patching rectangle is used whatever the view.
t_max_err jpatcher_boxlist_filteredge(t_object *, double value, t_atom_long above, t_atom_long top, int32_t *count,
                                      t_atom *av) {
    if (!count || (*count > 0 && !av)) return KERNEL_ERR_GENERIC;
    keepIf(count, av, [&](t_object *box) {
        t_rect r = rectIn(box, gensym("patching_rect"));
        double edge = top ? r.y : r.y + r.height;
        return above ? value > edge : value <= edge;
    });
    return KERNEL_ERR_NONE;
}

// Marks the boxes to leave out, then makes one pass over the list, instead of comparing every
// pair. As the marking resolves its atoms, av2 may also name boxes by id or by reference. If
// either list is empty, nothing changes.
t_max_err jpatcher_boxlist_exclude(t_object *p, int32_t count2, t_atom *av2, int32_t *count, t_atom *av) {
    if (!p || !count) return KERNEL_ERR_GENERIC;
    if (count2 == 0 || *count == 0 || !av || !av2) return KERNEL_ERR_NONE;
    jpatcher_box_pushtemp(p);
    // A popped bit stays set in the boxes, so the newly pushed one must be cleared before it is
    // used, or marks of an earlier operation would count here.
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, count2, av2);
    keepIf(count, av, [&](t_object *box) { return jpatcher_box_testtemp(p, box) == 0; });
    jpatcher_box_poptemp(p);
    return KERNEL_ERR_NONE;
}

// Has the form of a predicate for jpatcher_boxlist_filter, with a t_boxlist_iodata as its data.
// Null data answers 0, which drops the box.
t_atom_long jpatcher_boxlist_canreceive(t_object *box, void *data) {
    auto *d = static_cast<t_boxlist_iodata *>(data);
    return d && jbox_canconnect(box, d->other, -1, d->index) ? 1 : 0;
}

t_atom_long jpatcher_boxlist_cansend(t_object *box, void *data) {
    auto *d = static_cast<t_boxlist_iodata *>(data);
    return d && jbox_canconnect(d->other, box, d->index, -1) ? 1 : 0;
}

// Accepts a box when at least one of its inlets, or outlets, can be connected to the other box and
// has its centre on the same side of both lines as the reference point.
t_atom_long jpatcher_boxlist_iowithin(t_object *box, void *data) {
    auto *w = static_cast<t_boxlist_wedge *>(data);
    if (!w || !box) return 0;
    t_symbol *which = jbox_rectattr_forview(w->view);
    int ref1 = sign(side(w->refx, w->refy, w->line1)), ref2 = sign(side(w->refx, w->refy, w->line2));
    t_atom_long n = w->inlets ? jbox_countinlets(box) : jbox_countoutlets(box);
    for (t_atom_long j = 0; j < n; ++j) {
        // jbox_canconnect takes the destination first: the other box sends
        // to the candidate's inlets, or the candidate's outlets send to it.
        bool ok = w->inlets ? jbox_canconnect(box, w->other, w->otherindex, j) : jbox_canconnect(w->other, box, j, w->otherindex);
        if (!ok) continue;
        double x = 0, y = 0;
        if (!ioCentre(box, which, j, !w->inlets, w->view, &x, &y)) continue;
        int s1 = sign(side(x, y, w->line1)), s2 = sign(side(x, y, w->line2));
        // Zero is refused, so a centre exactly on a line is outside. A reference point lying on a
        // line makes every box fail.
        if (s1 != 0 && s1 == ref1 && s2 != 0 && s2 == ref2) return 1;
    }
    return 0;
}

// Rewrites the list in the reverse of the patcher's own box order, so the box latest in that order
// comes first. It needs no comparisons: the listed boxes are marked and the patcher's boxes walked
// from the end. Each marked box is written back once, so the list should hold distinct boxes of
// this patcher.
t_max_err jpatcher_boxlist_sortz(t_object *p, int32_t count, t_atom *av) {
    t_jpatcher *x = asPatcher(p);
    if (!x || (count > 0 && !av)) return KERNEL_ERR_GENERIC;
    if (count <= 1) return KERNEL_ERR_NONE;
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, count, av);
    std::vector<t_object *> order = boxesOf(x);
    int32_t at = 0;
    for (auto it = order.rbegin(); it != order.rend() && at < count; ++it)
        if (jpatcher_box_testtemp(p, *it)) atom_setobj(av + at++, *it);
    jpatcher_box_poptemp(p);
    return KERNEL_ERR_NONE;
}

// Boxes under the point win over any distance, and among them the one latest in the patcher's
// order. Only when there are none is the closest rectangle sought. *out stays null when nothing
// lies within the bound.
t_max_err jpatcher_boxlist_nearestbox(t_object *p, t_object *view, double x, double y, int32_t count, t_atom *av,
                                      t_object **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    if (!p || count <= 0 || !av) return KERNEL_ERR_NONE;
    t_symbol *which = jbox_rectattr_forview(view);
    // The filter and the sort both rewrite their array, so they work on a copy and the caller's
    // list stays as it was.
    std::vector<t_atom> under(av, av + count);
    int32_t n = count;
    jpatcher_boxlist_filterpoint(p, t_pt{x, y}, which, &n, under.data());
    if (n > 0) {
        jpatcher_boxlist_sortz(p, n, under.data());
        *out = boxAt(under[0]);
        return KERNEL_ERR_NONE;
    }
    double best = kFar;
    for (int32_t i = 0; i < count; ++i) {
        t_object *box = boxAt(av[i]);
        if (!box) continue;
        double d = squaredDistanceToRect(rectIn(box, which), x, y);
        // The strict comparison lets the earlier entry of the list win a tie.
        if (d < best) {
            best = d;
            *out = box;
        }
    }
    return KERNEL_ERR_NONE;
}

// Compares squared distances to the centres, which order the same as real ones without a square
// root. When nothing is found, *box is null and *index is -1.
t_max_err jpatcher_boxlist_nearestio(t_object *p, t_object *view, double x, double y, t_atom_long outlets,
                                     t_atom_long inlets, int32_t count, t_atom *av, t_object **box, int32_t *index) {
    if (!box || !index) return KERNEL_ERR_GENERIC;
    *box = nullptr;
    *index = -1;
    if (!p || count <= 0 || !av) return KERNEL_ERR_NONE;
    t_symbol *which = jbox_rectattr_forview(view);
    double best = kFar;
    for (int32_t i = 0; i < count; ++i) {
        t_object *b = boxAt(av[i]);
        if (!b) continue;
        // Outlets are measured before inlets, so within a box an outlet wins over an inlet at the
        // same distance.
        for (int kind = 0; kind < 2; ++kind) {
            bool outlet = kind == 0;
            if ((outlet && !outlets) || (!outlet && !inlets)) continue;
            t_atom_long n = outlet ? jbox_countoutlets(b) : jbox_countinlets(b);
            for (t_atom_long k = 0; k < n; ++k) {
                double cx = 0, cy = 0;
                if (!ioCentre(b, which, k, outlet, view, &cx, &cy)) continue;
                double d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
                if (d < best) {
                    best = d;
                    *box = b;
                    *index = int32_t(k);
                }
            }
        }
    }
    return KERNEL_ERR_NONE;
}

// Directions 1 and 2 go towards smaller and larger y, 3 and 4 towards smaller and larger x. The
// nearest box whose span on the other axis meets this box's is preferred, even if another box is
// nearer; without one, the nearest box that way is taken.
t_max_err jpatcher_boxindirection(t_object *p, t_object *view, t_object *box, t_atom_long direction, void *, void *,
                                  t_object **out) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !box || !out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    if (direction < 1 || direction > 4) return KERNEL_ERR_NONE;
    t_symbol *which = jbox_rectattr_forview(view);
    t_rect br = rectIn(box, which);
    double l = br.x, t = br.y, r = br.x + br.width, b = br.y + br.height;
    t_object *bestOverlap = nullptr, *bestAny = nullptr;
    double pOverlap = 0, pAny = 0;
    for (t_object *c : boxesOf(x)) {
        if (c == box) continue;
        t_rect cr = rectIn(c, which);
        double l2 = cr.x, t2 = cr.y, r2 = cr.x + cr.width, b2 = cr.y + cr.height;
        double dist = 0;
        // The distance is the gap between facing edges, or, when the boxes overlap on this axis,
        // the step between their matching edges. Going up from a top of 100, a box from 60 to 80
        // is 20 away; one from 90 to 120 has a gap of -20 and so counts as 100 - 90 = 10.
        switch (direction) {
        case 1: dist = t - b2 < 0 ? t - t2 : t - b2; break;
        case 2: dist = t2 - b < 0 ? b2 - b : t2 - b; break;
        case 3: dist = l - r2 < 0 ? l - l2 : l - r2; break;
        default: dist = l2 - r < 0 ? r2 - r : l2 - r; break;
        }
        if (dist <= 0) continue;
        auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
        // The third test is for a candidate wider than the box: a span of 50 to 200 covers 100 to
        // 150 though neither of its ends lies inside.
        bool overlap = direction <= 2 ? within(l2, l, r) || within(r2, l, r) || (l2 <= l && r2 >= r)
                                      : within(t2, t, b) || within(b2, t, b) || (t2 <= t && b2 >= b);
        // With <= a later box replaces an earlier one at the same distance.
        if (overlap && (!bestOverlap || dist <= pOverlap)) bestOverlap = c, pOverlap = dist;
        if (!bestAny || dist <= pAny) bestAny = c, pAny = dist;
    }
    *out = bestOverlap ? bestOverlap : bestAny;
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_boxlist_sort(t_object *, int32_t count, t_atom *av, t_cmpfn cmp) {
    if (!cmp || (count > 0 && !av)) return KERNEL_ERR_GENERIC;
    if (count <= 1) return KERNEL_ERR_NONE;
    t_linklist *list = linklist_new();
    // The list must only refer to the objects, since av still names them after the list is freed.
    linklist_flags(list, COLLFLAG_REF);
    for (int32_t i = 0; i < count; ++i) linklist_append(list, atom_getobj(av + i));
    linklist_sort(list, cmp);
    for (int32_t i = 0; i < count; ++i) atom_setobj(av + i, linklist_getindex(list, i));
    object_free(list);
    return KERNEL_ERR_NONE;
}

// Orders cords by the smaller x of their two ends: a cord from x 200 to x 50 sorts at 50. An end
// that can't be read counts as 0.
t_max_err jpatcher_cordlist_sortleft(int32_t count, t_atom *av) {
    if (count > 0 && !av) return KERNEL_ERR_GENERIC;
    auto leftOf = [](t_object *cord) {
        double xs[2] = {0, 0};
        const char *names[2] = {"startpoint", "endpoint"};
        for (int i = 0; i < 2; ++i) {
            t_atom_long ac = 0;
            t_atom *v = nullptr;
            if (object_attr_getvalueof(cord, gensym(names[i]), &ac, &v) == KERNEL_ERR_NONE && ac >= 2) xs[i] = atom_getfloat(v);
            sysmem_freeptr(v);
        }
        return std::min(xs[0], xs[1]);
    };
    std::vector<std::pair<double, t_atom>> keyed;
    // Each key is worked out once, before sorting, so comparisons read no attributes. The stable
    // sort keeps cords with equal keys in their given order.
    for (int32_t i = 0; i < count; ++i) keyed.emplace_back(leftOf(boxAt(av[i])), av[i]);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int32_t i = 0; i < count; ++i) av[i] = keyed[size_t(i)].second;
    return KERNEL_ERR_NONE;
}

// Resizes the array only when its count changes and doesn't set the new atoms.
t_max_err atoms_realloc(t_atom_long count, t_atom_long *countfield, t_atom **arrayfield) {
    if (!countfield || !arrayfield) return KERNEL_ERR_GENERIC;
    // The array is kept at count zero, so a later call resizes it instead of allocating another.
    if (count <= 0) {
        *countfield = 0;
        return KERNEL_ERR_NONE;
    }
    if (!*arrayfield || *countfield != count) {
        auto *grown = reinterpret_cast<t_atom *>(*arrayfield ? sysmem_resizeptr(*arrayfield, sizeof(t_atom) * uint64_t(count))
                                                             : sysmem_newptr(sizeof(t_atom) * uint64_t(count)));
        // On failure the array pointer is left alone and only the count drops to zero.
        if (!grown) {
            *countfield = 0;
            return KERNEL_ERR_GENERIC;
        }
        *arrayfield = grown;
    }
    *countfield = count;
    return KERNEL_ERR_NONE;
}
