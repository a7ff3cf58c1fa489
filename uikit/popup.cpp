// Popups for objects: the popup bubble and the handle of the plug-in
// interface. The handle is a safe pointer, so a bubble that has hidden and
// deleted itself leaves it empty, and the next show makes a new bubble.
#include "kernel/toolkit_text.h"
#include "tessel/uikit/popup.h"

#include <new>

#include "tessel/object/object.h"
#include "tessel/kernel/symbol.h"
#include "uikit/component_window.h"
#include "uikit/popup_component.h"

struct _popup {
    juce::Component::SafePointer<tessel::uikit::PopupComponent> bubble;
};

namespace tessel::uikit {

namespace {

constexpr int kDisplayMs = 1500;
constexpr int kFadeOutMs = 250;

// The box's component on the view's canvas, or null.
juce::Component *boxComponentIn(t_object *view, t_object *box) {
    void *canvas = nullptr;
    object_method(view, gensym("patchercomponent"), &canvas);
    if (!canvas) return nullptr;
    void *component = nullptr;
    object_method(view, gensym("boxcomponent"), box, &component);
    return static_cast<juce::Component *>(component);
}

} // namespace

PopupComponent::PopupComponent(juce::Component *owner) : owner_(owner) {
    setFadeTimes(0, kFadeOutMs);
    setDisplayTime(kDisplayMs);
    setHasArrow(true);
    setTargetGap(1);
    // Clicks are taken so that the pointer's entering and leaving reach it.
    setInterceptsMouseClicks(true, false);
    setSize(1, 1);
    startActivityIndicator(juce::Colour::fromRGB(255, 230, 128), juce::Colour::fromRGB(153, 153, 153), false);
}

} // namespace tessel::uikit

using tessel::uikit::PopupComponent;

t_popup *popup_new(void) { return new (std::nothrow) _popup; }

void popup_show(t_popup *popup, t_object *box, t_object *view, const char *text) {
    // Without a display a bubble has no window to be.
    if (!popup || !box || !view || !tessel::uikit::ComponentWindow::displayAvailable()) return;
    PopupComponent *bubble = popup->bubble.getComponent();
    if (bubble && !bubble->owner()) { // made for a box component that went
        delete bubble;
        bubble = nullptr;
    }
    if (!bubble) {
        juce::Component *owner = tessel::uikit::boxComponentIn(view, box);
        if (!owner) return;
        bubble = new PopupComponent(owner); // owned by itself from here on
        popup->bubble = bubble;
    }
    if (!bubble->isOnDesktop())
        bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    bubble->showFor(bubble->owner(), tessel::kernel::toolkitText(text ? text : ""));
}

void popup_free(t_popup *popup) {
    if (!popup) return;
    delete popup->bubble.getComponent();
    delete popup;
}
