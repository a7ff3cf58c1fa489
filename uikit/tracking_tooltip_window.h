// The program's one tooltip window. It finds the component whose tip to
// show by itself: the tooltip client with a tip under the pointer in the
// frontmost window there, boxes that take no clicks included (the box
// layer's hit-test switch is set while it looks). A tip shows once the
// pointer has rested 700 ms and hides when the pointer leaves its
// component. While `tracking` is on (a box showing its tip as the pointer
// moves over it), tips are offered while a button is down and a click
// leaves the tip alone; a component's tip can also be shown at once.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class TrackingTooltipWindow : public juce::TooltipWindow {
public:
    static constexpr int kDelayMs = 700;

    TrackingTooltipWindow();
    ~TrackingTooltipWindow() override;

    bool tracking = false;

    // The component whose tip should show, or null.
    virtual juce::Component *getComponentUnderMouse();
    // Whether tips are offered now; with hidesTipOnClick, none while a
    // button is down, and a click hides the tip.
    virtual bool allowsTip() { return !tracking; }
    virtual bool hidesTipOnClick() { return !tracking; }

    // Shows the component's tip at once near the pointer (none: hides).
    void showTipFor(juce::Component *component);
    juce::String getTipFor(juce::Component &c) override;
    // The tip on show, empty while hidden.
    juce::String shownTip() const { return isVisible() ? shown_ : juce::String(); }

private:
    void timerCallback() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    void show(const juce::String &tip, juce::Point<int> at);
    void hide();

    juce::Component::SafePointer<juce::Component> lastComponent_;
    juce::String lastTip_, shown_;
    juce::Point<float> lastMouse_;
    juce::uint32 lastChange_ = 0, lastHide_ = 0;
    bool dismissed_ = false; // a click or wheel since the tip showed
};

} // namespace tessel::uikit
