// Asking for a box to be drawn again, and a box's reaction to news about
// itself. A request only stores the box's redraw state and sets its
// patcher's redraw element, and only while the patcher can be seen, so any
// number of requests within one refresh interval cost one repaint; the
// patcher's redraw pass tells the views which boxes to paint.
//
// The last request wins. "Seen" is the patcher's count of shown views above 0
// (patcher/visible_views.cpp, changed atomically by the views), through
// embedded patcher boxes up to the outer patcher; the pass tells the views
// "redraw" or "redrawcontents" per box.
#include "box/box_internal.h"
#include "object/attribute.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::patcher::asPatcher;

namespace tessel::box {

namespace {

// Embedded patchers nest only so deep; the walk up stops there.
constexpr int kMaxVisibleNesting = 256;

// Sets the patcher's redraw element when its boxes can be seen. Any
// thread: setting a queue element takes the element list's lock.
void schedule(t_jbox *b) {
    t_jpatcher *p = asPatcher(b->b_patcher);
    if (!p || !p->redrawqelem || !jpatcher_isvisible(&p->ob)) return;
    // The element is a redraw-list element ("sysqelem"): set through its
    // own message, not as a plain queue element.
    static t_symbol *const sSet = gensym("set");
    object_method(p->redrawqelem, sSet);
}

} // namespace

} // namespace tessel::box

using namespace tessel::box;

void jbox_redraw(t_jbox *b) { jbox_redrawstate(b, JBOX_REDRAW_ALL); }

void jbox_redrawcontents(t_jbox *b) { jbox_redrawstate(b, JBOX_REDRAW_CONTENTS); }

void jbox_redrawstate(t_jbox *b, uint8_t state) {
    if (!b) return;
    // Overwritten, not combined: the last request before the pass wins.
    b->b_redraw = state;
    schedule(b);
}

void jbox_redrawinletoutletboxes(t_jbox *b) {
    t_jpatcher *p = b ? asPatcher(b->b_patcher) : nullptr;
    if (!p || p->freeing) return;
    t_class *c = object_class(&b->b_ob);
    for (t_object *o : tessel::patcher::boxesOf(p)) {
        if (o == &b->b_ob || object_class(o) != c) continue;
        if (t_jbox *other = asBox(o)) jbox_redraw(other);
    }
}

t_atom_long jpatcher_isvisible(t_object *patcher) {
    t_jpatcher *p = asPatcher(patcher);
    static t_symbol *const sBpatcher = gensym("bpatcher");
    // A patcher shown inside an embedded patcher box is seen when the
    // patcher around it is.
    for (int depth = 0; p && p->box && depth < kMaxVisibleNesting; ++depth) {
        if (object_classname(p->box) != sBpatcher) break;
        t_jbox *holder = asBox(p->box);
        t_jpatcher *outer = holder ? asPatcher(holder->b_patcher) : nullptr;
        if (!outer) break;
        p = outer;
    }
    if (!p) return 0;
    int32_t shown = tessel::patcher::visibleViewCount(p);
    if (shown <= 0) {
        if (shown < 0) object_error(&p->ob, "patcher visviews negative");
        return 0;
    }
    if (!p->views) object_error(&p->ob, "patcher visviews positive, but no views");
    return 1;
}

t_max_err jbox_notify(t_jbox *b, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (!b || sender != b || !msg) return KERNEL_ERR_NONE;
    static t_symbol *const sModified = gensym("attr_modified");
    if (msg != sModified) {
        static t_symbol *const passed[] = {gensym("free"), gensym("freecontainedview"), gensym("rebuildcontainedview")};
        for (t_symbol *s : passed)
            if (msg == s) tellPatcher(b, s);
        return KERNEL_ERR_NONE;
    }
    auto *attr = static_cast<t_object *>(data);
    if (!attr) return KERNEL_ERR_NONE;
    static t_symbol *const sPaint = gensym("paint");
    bool paints = object_attr_getlong(attr, sPaint) != 0;
    t_symbol *name = tessel::object::attributeName(attr);
    static t_symbol *const sViewvisibility = gensym("viewvisibility");
    static t_symbol *const sLockedBg = gensym("locked_bgcolor");
    static t_symbol *const sBgmode = gensym("bgmode");
    static t_symbol *const sBorder = gensym("border");
    static t_symbol *const sTextcolor = gensym("textcolor");
    static t_symbol *const sHscroll = gensym("enablehscroll"), *const sVscroll = gensym("enablevscroll");
    if (name == sViewvisibility) {
        tellPatcher(b, gensym("viewvisibilitychanged"));
    } else if (name == sLockedBg || name == sBgmode) {
        viewHostAttributeChanged(b, name);
        jbox_redraw(b);
        return KERNEL_ERR_NONE;
    } else if (name == sBorder) {
        tellPatcher(b, gensym("inletoutlet"));
        jbox_redraw(b);
        return KERNEL_ERR_NONE;
    } else if (name == sHscroll || name == sVscroll) {
        viewHostAttributeChanged(b, name);
    } else if (name == sTextcolor) {
        if (b->b_textfield && object_attr_getlong(b->b_textfield, gensym("isediting")))
            tellPatcher(b, gensym("textchanged"));
    }
    if (paints) jbox_redraw(b);
    return KERNEL_ERR_NONE;
}
