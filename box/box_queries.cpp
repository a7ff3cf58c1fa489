// Geometric and connection questions asked of one box: whether a point or
// rectangle meets it in a view's mode, whether a view shows it, the box's
// own hit test, whether an outlet may reach an inlet, and moving it to the
// front or back of its patcher.
#include "box/box_internal.h"
#include "patcher/arrangement.h"
#include "patcher/patcher_internal.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel::box;

namespace {

bool rectFor(t_object *box, t_symbol *which, t_rect *r) {
    t_jbox *b = asBox(box);
    if (!b) return false;
    *r = which == gensym("presentation_rect") ? b->b_presentation_rect : b->b_patching_rect;
    return true;
}

bool inPresentation(t_object *view) { return view && object_attr_getlong(view, gensym("presentation")) != 0; }

} // namespace

t_symbol *jbox_rectattr_forview(t_object *view) {
    return inPresentation(view) ? gensym("presentation_rect") : gensym("patching_rect");
}

t_atom_long jbox_containspoint(t_object *box, t_symbol *which, t_pt pt) {
    t_rect r{};
    if (!rectFor(box, which, &r)) return 0;
    return pt.x >= r.x && pt.x <= r.x + r.width && pt.y >= r.y && pt.y <= r.y + r.height ? 1 : 0;
}

t_atom_long jbox_intersectsrect(t_object *box, t_symbol *which, t_rect rect) {
    t_rect r{};
    if (!rectFor(box, which, &r)) return 0;
    return jgraphics_rectintersectsrect(r, rect) ? 1 : 0;
}

t_atom_long jbox_hiddeninview(t_object *box, t_object *view) {
    t_jbox *b = asBox(box);
    if (!b || !view) return 0;
    if (b->b_hidden && object_attr_getlong(view, gensym("locked"))) return -1;
    if (inPresentation(view) && !b->b_presentation) return -1;
    return 0;
}

// A box class may answer "hittest" (box, view, point) with its own code; by
// default the whole rectangle is the body (code 1).
t_max_err jbox_hittest(t_object *box, t_object *view, t_pt pt, t_atom_long, t_atom_long *code, t_atom_long *part) {
    if (code) *code = 0;
    if (part) *part = 0;
    if (!asBox(box)) return KERNEL_ERR_GENERIC;
    if (method m = zgetfn(box, gensym("hittest"))) {
        auto answer = reinterpret_cast<t_atom_long (*)(t_object *, t_object *, t_pt *)>(m)(box, view, &pt);
        if (code) *code = answer;
        return KERNEL_ERR_NONE;
    }
    if (jbox_containspoint(box, jbox_rectattr_forview(view), pt) && code) *code = 1;
    return KERNEL_ERR_NONE;
}

t_atom_long jbox_canconnect(t_object *from, t_object *to, t_atom_long outlet, t_atom_long inlet) {
    if (!asBox(from) || !asBox(to)) return 0;
    t_atom_long outs = jbox_countoutlets(from), ins = jbox_countinlets(to);
    bool outletOk = outlet < 0 ? outs > 0 : outlet < outs;
    bool inletOk = inlet < 0 ? ins > 0 : inlet < ins;
    return outletOk && inletOk ? 1 : 0;
}

void jbox_movetofront(t_object *box) { tessel::patcher::restackBox(box, gensym("bringtofront")); }
void jbox_movetoback(t_object *box) { tessel::patcher::restackBox(box, gensym("sendtoback")); }
