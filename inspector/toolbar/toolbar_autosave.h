// The check box "Autosave Snapshot" of "toolbarautosavesnapshot": it shows
// and sets the autosave state that the view's owner keeps, and follows the
// view's "owner" as it changes. Main thread only.
#pragma once

#include "inspector/toolbar/toolbar_control.h"
#include "uikit/check_box_toggle_button.h"

namespace tessel::inspector {

struct t_toolbarautosavesnapshot {
    t_toolbarcontrol head;
    t_object *view;  // the item's view when the component was made (attached)
    t_object *owner; // the view's owner (attached), or null
};

class ToolbarAutosavesnapshotComponent : public ToolbarControlComponent, private juce::Button::Listener {
public:
    static constexpr float kFontSize = 14.0f;

    ToolbarAutosavesnapshotComponent(ToolbarItem *item, t_object *object, t_jcontrol *control);
    ~ToolbarAutosavesnapshotComponent() override;

    uikit::CheckBoxToggleButton &button() { return button_; }
    void resized() override;

private:
    void buttonClicked(juce::Button *) override;

    uikit::CheckBoxToggleButton button_;
};

void toolbarautosavesnapshot_initclass();

} // namespace tessel::inspector
