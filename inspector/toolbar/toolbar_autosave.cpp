// The autosave check box item: attached to its view (to hear a new owner)
// and to the owner (to hear its state change).
#include "inspector/toolbar/toolbar_autosave.h"

#include "kernel/toolkit_text.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/app/translation.h"

namespace tessel::inspector {

namespace {

// The owner keeps the autosave state, and the check box only mirrors it. A click runs from
// buttonClicked through the object's "setstate" message to autosaveSetState, which passes the
// value to the owner. In the other direction the owner's "updateautosavesnapshotstate" reaches
// autosaveNotify, and refresh reads the state again. The object stays attached to both view and
// owner, and adoptOwner moves the second attachment whenever the view's "owner" attribute changes.
t_class *autosaveClass = nullptr;

void refresh(t_toolbarautosavesnapshot *x) {
    auto *c = static_cast<ToolbarAutosavesnapshotComponent *>(x->head.component);
    // Needs both ends: an owner to ask and a component to show the answer. If either is missing,
    // the box keeps what it last showed.
    if (!x->owner || !c) return;
    const bool on = object_method(x->owner, gensym("getautosavesnapshotstate")) != nullptr;
    // Sending no notification matters: otherwise showing the owner's state would run buttonClicked
    // and write the same state back to the owner.
    c->button().setToggleState(on, juce::dontSendNotification);
}

// Lets go of the old owner before asking for the new one, so at most one owner is attached at a
// time. If the view has no owner, the function ends detached and without a refresh.
void adoptOwner(t_toolbarautosavesnapshot *x) {
    if (x->owner) object_detach_byptr(x, x->owner);
    x->owner = nullptr;
    t_object *owner = x->view ? static_cast<t_object *>(object_attr_getobj(x->view, gensym("owner"))) : nullptr;
    if (!owner) return;
    x->owner = owner;
    object_attach_byptr_register(x, owner, gensym("nobox"));
    refresh(x);
}

void *autosaveNew(ToolbarItem *item, t_jcontrol *control) {
    auto *x = reinterpret_cast<t_toolbarautosavesnapshot *>(toolbarcontrol_alloc(autosaveClass, item, control));
    // Both pointers must start null, because adoptOwner and autosaveFree take a non-null pointer
    // to mean an attachment that has to be undone.
    if (x) x->view = x->owner = nullptr;
    return x;
}

void autosaveFree(t_toolbarautosavesnapshot *x) {
    if (x->owner) object_detach_byptr(x, x->owner);
    if (x->view) object_detach_byptr(x, x->view);
    x->owner = x->view = nullptr;
}

void *autosaveCreateComponent(t_toolbarautosavesnapshot *x, void **out) {
    toolbarcontrol_handout(&x->head, new ToolbarAutosavesnapshotComponent(x->head.item, &x->head.ob, x->head.control),
                           out);
    // Comes after the handout because adoptOwner ends in refresh, which does nothing while
    // head.component is null. Without a current view the item stays unattached and its box has no
    // effect.
    if (t_object *view = toolbarcontrol_currentview(&x->head)) {
        x->view = view;
        object_attach_byptr_register(x, view, gensym("nobox"));
        adoptOwner(x);
    }
    return nullptr;
}

// A freed sender is only forgotten, not detached. Losing the owner leaves the view attached, so a
// later change of its "owner" can still bring in a new one.
t_max_err autosaveNotify(t_toolbarautosavesnapshot *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == gensym("free")) {
        if (sender == x->owner) x->owner = nullptr;
        if (sender == x->view) x->view = nullptr;
        return KERNEL_ERR_NONE;
    }
    if (sender == x->view && msg == gensym("attr_modified") && data) {
        t_symbol *name = toolbarAttributeName(data);
        if (name == gensym("owner")) adoptOwner(x);
    } else if (sender == x->owner && sender && msg == gensym("updateautosavesnapshotstate")) {
        // The sender was also tested for null, since with no owner a null sender would otherwise
        // match.
        refresh(x);
    }
    return KERNEL_ERR_NONE;
}

// Leaves the check box alone, as the click has already switched it. The state travels as a
// pointer-sized integer, and without an owner it is dropped.
void *autosaveSetState(t_toolbarautosavesnapshot *x, t_atom_long state) {
    if (x->owner)
        object_method(x->owner, gensym("setautosavesnapshotstate"), reinterpret_cast<void *>(intptr_t(state)));
    return nullptr;
}

} // namespace

ToolbarAutosavesnapshotComponent::ToolbarAutosavesnapshotComponent(ToolbarItem *item, t_object *object,
                                                                   t_jcontrol *control)
    : ToolbarControlComponent(item, object, control) {
    char text[256] = "";
    sprintf_tr(text, "Autosave Snapshot");
    button_.setButtonText(kernel::toolkitText(text));
    button_.addListener(this);
    // Together these two keep the box from taking the keyboard focus, by traversal or by a click.
    button_.setWantsKeyboardFocus(false);
    button_.setMouseClickGrabsKeyboardFocus(false);
    button_.setColour(juce::ToggleButton::textColourId, juce::Colours::white);
    button_.setFont(toolbarWeightedFont("Light", kFontSize));
    addAndMakeVisible(button_);
}

ToolbarAutosavesnapshotComponent::~ToolbarAutosavesnapshotComponent() { button_.removeListener(this); }

void ToolbarAutosavesnapshotComponent::resized() { button_.setBounds(getLocalBounds().reduced(2)); }

// Goes through the object's message, not straight to the owner, because only the object tracks
// which owner is current. The new toggle state is sent as 1 or 0.
void ToolbarAutosavesnapshotComponent::buttonClicked(juce::Button *) {
    if (object())
        object_method(object(), gensym("setstate"), reinterpret_cast<void *>(intptr_t(button_.getToggleState() ? 1 : 0)));
}

void toolbarautosavesnapshot_initclass() {
    if (autosaveClass) return;
    t_class *c = toolbarcontrol_class("toolbarautosavesnapshot", sizeof(t_toolbarautosavesnapshot),
                                      toolbarMethod(autosaveNew), toolbarMethod(autosaveFree));
    class_addmethod(c, toolbarMethod(autosaveCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(autosaveNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(autosaveSetState), "setstate", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    autosaveClass = c;
}

} // namespace tessel::inspector
