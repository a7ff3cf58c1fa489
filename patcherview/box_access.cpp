// The box facts the window layer reads, over the box record and the box
// layer's functions.
#include "patcherview/box_access.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::patcherview {

namespace {

t_jbox *record(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// Object boxes and placeholders frame their text; other boxes paint all of
// themselves.
bool framedBox(t_object *box) {
    t_symbol *c = object_classname(box);
    return c == gensym("newobj") || c == gensym("juibogus") || record(box)->b_placeholder;
}

} // namespace

BoxDrawParams boxDrawParams(t_object *box) {
    BoxDrawParams p;
    if (!box || !framedBox(box)) return p;
    t_jbox *b = record(box);
    p.cornersize = 0;
    p.borderthickness = 1;
    p.bordercolor = b->b_color.alpha > 0 ? b->b_color : t_jrgba{0.3, 0.3, 0.3, 1.0};
    p.fillcolor = b->b_bgcolor.alpha > 0 ? b->b_bgcolor : t_jrgba{1.0, 1.0, 1.0, 1.0};
    return p;
}

int boxHit(t_object *box, t_object *view, t_pt point, long modifiers, int *index) {
    t_atom_long code = 0, part = 0;
    jbox_hittest(box, view, point, modifiers, &code, &part);
    if (index) *index = int(part);
    return int(code);
}

bool boxDrawsBackgroundLayer(t_object *box) { return box && framedBox(box); }
bool boxDrawsInletsWhenLocked(t_object *) { return false; }
bool boxPaintsOverChildren(t_object *box) { return box && object_attr_getlong(box, gensym("paintoverchildren")) != 0; }
bool boxDragHover(t_object *) { return false; }
bool boxOpaque(t_object *box) { return box && object_attr_getlong(box, gensym("opaque")) != 0; }
bool boxUsesImageBuffer(t_object *box) { return box && object_attr_getlong(box, gensym("useimagebuffer")) != 0; }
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

void boxValidateBeforeFirstPaint(t_object *) {}

int boxPendingRedraw(t_object *box) { return box ? (record(box)->b_redraw & 1 ? 1 : 0) : 0; }

void viewShown(t_object *, int) {}

void boxRedraw(t_object *box) {
    if (t_object *patcher = box ? jbox_get_patcher(box) : nullptr) jpatcher_boxnotify(patcher, box, gensym("redraw"));
}

} // namespace tessel::patcherview
