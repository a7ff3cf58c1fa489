// Where a box stands: its two rectangles and the attributes that set them,
// the size constraints a class and a text box's text put on a proposed
// rectangle, where its inlets and outlets lie along its edges, how a point
// of a view is classified against it, and when a view does not show it.
// Coordinates are patcher coordinates in doubles throughout.
//
// Every rectangle attribute goes through jbox_rectchanged, which constrains
// once the rectangles are validated (the first paint or user sizing clears
// the "not yet validated" state bit), notifies the patcher with the
// rectangle's name and re-sorts the connections that reach the box. Inlet and
// outlet rectangles follow the patcher's target width, scale ratio and inset.
#include <algorithm>
#include <cmath>

#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "box/box_view_services.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::patcher::asPatcher;
using tessel::patcher::getterOut;

namespace tessel::box {

namespace {

// gensym gives one pointer per name, so the rest of the file tells the two rectangles apart by
// comparing symbol pointers; the static saves the lookup on later calls.
t_symbol *patchingRectName() {
    static t_symbol *const s = gensym("patching_rect");
    return s;
}
t_symbol *presentationRectName() {
    static t_symbol *const s = gensym("presentation_rect");
    return s;
}

// A hit on an inlet or outlet may start this far outside its drawn area.
constexpr double kIoSlackX = 2.0;
constexpr double kIoSlackY = 1.5;
// The sizing margin around a selected box.
constexpr double kSizingMargin = 3.0;
// Inlets of many-inlet boxes are never drawn narrower than this.
constexpr double kMinIoWidth = 4.0;

// An exact comparison with no tolerance: the smallest difference counts as a change, and so does a
// NaN, which never equals itself.
bool sameRect(const t_rect &a, const t_rect &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Null for a name other than the two. jbox_rectchanged tests for that; setSizeOf does not, so it
// may only be given one of the two names.
t_rect *rectField(t_jbox *b, t_symbol *which) {
    if (which == patchingRectName()) return &b->b_patching_rect;
    if (which == presentationRectName()) return &b->b_presentation_rect;
    return nullptr;
}

// The given atoms replace the leading values of the rectangle (at most
// `most` of them); the rest stay.
t_rect withLeading(t_rect r, t_atom_long ac, t_atom *av, int most) {
    // Works on a copy, so the box is untouched until the result goes through jbox_rectchanged.
    // With {10, 20, 100, 22} and the atoms 5 6 the result is {5, 6, 100, 22}; a third atom is
    // ignored when `most` is 2. A null av leaves the rectangle as it was.
    double *v[4] = {&r.x, &r.y, &r.width, &r.height};
    for (t_atom_long i = 0; av && i < ac && i < most; ++i) *v[i] = atom_getfloat(av + i);
    return r;
}

// Unlike the position setters, which take what atoms there are, a size needs exactly two; any
// other count is refused and nothing changes.
t_max_err setSizeOf(t_jbox *b, t_symbol *which, t_atom_long ac, t_atom *av) {
    if (ac != 2 || !av) return KERNEL_ERR_GENERIC;
    t_rect r = *rectField(b, which);
    r.width = atom_getfloat(av);
    r.height = atom_getfloat(av + 1);
    return jbox_rectchanged(&b->b_ob, which, r.x, r.y, r.width, r.height);
}

t_max_err outPair(t_atom_long *ac, t_atom **av, double a, double b) {
    t_atom *out = getterOut(ac, av, 2);
    if (!out) return KERNEL_ERR_OUT_OF_MEM;
    atom_setfloat(out, a);
    // The second value goes out only when the count left by getterOut has room for it.
    if (*ac > 1) atom_setfloat(out + 1, b);
    return KERNEL_ERR_NONE;
}

// The "min" or "max" pair of the patching size, when the class gives one.
bool sizeLimit(t_jbox *b, const char *which, double *w, double *h) {
    // The limits are read from "patching_size" whichever rectangle is being constrained, so the
    // presentation rectangle obeys the same pair. On false, w and h keep what they held.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(&b->b_ob, gensym("patching_size"), gensym(which), &ac, &av) != KERNEL_ERR_NONE)
        return false;
    bool ok = ac >= 2 && av;
    if (ok) {
        *w = atom_getfloat(av);
        *h = atom_getfloat(av + 1);
    }
    // Freed on the failing path too: the getter may have given a block with fewer than two atoms.
    sysmem_freeptr(av);
    return ok;
}

// The text field's layout for a proposed size: the width and height the
// text needs.
using LayoutInfo = void (*)(t_object *, t_atom_long, double *, double *, t_atom_long *, double *, double *);

// Grows the rectangle to hold the text and never shrinks it. Boxes with b_growboth set, boxes
// without a text field and fields without "getlayoutinfo" are left as proposed.
void fitText(t_jbox *b, t_rect *r) {
    t_object *field = b->b_growboth ? nullptr : boxTextField(b);
    if (!field) return;
    method m = zgetfn(field, gensym("getlayoutinfo"));
    if (!m) return;
    auto layout = reinterpret_cast<LayoutInfo>(m);
    // w and h go in as the proposed size and come back as what the text needs, so they must be
    // copies of the rectangle's values.
    double w = r->width, h = r->height, unused1 = 0, unused2 = 0;
    t_atom_long lines = 0;
    layout(field, 1, &w, &h, &lines, &unused1, &unused2);
    // Text that needs more width is measured again at that width, since the height found for the
    // narrower one no longer applies. A proposal of 50 by 20 answered with 70 by 40 is asked again
    // at 70 by 20; if that gives a height of 22, the box becomes 70 by 22 and not 70 by 40.
    if (w > r->width) {
        r->width = w;
        h = r->height;
        layout(field, 1, &w, &h, &lines, &unused1, &unused2);
    }
    r->height = std::max(h, r->height);
}

// A view with "unlockedinteraction" on counts as locked for hit testing. Without a view the answer
// is unlocked.
bool viewLocked(t_object *view) {
    if (!view) return false;
    return patcherview_get_locked(view) || object_attr_getlong(view, gensym("unlockedinteraction")) != 0;
}

bool viewPresentation(t_object *view) { return view && patcherview_get_presentation(view); }

} // namespace

// --- rectangle attributes ---

t_max_err setRectAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // Both underlying attributes announce "attr_modified" here, because the attribute being set is
    // a different one and their listeners would otherwise not hear of it. The notices go out even
    // when a rectangle stayed the same, each after its own rectangle is stored.
    static t_symbol *const modified = gensym("attr_modified");
    t_rect p = withLeading(b->b_presentation_rect, ac, av, 4);
    jbox_rectchanged(&b->b_ob, presentationRectName(), p.x, p.y, p.width, p.height);
    object_notify(&b->b_ob, modified, object_attr_get(&b->b_ob, presentationRectName()));
    t_rect r = withLeading(b->b_patching_rect, ac, av, 4);
    jbox_rectchanged(&b->b_ob, patchingRectName(), r.x, r.y, r.width, r.height);
    object_notify(&b->b_ob, modified, object_attr_get(&b->b_ob, patchingRectName()));
    return KERNEL_ERR_NONE;
}

t_max_err setPresentationRectAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r = withLeading(b->b_presentation_rect, ac, av, 4);
    return jbox_rectchanged(&b->b_ob, presentationRectName(), r.x, r.y, r.width, r.height);
}

