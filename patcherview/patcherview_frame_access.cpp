// The view's messages that reach its window frame: the frame itself (this
// view's, else the root view's), the click screen, the drawer's width, and
// the canvas's focus and extra children.
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

PatcherFrameComponent *frameOf(t_patcherview *v) { return v ? dynamic_cast<PatcherFrameComponent *>(v->frame) : nullptr; }

// The window's "assoc" view owns the frame of a window with tabs.
t_patcherview *rootOf(t_patcherview *v) {
    if (v->wind)
        if (t_patcherview *root = asView(object_attr_getobj(v->wind, gensym("assoc")))) return root;
    return v;
}

void *getframecomponentMethod(t_patcherview *v, void **out) {
    juce::Component *frame = v->frame ? v->frame : rootOf(v)->frame;
    if (out) *out = frame;
    return frame;
}

void *addclickscreenMethod(t_patcherview *v, t_object *owner, t_atom_long top, t_atom_long left, t_atom_long bottom,
                           t_atom_long right) {
    if (PatcherFrameComponent *frame = frameOf(v))
        frame->addClickScreen(owner, top != 0, left != 0, bottom != 0, right != 0);
    return nullptr;
}

void *removeclickscreenMethod(t_patcherview *v) {
    if (PatcherFrameComponent *frame = frameOf(v)) frame->removeClickScreen();
    return nullptr;
}

void *getdrawerwidthMethod(t_patcherview *v, t_atom_long *out) {
    PatcherFrameComponent *frame = frameOf(v);
    const bool open = frame && frame->isDrawerOpen() && frame->drawer();
    if (out) *out = open ? frame->drawer()->getWidth() : 0;
    return nullptr;
}

t_atom_long hasfocusMethod(t_patcherview *v) {
    return v->component && v->component->hasKeyboardFocus(true) ? 1 : 0;
}

void *setchildcomponentMethod(t_patcherview *v, juce::Component *child) {
    if (v->component && child) {
        v->component->addAndMakeVisible(child);
        child->toFront(false);
    }
    return nullptr;
}

} // namespace

void addFrameAccessMessages(t_class *c) {
    class_addmethod(c, M(getframecomponentMethod), "getframecomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(addclickscreenMethod), "addclickscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(removeclickscreenMethod), "removeclickscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getdrawerwidthMethod), "getdrawerwidth", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(hasfocusMethod), "hasfocus", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(setchildcomponentMethod), "setchildcomponent", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
