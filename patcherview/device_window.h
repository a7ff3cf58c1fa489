// The device window ("loomwind"): stands in for the window object when a
// patcher runs as a device inside a host program's window. It makes no
// top-level window; its component becomes a native child of the window
// handle the host gives ("windowhandle") and shows the view's content
// through the cut-out the eight "devicerects" values describe. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class LoomDeviceComponent;

} // namespace tessel::patcherview

struct _loomwind {
    t_object ob;
    void *obex;
    tessel::patcherview::LoomDeviceComponent *component; // owned
    t_object *assoc;                                     // the view
    t_atom_long devicerects[8];                          // content x, y, w, h; cut-out x, y, w, h
    t_object *windowhandle;                              // the host's native window, as an opaque pointer
};
using t_loomwind = _loomwind;

namespace tessel::patcherview {

class LoomDeviceComponent : public juce::Component {
public:
    LoomDeviceComponent(t_loomwind *window, t_object *view);
    ~LoomDeviceComponent() override;

    juce::Component *content() const { return content_.getComponent(); }
    void setContent(juce::Component *c) { content_ = c; }
    void paint(juce::Graphics &g) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

private:
    void tellFocus();

    t_object *view_;
    juce::Component::SafePointer<juce::Component> content_;
    int lastFocusInside_ = -2;
};

// The "loomwind" class (registered once) and the test of an object for it.
void loomwindInitClass();
t_loomwind *asLoomwind(void *x);
// Puts the component and the content where the device rectangles say;
// nothing unless the attribute holds eight values.
void loomwindApplyDeviceRects(t_loomwind *x);

} // namespace tessel::patcherview