t_max_err setPatchingRectAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r = withLeading(b->b_patching_rect, ac, av, 4);
    return jbox_rectchanged(&b->b_ob, patchingRectName(), r.x, r.y, r.width, r.height);
}

// The result of the presentation half is dropped; the caller hears only of the patching one.
t_max_err setPositionAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av) {
    setPresentationPositionAttr(b, attr, ac, av);
    return setPatchingPositionAttr(b, attr, ac, av);
}

t_max_err getPresentationPositionAttr(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return outPair(ac, av, b->b_presentation_rect.x, b->b_presentation_rect.y);
}
t_max_err setPresentationPositionAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r = withLeading(b->b_presentation_rect, ac, av, 2);
    return jbox_rectchanged(&b->b_ob, presentationRectName(), r.x, r.y, r.width, r.height);
}
t_max_err getPatchingPositionAttr(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return outPair(ac, av, b->b_patching_rect.x, b->b_patching_rect.y);
}
t_max_err setPatchingPositionAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r = withLeading(b->b_patching_rect, ac, av, 2);
    return jbox_rectchanged(&b->b_ob, patchingRectName(), r.x, r.y, r.width, r.height);
}

// A wrong atom count is refused at the presentation step, before either rectangle has changed.
t_max_err setSizeAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (t_max_err err = setSizeOf(b, presentationRectName(), ac, av)) return err;
    return setSizeOf(b, patchingRectName(), ac, av);
}
t_max_err getPresentationSizeAttr(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return outPair(ac, av, b->b_presentation_rect.width, b->b_presentation_rect.height);
}
t_max_err setPresentationSizeAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return setSizeOf(b, presentationRectName(), ac, av);
}
t_max_err getPatchingSizeAttr(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return outPair(ac, av, b->b_patching_rect.width, b->b_patching_rect.height);
}
t_max_err setPatchingSizeAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return setSizeOf(b, patchingRectName(), ac, av);
}

