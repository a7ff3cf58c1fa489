// The box facts the window layer reads, over the box record and the box
// layer's functions.
#include "patcherview/box_access.h"

#include "box/box_internal.h"
#include "patcher/patcher_internal.h"

#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::patcherview {

namespace {

t_jbox *record(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// The saved text layout: fit the width to the text, and the lines the text
// took at the patching and presentation sizes (below 1: not known).
struct TextInfo {
    t_atom_long fixwidth = 0;
    t_atom_long linecount = -1;
    t_atom_long presentationLinecount = -1;
};

// The text boxes whose saved line counts shape them again.
bool keepsLineCounts(t_object *box) {
    t_symbol *c = object_classname(box);
    return c == gensym("newobj") || c == gensym("comment") || c == gensym("message");
}

} // namespace

BoxDrawParams boxDrawParams(t_object *box) {
    BoxDrawParams p;
    if (!box) return p;
    t_jboxdrawparams d{};
    jbox_getdrawparams(box, &d);
    p.cornersize = d.d_cornersize;
    p.borderthickness = d.d_borderthickness;
    p.bordercolor = d.d_bordercolor;
    p.fillcolor = d.d_boxfillcolor;
    return p;
}

int boxHit(t_object *box, t_object *view, t_pt point, long modifiers, int *index) {
    t_atom_long code = 0, part = 0;
    // The box layer makes the point box-relative in place: a copy is passed.
    jbox_hittest(box, view, &point, modifiers, &code, &part);
    if (index) *index = int(part);
    return int(code);
}

bool boxDrawsBackgroundLayer(t_object *box) { return box && record(box)->b_backgroundlayer; }
bool boxDrawsInletsWhenLocked(t_object *box) { return box && record(box)->b_drawiolocked; }
bool boxPaintsOverChildren(t_object *box) { return box && object_attr_getlong(box, gensym("paintoverchildren")) != 0; }
bool boxDragHover(t_object *box) { return box && record(box)->b_draghover; }
bool boxOpaque(t_object *box) { return box && record(box)->b_opaque; }
bool boxUsesImageBuffer(t_object *box) { return box && record(box)->b_useimagebuffer; }
bool boxCanHilite(t_object *box) { return box && record(box)->b_canhilite; }
bool boxMouseDragDelta(t_object *box) { return box && record(box)->b_mousedragdelta; }
const char *boxAnnotation(t_object *box) { return box ? record(box)->b_annotation : nullptr; }
const char *boxHint(t_object *box) { return box ? record(box)->b_hint : nullptr; }
t_object *boxHeldObject(t_object *box) { return box ? record(box)->b_object : nullptr; }

t_rect boxRectForView(t_object *box, t_object *view) {
    t_rect r{0, 0, 0, 0};
    if (box) jbox_get_rect_for_view(box, view, &r);
    return r;
}

void boxValidateBeforeFirstPaint(t_object *box) {
    t_jbox *b = box ? record(box) : nullptr;
    if (!b || !(b->b_state & JBOX_STATE_UNVALIDATED)) return;
    b->b_state &= uint8_t(~JBOX_STATE_UNVALIDATED);
    // The text layout the box was saved with is known only once a view can
    // measure its text: it is taken once, here, and then forgotten.
    TextInfo info;
    t_atom_long values[3] = {info.fixwidth, info.linecount, info.presentationLinecount};
    if (box::takeBoxTextInfo(box, values)) info = TextInfo{values[0], values[1], values[2]};
    if (info.fixwidth) object_method(box, gensym("bfixwidth"));
    if (keepsLineCounts(box) && !b->b_growboth) {
        using Reline = void (*)(t_object *, t_symbol *, t_atom_long);
        if (method reline = zgetfn(box, gensym("reline"))) {
            if (info.linecount > 0) reinterpret_cast<Reline>(reline)(box, gensym("patching_rect"), info.linecount);
            if (jbox_get_presentation(box) && info.presentationLinecount > 0)
                reinterpret_cast<Reline>(reline)(box, gensym("presentation_rect"), info.presentationLinecount);
        }
    }
    jbox_validaterects(box);
}

int boxPendingRedraw(t_object *box) { return box ? int(record(box)->b_redraw) : 0; }

void viewShown(t_object *patcher, int delta) { patcher::changeVisibleViewCount(patcher::asPatcher(patcher), delta); }

void boxRedraw(t_object *box) {
    if (t_object *patcher = box ? jbox_get_patcher(box) : nullptr) jpatcher_boxnotify(patcher, box, gensym("redraw"));
}

} // namespace tessel::patcherview
