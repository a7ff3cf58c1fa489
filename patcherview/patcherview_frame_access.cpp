// The view's messages that reach its window frame: the frame itself (this
// view's, else the root view's), the click screen, the drawer's width, and
// the canvas's focus and extra children.
//
// A click screen ("addclickscreen") covers the frame below the bars and sends
// each press to its owner as "clickinscreen".
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcher/upper_services.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

void *getframecomponentMethod(t_patcherview *v, void **out) {
    juce::Component *frame = v->frame ? v->frame : rootViewOf(v)->frame;
    if (out) *out = frame;
    return frame;
}

void *addclickscreenMethod(t_patcherview *v, t_object *owner, t_atom_long top, t_atom_long left, t_atom_long bottom,
                           t_atom_long right) {
    if (PatcherFrameComponent *frame = viewFrame(v))
        frame->addClickScreen(owner, top != 0, left != 0, bottom != 0, right != 0);
    return nullptr;
}

void *removeclickscreenMethod(t_patcherview *v) {
    if (PatcherFrameComponent *frame = viewFrame(v)) frame->removeClickScreen();
    return nullptr;
}

void *getdrawerwidthMethod(t_patcherview *v, t_atom_long *out) {
    PatcherFrameComponent *frame = viewFrame(v);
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

t_object *activeDrawerView(t_patcherview *v) {
    return v->drawercontroller ? static_cast<t_object *>(object_attr_getobj(v->drawercontroller, gensym("activeview")))
                               : nullptr;
}

void hideDrawerView(t_object *view) {
    object_method(view, gensym("activate"), nullptr);
    object_method(view, gensym("invis"));
}

// Shows a view of another patcher in this frame's drawer: its owner's
// component, else its frame, else its canvas. Without a view given, the
// drawer controller's view shows again.
void *opendrawerwithpatcherviewMethod(t_patcherview *v, t_object *drawerView) {
    PatcherFrameComponent *frame = viewFrame(v);
    if (!frame) return nullptr;
    t_object *current = activeDrawerView(v);
    if (drawerView) {
        if (current && current != drawerView && object_attr_getlong(current, gensym("visible"))) hideDrawerView(current);
    } else if (!current) {
        if (v->drawercontroller)
            object_method(v->drawercontroller,
                          gensym(object_attr_getlong(v->patcher, gensym("ishelpfile")) ? "showdrawer" : "clicktab"));
        return nullptr;
    } else {
        drawerView = current;
    }
    t_patcherview *shown = asView(drawerView);
    if (!shown || shown == v) return nullptr;
    // Shown in the drawer, the view has a frame of its own and lives in
    // this view's window, which it does not own.
    if (!shown->frame) shown->frame = new PatcherFrameComponent(drawerView);
    if (!shown->wind) shown->wind = v->wind;
    object_method(drawerView, gensym("makevisible"));
    juce::Component *content = nullptr;
    object_method(drawerView, gensym("getcomponent"), &content);
    if (!content) return nullptr;
    frame->openDrawer(content);
    if (v->drawercontroller) {
        object_attr_setobj(v->drawercontroller, gensym("activeview"), drawerView);
        if (DrawerComponent *drawer = frame->drawer())
            drawer->selectTabButton(object_attr_getsym(v->drawercontroller, gensym("activeviewname")));
    }
    if (t_object *attr = object_attr_get(&v->ob, gensym("patcherdraweropen")))
        object_notify(&v->ob, gensym("attr_modified"), attr);
    return nullptr;
}

// The drawer controller's view, while it shows, goes inactive and hidden.
void *deactivatedrawerviewMethod(t_patcherview *v) {
    t_object *current = activeDrawerView(v);
    if (current && object_attr_getlong(current, gensym("visible"))) hideDrawerView(current);
    return nullptr;
}

// "closesidebar": the window's drawer closes.
void *closesidebarMethod(t_patcherview *v) {
    if (PatcherFrameComponent *frame = viewFrame(rootViewOf(v)); frame && frame->isDrawerOpen()) frame->closeDrawer();
    return nullptr;
}

// A drag starts or ends over the canvas. The view's patcher browser, when
// one is open, shrinks out of the way (a result dragged out of it is on its
// way to this canvas) and goes when the press ends.
void *dragactiveMethod(t_patcherview *v, t_atom_long active) {
    if (v->component) v->component->setDragInProgress(active != 0);
    if (!active) return nullptr;
    auto find = patcher::upperServices().patcherBrowser;
    t_object *browser = find ? find(&v->ob) : nullptr;
    return browser ? object_method(browser, gensym("shrink")) : nullptr;
}

} // namespace

void addFrameAccessMessages(t_class *c) {
    class_addmethod(c, M(dragactiveMethod), "dragactive", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(opendrawerwithpatcherviewMethod), "opendrawerwithpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(deactivatedrawerviewMethod), "deactivatedrawerview", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(closesidebarMethod), "closesidebar", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getframecomponentMethod), "getframecomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(addclickscreenMethod), "addclickscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(removeclickscreenMethod), "removeclickscreen", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getdrawerwidthMethod), "getdrawerwidth", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(hasfocusMethod), "hasfocus", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(setchildcomponentMethod), "setchildcomponent", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