t_max_err setPresentationAttr(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    uint8_t on = atom_getlong(av) ? 1 : 0;
    // Setting the flag to the value it has must stop here: going on would overwrite a presentation
    // rectangle the user has placed with the patching one.
    if (on == b->b_presentation) return KERNEL_ERR_NONE;
    // Stored before jbox_rectchanged runs, because jbox_constrainrect reads this flag to decide
    // whether an empty presentation rectangle is left alone.
    b->b_presentation = on;
    if (!on) {
        // Written directly, so no limits apply and the patcher gets no "presentation_rect" notice,
        // only the "presentation" one below.
        b->b_presentation_rect = t_rect{0, 0, 0, 0};
    } else {
        const t_rect &r = b->b_patching_rect;
        jbox_rectchanged(&b->b_ob, presentationRectName(), r.x, r.y, r.width, r.height);
    }
    static t_symbol *const what = gensym("presentation");
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}

} // namespace tessel::box

using namespace tessel::box;

// The single road by which a rectangle is changed with its consequences: constrain, compare,
// store, then tell. A name that is neither rectangle is accepted and does nothing.
t_max_err jbox_rectchanged(t_object *box, t_symbol *which, double x, double y, double width, double height) {
    t_jbox *b = asBox(box);
    if (!b) return KERNEL_ERR_GENERIC;
    t_rect *field = rectField(b, which);
    if (!field) return KERNEL_ERR_NONE;
    t_rect proposed{x, y, width, height};
    t_rect r = proposed;
    // Until the box is validated its rectangle is stored just as given; jbox_validaterects
    // proposes it again later so that the limits take effect.
    if (!boxStateHas(b, JBOX_STATE_UNVALIDATED)) jbox_constrainrect(box, which, &proposed, &r);
    // The constrained rectangle is compared, not the proposed one. With a minimum width of 40,
    // dragging a box already 40 wide down to 20 yields 40 again, and nobody is notified.
    if (sameRect(r, *field)) return KERNEL_ERR_NONE;
    *field = r;
    // The new rectangle is already stored here, so whatever the container update and the patcher
    // read from the box is its new place.
    bool patching = which == patchingRectName();
    if (patching) updateContainerAfterMove(b);
    tellPatcher(b, which);
    // Subpatcher inlet and outlet boxes renumber the enclosing box's inlets
    // or outlets when they move; their siblings' numbers change with them.
    if (patching) {
        t_jpatcher *p = asPatcher(b->b_patcher);
        static t_symbol *const sMoved = gensym("ioboxmoved");
        // Only a patcher that sits in a box has outer inlets and outlets to renumber; in a
        // top-level patcher the message is not sent.
        if (p && p->box) {
            if (method m = zgetfn(box, sMoved)) reinterpret_cast<void (*)(t_object *)>(m)(box);
        }
    }
    return KERNEL_ERR_NONE;
}

