// The patcher frame's focus container.
#include "patcherview/frame_focus_container.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

// Remembers and restores the keyboard focus inside a frame and activates the view shown there. The
// desktop reports each focus change, which updates the remembered component, while focusGained()
// uses it to send the focus back inside. Both ways of learning of a change lead to
// activateShownView().
PatcherFrameComponentFocusContainer::PatcherFrameComponentFocusContainer(
    std::function<t_object *()> shownView, std::function<juce::Component *()> defaultFocus)
    : shownView_(std::move(shownView)), defaultFocus_(std::move(defaultFocus)) {
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(true);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherFrameComponentFocusContainer::~PatcherFrameComponentFocusContainer() {
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void PatcherFrameComponentFocusContainer::focusGained(FocusChangeType) {
    juce::Component *to = lastFocused_.getComponent();
    // The remembered component may have been deleted, which empties the safe pointer, or moved out
    // of this container.
    if (!to || !isParentOf(to)) to = defaultFocus_ ? defaultFocus_() : nullptr;
    if (to && to != this && to->isShowing()) to->grabKeyboardFocus();
}

void PatcherFrameComponentFocusContainer::focusOfChildComponentChanged(FocusChangeType) { activateShownView(); }

void PatcherFrameComponentFocusContainer::activateShownView() {
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    // This also runs when the focus leaves; the view then stays as it is.
    if (!focused || !isParentOf(focused)) return;
    t_object *view = shownView_ ? shownView_() : nullptr;
    if (view && object_attr_getlong(view, gensym("active")) == 0)
        object_method(view, gensym("activate"), reinterpret_cast<void *>(1));
}

// The toolkit tells a container only when the focus enters or leaves it;
// a move from one component inside to another comes here.
void PatcherFrameComponentFocusContainer::globalFocusChanged(juce::Component *focused) {
    // The container itself is not remembered, or focusGained() would lose the inner component it
    // should return to.
    if (!focused || focused == this || !isParentOf(focused)) return;
    lastFocused_ = focused;
    activateShownView();
}

} // namespace tessel::patcherview
