// The badge in the middle of a cord that is disabled or has a watchpoint:
// a small circle with "x" for a disabled cord or the watchpoint's number,
// coloured by what the watchpoint does. It follows the cord (it hears the
// cord component's changes) and lets clicks and hovering through to it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class PatchlineComponent;

class PatchlineBadgeComponent : public uikit::ZoomableComponent, private juce::ChangeListener {
public:
    static constexpr double kSize = 16;
    static constexpr int kMonitorFlag = 1, kBreakFlag = 2;

    explicit PatchlineBadgeComponent(PatchlineComponent &cord);
    ~PatchlineBadgeComponent() override;

    // What the badge shows: the text, the watchpoint's flags (0 for a
    // disabled cord), whether it is drawn at all and at which opacity.
    struct Look {
        bool drawn = false;
        bool disabled = false;
        int flags = 0;
        std::string text;
        float opacity = 0.4f;
    };
    Look look() const;
    // When the cord's watchpoint last saw a message, in milliseconds of
    // the watchpoint clock (-1 before the first).
    void setLastMessageTime(double ms) { lastMessageTime_ = ms; }
    double lastMessageTime() const { return lastMessageTime_; }

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;

    static const juce::Colour monitorColour, breakColour, plainColour;

private:
    void changeListenerCallback(juce::ChangeBroadcaster *) override;

    PatchlineComponent &cord_;
    juce::DropShadowEffect shadow_;
    double lastMessageTime_ = -1;
};

} // namespace tessel::patcherview