// The order of the steps sets their priority. The class's "oksize" speaks first, then the minimum,
// then the maximum, then the text. A maximum below the minimum therefore wins (50 against 40 gives
// 40), and text that needs a height of 30 gets it even under a maximum of 20.
void jbox_constrainrect(t_object *box, t_symbol *which, t_rect *in, t_rect *out) {
    t_jbox *b = asBox(box);
    if (!b || !in || !out) return;
    *out = *in;
    // A box outside the presentation keeps its zeroed presentation rectangle; the minimum or the
    // text would otherwise give it a size.
    if (which == presentationRectName() && !b->b_presentation && in->width == 0 && in->height == 0) return;
    static t_symbol *const sOksize = gensym("oksize");
    if (method m = zgetfn(box, sOksize)) {
        auto oksize = reinterpret_cast<t_atom_long (*)(t_object *, t_rect *, t_symbol *)>(m);
        // A zero answer ends the work: the rectangle stays as "oksize" left it, with no limits and
        // no text fitting.
        if (oksize(box, out, which) == 0) return;
    }
    double w = 0, h = 0;
    if (sizeLimit(b, "min", &w, &h)) {
        out->width = std::max(out->width, w);
        out->height = std::max(out->height, h);
    }
    if (sizeLimit(b, "max", &w, &h)) {
        out->width = std::min(out->width, w);
        out->height = std::min(out->height, h);
    }
    fitText(b, out);
}

// Must be called after the "not yet validated" bit is cleared; while it is set this does nothing.
// Each stored rectangle is proposed to itself, so one that already meets the constraints causes no
// notice.
void jbox_validaterects(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b || boxStateHas(b, JBOX_STATE_UNVALIDATED)) return;
    t_rect r = b->b_patching_rect;
    jbox_rectchanged(box, patchingRectName(), r.x, r.y, r.width, r.height);
    // Outside the presentation there is no rectangle worth constraining.
    if (b->b_presentation) {
        r = b->b_presentation_rect;
        jbox_rectchanged(box, presentationRectName(), r.x, r.y, r.width, r.height);
    }
}

