// What every toolbar control shares: the item object's common head, the
// base of the control components, the colour rules, the mouse rule and the
// making of the item classes. A patcher toolbar's item finds the control's
// "nobox" class by the definition's "classname", calls its constructor with
// (toolbar item, control definition), sends it "createcomponent" and shows
// the component it hands back; it deletes the component before it frees the
// object. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/app/toolbar.h"
#include "tessel/kernel/types.h"

namespace tessel::patcherview {
class PatcherToolbarItemComponent;
}

namespace tessel::inspector {

using ToolbarItem = patcherview::PatcherToolbarItemComponent;

// The head of every item object.
struct t_toolbarcontrol {
    t_object ob;
    ToolbarItem *item;        // the toolbar item that owns the object; not owned
    t_jcontrol *control;      // the definition the object was made for; not owned
    juce::Component *component; // made by "createcomponent"; owned by the item
};

// The item's current view: the current tab's, else the frame's; null
// without an item.
t_object *toolbarcontrol_currentview(const t_toolbarcontrol *x);

// The name of the attribute an "attr_modified" notification carries.
t_symbol *toolbarAttributeName(void *attribute);

// ---- colours ----

// A named interface colour as a toolkit colour (channels times 255,
// truncated); transparent black for a name that is not defined.
juce::Colour toolbarNamedColour(const char *name);

// The colours of a control by the state of its window and its enablement.
struct ToolbarColours {
    static bool windowActive(juce::Component &c);
    // "toolbar_enabled_on" / "toolbar_enabled_off" while the window is
    // active and the component enabled, else "toolbar_disabled_inactive".
    static juce::Colour on(juce::Component &c);
    static juce::Colour off(juce::Component &c);
    // "toolbar_disabled_active" or "toolbar_disabled_inactive".
    static juce::Colour disabled(juce::Component &c);
    // "toolbar_background_active" or "toolbar_background_inactive".
    static juce::Colour background(juce::Component &c);
};

// A press with the right button or with Alt held is not the control's.
inline bool toolbarIgnoresPress(const juce::MouseEvent &e) {
    return e.mods.isRightButtonDown() || e.mods.isAltDown();
}

// The interface font with its weight changed ("Regular" becomes the given
// word), plain style.
juce::Font toolbarWeightedFont(const char *weight, float height);

// ---- the components ----

class ToolbarControlComponent : public juce::Component {
public:
    static constexpr int kMaxValue = 127;

    ToolbarControlComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);
    ~ToolbarControlComponent() override;

    // Hovering the control counts as hovering its item (which shows the
    // item's caption).
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void enablementChanged() override;

    // Clamped to 0..127; repaints only on a change.
    virtual void setValue(int value);
    int getValue() const { return value_; }

    ToolbarItem *item() const { return item_; }
    t_object *object() const { return object_; }
    t_jcontrol *control() const { return control_; }
    // The item's current view, asked each time.
    t_object *currentView() const;

private:
    ToolbarItem *item_;
    t_object *object_;
    t_jcontrol *control_;
    int value_ = 0;
};

// ---- the classes ----

// A "nobox" item class whose constructor takes (toolbar item, control
// definition) and whose messages are for direct calls; registered by the
// caller once its methods are added.
t_class *toolbarcontrol_class(const char *name, size_t size, method constructor, method freeRoutine);
// Allocates the object and fills the common head; null when either is
// missing.
t_toolbarcontrol *toolbarcontrol_alloc(t_class *c, ToolbarItem *item, t_jcontrol *control);
// Hands the component out through the "createcomponent" pointer.
void toolbarcontrol_handout(t_toolbarcontrol *x, juce::Component *component, void **out);

template <class F> method toolbarMethod(F f) { return reinterpret_cast<method>(f); }

} // namespace tessel::inspector
