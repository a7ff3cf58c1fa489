// The shared pieces of the toolbar controls: the item object's head, the
// control component's base with its hover pass-through and clamped value,
// and the colour rules every control paints by.
#include "inspector/toolbar/toolbar_control.h"

#include "graphics/font.h"
#include "graphics/look_and_feel.h"
#include "kernel/main_thread.h"
#include "patcherview/patcher_toolbar.h"
#include "patcherview/patcher_toolbar_item.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::inspector {

// Gives toolbar controls their item object, their component base and their colours. A control's
// constructor gets its object from toolbarcontrol_alloc, which leaves the component null; its
// "createcomponent" method then makes the component and passes it to toolbarcontrol_handout, which
// fills that field and the caller's pointer. The component keeps plain pointers to item, object
// and definition and forwards hovering to the item. Colours are looked up by name on each call, so
// a repaint picks up a change of window activity or enablement.
t_object *toolbarcontrol_currentview(const t_toolbarcontrol *x) {
    return x && x->item ? x->item->getCurrentView() : nullptr;
}

t_symbol *toolbarAttributeName(void *attribute) {
    return attribute ? static_cast<t_symbol *>(object_method(attribute, gensym("getname"))) : nullptr;
}

juce::Colour toolbarNamedColour(const char *name) { return graphics::interfaceColours(name).first; }

bool ToolbarColours::windowActive(juce::Component &c) { return patcherview::patchertoolbar_windowisactive(&c); }

// A disabled component in an active window gets the same colour as an inactive window; only
// disabled() tells those two apart.
juce::Colour ToolbarColours::on(juce::Component &c) {
    return toolbarNamedColour(windowActive(c) && c.isEnabled() ? "toolbar_enabled_on" : "toolbar_disabled_inactive");
}

juce::Colour ToolbarColours::off(juce::Component &c) {
    return toolbarNamedColour(windowActive(c) && c.isEnabled() ? "toolbar_enabled_off" : "toolbar_disabled_inactive");
}

juce::Colour ToolbarColours::disabled(juce::Component &c) {
    return toolbarNamedColour(windowActive(c) ? "toolbar_disabled_active" : "toolbar_disabled_inactive");
}

juce::Colour ToolbarColours::background(juce::Component &c) {
    return toolbarNamedColour(windowActive(c) ? "toolbar_background_active" : "toolbar_background_inactive");
}

// The weight is swapped as text: "Lato Regular" with "Bold" becomes "Lato Bold", while a family
// name without "Regular" stays as it is, whatever the weight. A null or empty preference falls
// back to "Lato Regular".
juce::Font toolbarWeightedFont(const char *weight, float height) {
    t_symbol *name = preferences_uifontname();
    juce::String family = name && *name->s_name ? juce::String::fromUTF8(name->s_name) : juce::String("Lato Regular");
    family = family.replace("Regular", weight);
    return graphics::toolkitFont(family.toRawUTF8(), height, juce::Font::plain);
}

ToolbarControlComponent::ToolbarControlComponent(ToolbarItem *item, t_object *object, t_jcontrol *control)
    : item_(item), object_(object), control_(control) {}

ToolbarControlComponent::~ToolbarControlComponent() = default;

// The position is converted to the item's coordinates, since the event arrives relative to this
// component.
void ToolbarControlComponent::mouseEnter(const juce::MouseEvent &e) {
    if (item_) item_->mouseEnter(e.getEventRelativeTo(item_));
}

void ToolbarControlComponent::mouseExit(const juce::MouseEvent &e) {
    if (item_) item_->mouseExit(e.getEventRelativeTo(item_));
}

void ToolbarControlComponent::enablementChanged() { repaint(); }

// Clamping comes before the comparison, so 200 sent to a control already at 127 becomes 127 and
// causes no repaint.
void ToolbarControlComponent::setValue(int value) {
    value = juce::jlimit(0, kMaxValue, value);
    if (value == value_) return;
    value_ = value;
    repaint();
}

t_object *ToolbarControlComponent::currentView() const { return item_ ? item_->getCurrentView() : nullptr; }

t_class *toolbarcontrol_class(const char *name, size_t size, method constructor, method freeRoutine) {
    return class_new(name, constructor, freeRoutine, int32_t(size), nullptr, ATOMTYPE_CANT, 0);
}

t_toolbarcontrol *toolbarcontrol_alloc(t_class *c, ToolbarItem *item, t_jcontrol *control) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!c) return nullptr;
    // The class carries the size of the control's whole struct, so the object can be larger than
    // this head; the fields behind the head are left to the control's own constructor.
    auto *x = static_cast<t_toolbarcontrol *>(object_alloc(c));
    if (!x) return nullptr;
    x->item = item;
    x->control = control;
    x->component = nullptr;
    return x;
}

void toolbarcontrol_handout(t_toolbarcontrol *x, juce::Component *component, void **out) {
    x->component = component;
    if (out) *out = component;
}

} // namespace tessel::inspector
