// The window title toolbar item "toolbartitle": the view's title with its
// first word and blank in bold and the rest in light, repainted when the
// patcher's "title" changes. Main thread only.
#pragma once

#include "inspector/toolbar/toolbar_control.h"

namespace tessel::inspector {

struct t_toolbartitle {
    t_toolbarcontrol head;
    t_object *patcher; // the current view's patcher, attached once the component is made
};

class ToolbarTitleComponent : public ToolbarControlComponent {
public:
    static constexpr float kFontSize = 16.0f;
    static constexpr int kInset = 4;

    using ToolbarControlComponent::ToolbarControlComponent;

    // The title's head (up to and with its first blank) and its rest (after
    // the blank, or the whole text without one).
    static void split(const juce::String &title, juce::String &head, juce::String &rest);

    void paint(juce::Graphics &g) override;
};

void toolbartitle_initclass();

} // namespace tessel::inspector
