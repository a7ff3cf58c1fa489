// The zoom menu item: attached to its view (to hear "zoomfactor") and to
// the application object (to hear a new active window, whose view it then
// follows).
#include "inspector/toolbar/toolbar_menus.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::inspector {

namespace {

// Keeps a zoom menu and the view it follows in step. The object attaches to the view and to the
// application object; their notifications reach zoomNotify, which reads the new factor or moves to
// the new view and then updates the menu through menuOf. In the other direction, a choice in the
// menu sets "zoomfactor" on the object associated with the view's window. zoomClass is set by
// viewzoommenu_initclass, which must run before zoomNew can allocate.
t_class *zoomClass = nullptr;

t_object *application() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

// Only attaches: a caller that already follows a view must detach from it first, as zoomNotify
// does, because x->view is overwritten here. The factor is read at once, since a notification only
// tells of later changes. A null view leaves the zoom at 0.0.
void follow(t_viewzoommenu *x, t_object *view) {
    x->view = view;
    x->zoom = 0.0;
    if (!view) return;
    object_attach_byptr_register(x, view, gensym("nobox"));
    x->zoom = object_attr_getfloat(view, gensym("zoomfactor"));
}

void *zoomNew(ToolbarItem *item, t_jcontrol *control) {
    auto *x = reinterpret_cast<t_viewzoommenu *>(toolbarcontrol_alloc(zoomClass, item, control));
    if (!x) return nullptr;
    x->view = nullptr;
    follow(x, toolbarcontrol_currentview(&x->head));
    if (t_object *app = application()) object_attach_byptr_register(x, app, gensym("nobox"));
    return x;
}

void zoomFree(t_viewzoommenu *x) {
    // zoomNotify clears the view when it is freed, so only a view still followed is detached here.
    if (x->view) object_detach_byptr(x, x->view);
    x->view = nullptr;
    if (t_object *app = application()) object_detach_byptr(x, app);
}

void *zoomCreateComponent(t_viewzoommenu *x, void **out) {
    // The item may have had no view yet when the object was made.
    if (!x->view) follow(x, toolbarcontrol_currentview(&x->head));
    auto *c = new ToolbarViewZoomMenuComponent(x->head.item, &x->head.ob, x->head.control);
    toolbarcontrol_handout(&x->head, c, out);
    // Replaces the 100% that the component's constructor selects with the factor read from the
    // view.
    c->selectValue(x->zoom);
    return nullptr;
}

// Null until zoomCreateComponent has run, although notifications can arrive from zoomNew on;
// callers therefore test the result.
ToolbarViewZoomMenuComponent *menuOf(t_viewzoommenu *x) {
    return static_cast<ToolbarViewZoomMenuComponent *>(x->head.component);
}

t_max_err zoomNotify(t_viewzoommenu *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
    if (msg == gensym("free")) {
        if (sender == x->view) x->view = nullptr;
        return KERNEL_ERR_NONE;
    }
    if (msg != gensym("attr_modified") || !data) return KERNEL_ERR_NONE;
    t_symbol *name = toolbarAttributeName(data);
    if (name == gensym("zoomfactor")) {
        x->zoom = object_attr_getfloat(sender, gensym("zoomfactor"));
        if (auto *c = menuOf(x)) c->selectValue(x->zoom);
    } else if (name == gensym("activewindow") && sender == application()) {
        // With no active window the menu stays on the view it followed last.
        if (!object_attr_getobj(sender, gensym("activewindow"))) return KERNEL_ERR_NONE;
        t_object *view = toolbarcontrol_currentview(&x->head);
        if (view == x->view) return KERNEL_ERR_NONE;
        // The detach must come before follow(), which overwrites the only pointer to the old view.
        if (x->view) object_detach_byptr(x, x->view);
        follow(x, view);
        if (auto *c = menuOf(x)) {
            c->setView(view);
            c->selectValue(x->zoom);
        }
    }
    return KERNEL_ERR_NONE;
}

} // namespace

// ToolbarControlComponent is the first base, so it is already built when BasicMenu takes the
// reference to it.
ToolbarMenuComponent::ToolbarMenuComponent(ToolbarItem *item, t_object *object, t_jcontrol *control)
    : ToolbarControlComponent(item, object, control),
      BasicMenu(*this, object, nullptr, kArrowAfterLabel, 8, false) {
    setView(currentView());
}

void ToolbarMenuComponent::paint(juce::Graphics &g) {
    BasicMenu::paint(g, toolbarNamedColour(ToolbarColours::windowActive(*this) && isEnabled()
                                               ? "toolbar_enabled_off"
                                               : "toolbar_disabled_inactive"));
}

ToolbarViewZoomMenuComponent::ToolbarViewZoomMenuComponent(ToolbarItem *item, t_object *object, t_jcontrol *control)
    : ToolbarMenuComponent(item, object, control) {
    // The label shows percent but the value is the factor: 75 adds "75%" with the value 0.75, the
    // same unit that selectValue gets from "zoomfactor".
    for (int percent : kSteps) addItem(juce::String(percent) + "%", percent / 100.0);
    selectValue(1.0);
}

// Looks the view up again instead of using the one the object is attached to, then goes from view
// to window to associated object. A null at any step ends the chain and no zoom is set.
void ToolbarViewZoomMenuComponent::itemChosen() {
    t_object *view = currentView();
    t_object *window = nullptr;
    if (view) object_method(view, gensym("getwind"), &window);
    t_object *assoc = window ? static_cast<t_object *>(object_method(window, gensym("getassoc"))) : nullptr;
    if (assoc) object_attr_setfloat(assoc, gensym("zoomfactor"), getSelectedValue());
}

void viewzoommenu_initclass() {
    if (zoomClass) return;
    t_class *c = toolbarcontrol_class("viewzoommenu", sizeof(t_viewzoommenu), toolbarMethod(zoomNew),
                                      toolbarMethod(zoomFree));
    class_addmethod(c, toolbarMethod(zoomCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(zoomNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    zoomClass = c;
}

} // namespace tessel::inspector
