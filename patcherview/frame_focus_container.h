// The component that fills a patcher window's frame and holds everything
// in it. It keeps track of which component inside it last had the keyboard
// focus, hands the focus back there when the container itself gets it, and
// makes the view the frame shows (the current tab's, else the frame's) the
// active one as soon as the focus moves inside: a click into a tab or the
// drawer's canvas makes that view the menus' target.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class PatcherFrameComponentFocusContainer : public juce::Component, private juce::FocusChangeListener {
public:
    // The frame answers which view it shows now and which component takes
    // the focus when nothing inside had it yet.
    PatcherFrameComponentFocusContainer(std::function<t_object *()> shownView,
                                        std::function<juce::Component *()> defaultFocus);
    ~PatcherFrameComponentFocusContainer() override;

    juce::Component *lastFocused() const { return lastFocused_.getComponent(); }

    void focusGained(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

private:
    void globalFocusChanged(juce::Component *focused) override;
    void activateShownView();

    std::function<t_object *()> shownView_;
    std::function<juce::Component *()> defaultFocus_;
    juce::Component::SafePointer<juce::Component> lastFocused_;
};

} // namespace tessel::patcherview