namespace tessel::box {

namespace {

// p: the box's patcher (asPatcher of b_patcher).
void drawParamsOf(t_jbox *b, t_jpatcher *p, t_jboxdrawparams *params) {
    // The patcher's view defaults, in the order of the draw parameters.
    static const double kFallback[15] = {8.0, 0, 8.0, 0, 0, 1.0, 0, 146 / 255.0, 146 / 255.0, 146 / 255.0, 1,
                                         1,   1, 1,   0};
    // Entry 4 is skipped below, so the indexes of the array and the order of the fields must be
    // kept in step by hand.
    const double *v = p ? p->viewdefaults : kFallback;
    params->d_inletheight = float(v[0]);
    params->d_inletoffset = float(v[1]);
    params->d_outletheight = float(v[2]);
    params->d_outletoffset = float(v[3]);
    params->d_unused = 0;
    params->d_cornersize = float(v[5]);
    // b may be null: hitReachOf asks for a patcher's parameters without a box. The thickness is
    // then 0, as for a box without a border.
    params->d_borderthickness = b && b->b_hasborder ? float(v[6]) : 0.0f;
    params->d_bordercolor = t_jrgba{v[7], v[8], v[9], v[10]};
    params->d_boxfillcolor = t_jrgba{v[11], v[12], v[13], v[14]};
}

// The layout of count inlets or outlets of a box in patcher p (its
// defaults without a patcher).
IoLayout layoutWith(t_jbox *b, t_jpatcher *p, t_atom_long count, bool outlets) {
    // The last three values are the target width, the scale ratio and the inset used when there is
    // no patcher. b is stored unchecked, and ioRectIn needs it to be a real box.
    IoLayout l{b, {}, count, outlets, 7.0, 0.85, 6.0};
    drawParamsOf(b, p, &l.dp);
    if (p) {
        l.targetwidth = p->inlettargetwidth;
        l.scaleratio = p->inletscaleratio;
        l.inset = p->inletinset;
    }
    return l;
}

} // namespace

// With the fallback values this is 3 + 2 + 1.5 + 4 + 14 + 6 + 1 + 8 + 0 + 8 + 0 = 47.5. A change
// that lets jbox_hittest or ioRectIn reach farther outside the box must be added to this sum, or
// boxes that should be hit would be passed over.
double hitReachOf(t_object *patcher) {
    t_jpatcher *p = asPatcher(patcher);
    IoLayout l = layoutWith(nullptr, p, 1, false);
    // Each term bounds one way an inlet or outlet rectangle can leave the
    // box: its width and inset sideways, its height and offset up or down;
    // summing them all over-estimates, which only costs an extra test.
    const double reach = kSizingMargin + kIoSlackX + kIoSlackY + kMinIoWidth + 2 * std::fabs(l.targetwidth) +
                         std::fabs(l.inset) + std::fabs(l.dp.d_cornersize) + std::fabs(l.dp.d_inletheight) +
                         std::fabs(l.dp.d_inletoffset) + std::fabs(l.dp.d_outletheight) +
                         std::fabs(l.dp.d_outletoffset);
    // A NaN or infinite parameter gives an infinite reach, so no box is ruled out by distance.
    return std::isfinite(reach) ? reach : HUGE_VAL;
}

IoLayout ioLayoutOf(t_jbox *b, bool outlets) {
    // The counts come from the held object when there is one, while the sizes come from the box
    // itself.
    t_object *owner = ioOwnerOf(b);
    return layoutWith(b, asPatcher(b->b_patcher), outlets ? outlet_count(owner) : inlet_count(owner), outlets);
}

void ioLayoutsOf(t_jbox *b, t_atom_long inletCount, t_atom_long outletCount, IoLayout *inlets, IoLayout *outlets) {
    *inlets = layoutWith(b, asPatcher(b->b_patcher), inletCount, false);
    // The same box and patcher: the outlets differ in their count alone.
    *outlets = *inlets;
    outlets->count = outletCount;
    outlets->outlets = true;
}

// The rectangle is relative to the box's top left corner and always uses the patching size, even
// for a box shown in a presentation. An n outside 0 to count - 1 is an error and leaves rect
// untouched.
t_max_err ioRectIn(const IoLayout &layout, t_atom_long n, t_rect *rect) {
    t_jbox *b = layout.box;
    const t_atom_long count = layout.count;
    const bool outlet = layout.outlets;
    if (n < 0 || n >= count) return KERNEL_ERR_GENERIC;
    const t_jboxdrawparams &dp = layout.dp;
    const double T = layout.targetwidth, R = layout.scaleratio, I = layout.inset;
    const double W = b->b_patching_rect.width, H = b->b_patching_rect.height;

    // Inlets and outlets straddle the edge, half in and half out. With a height of 8, no offset
    // and a box 22 high, an inlet spans -4 to 4 and an outlet 18 to 26; a positive offset moves
    // either one inward.
    if (outlet) {
        rect->height = dp.d_outletheight;
        rect->y = H - dp.d_outletheight * 0.5 - dp.d_outletoffset;
    } else {
        rect->height = dp.d_inletheight;
        rect->y = float(dp.d_inletoffset - dp.d_inletheight * 0.5f);
    }

    // The centre of the first inlet from the left edge, and of the last from the right: 7 * 0.5 +
    // 6 = 9.5 with the defaults.
    double m = T * 0.5 + I;
    if (count <= 1) {
        // With the defaults a lone inlet gets its full place (x 6, width 7) from a box width of
        // 15.5 up. A box 12 wide puts it at 3 with width 6, and one 5 wide at 0.5 with width 4.
        // The two narrow cases return at once, as the last adjustment below could move them back
        // to the inset.
        if (W - 3 - m >= 3 || T + I <= W - 3) {
            rect->x = I;
            rect->width = T;
        } else if (W - 9 > 1) {
            rect->x = W - 9;
            rect->width = 6;
            return KERNEL_ERR_NONE;
        } else {
            rect->x = W * 0.1;
            rect->width = std::min(W * 0.8, 6.0);
            return KERNEL_ERR_NONE;
        }
    } else {
        double c = double(count);
        // The width shrinks as inlets are added, between 4 and the target width. Three inlets on a
        // box 100 wide come to about 32, are capped at 7 and stand at x 6, 46.5 and 87.
        double width = (W - 2 * m) * R / (c - R);
        if (width > T) width = T;
        if (width < kMinIoWidth) {
            width = kMinIoWidth;
            // When inlets of the smallest width would overlap between the normal margins, the
            // margins give way. Six on a box 30 wide need 24 where 15 is available, so m drops
            // from 9.5 to 5 and they stand side by side from 3 to 27. The corner size keeps m from
            // falling to zero or below on still narrower boxes.
            if (kMinIoWidth * c > W - 2 * m + kMinIoWidth)
                m = std::max((W - kMinIoWidth * (c - 1)) * 0.5, 0.3 * dp.d_cornersize);
        }
        double centre = n == 0 ? m : (W - 2 * m) * double(n) / (c - 1) + m;
        rect->x = centre - width * 0.5;
        rect->width = width;
    }
    // The first inlet or outlet is pulled back to the inset at full width when shrinking moved its
    // left edge inward. Six on a box 40 wide get width 4, which puts the first at 7.5; it becomes
    // x 6 with width 7 while the others keep 4.
    if (rect->x < 0) {
        rect->x = 0;
    } else if (n == 0 && rect->x > I) {
        rect->x = I;
        rect->width = T;
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::box

void jbox_getdrawparams(t_object *box, t_jboxdrawparams *params) {
    t_jbox *b = asBox(box);
    if (!b || !params) return;
    drawParamsOf(b, asPatcher(b->b_patcher), params);
}

// The view argument is not used: the answer is the same for every view.
t_max_err jbox_getiorect(t_object *box, t_atom_long n, t_object *, int32_t outlet, t_rect *rect) {
    t_jbox *b = asBox(box);
    if (!b || !rect) return KERNEL_ERR_GENERIC;
    return ioRectIn(ioLayoutOf(b, outlet != 0), n, rect);
}

t_symbol *jbox_rectattr_forview(t_object *view) {
    return viewPresentation(view) ? presentationRectName() : patchingRectName();
}

t_atom_long jbox_containspoint(t_object *box, t_symbol *which, t_pt pt) {
    t_jbox *b = asBox(box);
    if (!b) return 0;
    const t_rect &r = which == presentationRectName() ? b->b_presentation_rect : b->b_patching_rect;
    // The left and top edges belong to the box and the right and bottom ones do not, so a point on
    // the line between two adjoining boxes falls in only one of them.
    return pt.x >= r.x && pt.x < r.x + r.width && pt.y >= r.y && pt.y < r.y + r.height ? 1 : 0;
}

t_atom_long jbox_intersectsrect(t_object *box, t_symbol *which, t_rect rect) {
    t_jbox *b = asBox(box);
    if (!b) return 0;
    const t_rect &r = which == presentationRectName() ? b->b_presentation_rect : b->b_patching_rect;
    // Rectangles that merely touch do not intersect. The given rectangle must have an area, while
    // a box of zero size still counts when it lies strictly inside it.
    return rect.x + rect.width > r.x && rect.y + rect.height > r.y && r.x + r.width > rect.x &&
                   r.y + r.height > rect.y && rect.width > 0 && rect.height > 0
               ? 1
               : 0;
}

// Answers -1 for a box that is not shown and 0 otherwise. The hidden flag takes effect only in a
// view that is really locked; "unlockedinteraction" does not count here, unlike in jbox_hittest.
t_atom_long jbox_hiddeninview(t_object *box, t_object *view) {
    t_jbox *b = asBox(box);
    if (!b || !view) return 0;
    if (b->b_hidden && patcherview_get_locked(view)) return -1;
    if (viewPresentation(view) && !b->b_presentation) return -1;
    return 0;
}

// Tests in order the inlets and outlets, the sizing margin outside the box, the class's own
// "hittest" and the rounded outline. A miss is no error: it returns KERNEL_ERR_NONE with the code
// left at JBOX_HIT_NOTHING. code and index may each be null.
t_max_err jbox_hittest(t_object *box, t_object *view, t_pt *pt, t_atom_long flags, t_atom_long *code,
                       t_atom_long *index) {
    if (code) *code = JBOX_HIT_NOTHING;
    if (index) *index = 0;
    t_jbox *b = asBox(box);
    if (!b || !pt) return KERNEL_ERR_GENERIC;
    bool cordsFirst = preferences_getchar("prioritizepatchlines") != 0;
    if (flags & JBOX_HITTEST_INVERTCORDPRIORITY) cordsFirst = !cordsFirst;
    const bool locked = viewLocked(view);
    const bool presentation = viewPresentation(view);
    const t_rect r = presentation ? b->b_presentation_rect : b->b_patching_rect;
    // The caller's point is turned into one relative to the box and stays so on return, hit or
    // miss; a caller testing several boxes must set it afresh for each.
    pt->x -= r.x;
    pt->y -= r.y;
    const double x = pt->x, y = pt->y;
    t_jboxdrawparams dp{};
    jbox_getdrawparams(box, &dp);

    if (!locked && !presentation) {
        auto hitsIo = [&](bool outlet, t_atom_long count) -> t_atom_long {
            for (t_atom_long k = 0; k < count; ++k) {
                t_rect io{};
                if (jbox_getiorect(box, k, nullptr, outlet ? 1 : 0, &io) != KERNEL_ERR_NONE) continue;
                double top = io.y - kIoSlackY, bottom = io.y + io.height + kIoSlackY;
                // When cords take priority, the part of an inlet or outlet outside the box gives
                // no hit, which leaves the point to the cord there. An inlet from -4 to 4 normally
                // answers from -5.5; here it answers from 0.
                if (cordsFirst && !outlet) top = std::max(top, 0.0);
                if (cordsFirst && outlet) bottom = std::min(bottom, r.height);
                // Where the slack makes neighbours overlap, the lowest number wins.
                if (x >= io.x - kIoSlackX && x < io.x + io.width + kIoSlackX && y >= top && y < bottom) return k;
            }
            return -1;
        };
        // Only a point in the top or bottom band pays for the loop over the inlets or outlets. The
        // top band is asked first, so on a box so low that the bands overlap, a point in both is
        // tested against the inlets alone. A miss in either band goes on to the tests of the box's
        // body.
        if (y <= dp.d_inletoffset + dp.d_inletheight) {
            t_atom_long k = hitsIo(false, jbox_countinlets(box));
            if (k >= 0) {
                if (code) *code = JBOX_HIT_INLET;
                if (index) *index = k;
                return KERNEL_ERR_NONE;
            }
        } else if (y >= r.height - dp.d_outletheight - dp.d_outletoffset) {
            t_atom_long k = hitsIo(true, jbox_countoutlets(box));
            if (k >= 0) {
                if (code) *code = JBOX_HIT_OUTLET;
                if (index) *index = k;
                return KERNEL_ERR_NONE;
            }
        }
    }

    bool inside = x >= 0 && x < r.width && y >= 0 && y < r.height;
    if (!inside) {
        // The selection service may not be installed, in which case the margin never answers.
        auto selected = boxViewServices().isSelectedInView;
        if (!locked && view && selected && selected(box, view) && x >= -kSizingMargin && x < r.width + kSizingMargin &&
            y >= -kSizingMargin && y < r.height + kSizingMargin && code)
            *code = JBOX_HIT_BOX;
        return KERNEL_ERR_NONE;
    }
    static t_symbol *const sHittest = gensym("hittest");
    // Only a locked view asks the class, and its answer is final: the rounded outline is not tried
    // after it. Any nonzero answer is reported as JBOX_HIT_BOX.
    if (locked) {
        if (method m = zgetfn(box, sHittest)) {
            t_pt local = *pt;
            auto answer = reinterpret_cast<t_atom_long (*)(t_object *, t_object *, t_pt)>(m)(box, view, local);
            if (code) *code = answer ? JBOX_HIT_BOX : JBOX_HIT_NOTHING;
            return KERNEL_ERR_NONE;
        }
    }
    // The point is already relative to the box, so the outline starts at 0, 0. A point inside the
    // rectangle but beyond a rounded corner is a miss.
    t_rect local{0, 0, r.width, r.height};
    if (jgraphics_ptinroundedrect(*pt, local, dp.d_cornersize, dp.d_cornersize) && code) *code = JBOX_HIT_BOX;
    return KERNEL_ERR_NONE;
}

t_atom_long jbox_containspatcher(t_object *box) {
    t_object *o = jbox_get_object(box);
    if (!o) return 0;
    static t_symbol *const sBpatcher = gensym("bpatcher");
    if (object_classname(o) == sBpatcher) return 1;
    // The held object may also be the patcher itself; it counts when the box that patcher sits in
    // is a "bpatcher".
    if (t_jpatcher *p = asPatcher(o); p && p->box && object_classname(p->box) == sBpatcher) return 1;
    return 0;
}
