// The signal probe: while the pointer rests on a patch cord, the cord's
// object is asked for the value flowing through it. With the "probeenable"
// preference on, a signal cord gets a floating bubble with the value and a
// 12-segment level meter, refreshed every 100 ms (its number every 300 ms);
// with it off, the cord shows the value itself.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/canvas_listener.h"
#include "tessel/kernel/types.h"
#include "uikit/bubble_message_component.h"

namespace tessel::patcherview {

class PatchlineComponent;

// The meter's segments: each stands for 3 dB, a level of 1.0 lights all.
constexpr int kProbeSegments = 12;
// How many segments a level lights (levels below 1e-6 count as 1e-6).
int probeSegmentsLit(double level);
// Whether a level shows the clip segment.
bool probeClips(double level);

class SignalBubbleMessageComponent : public uikit::MyBubbleMessageComponent {
public:
    void setLevel(double level) { level_ = level; }
    double level() const { return level_; }
    int segmentCount() const { return segments_; }
    void paintOverContent(juce::Graphics &g) override;

private:
    double level_ = 0;
    int segments_ = kProbeSegments;
};

class SignalProbePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    static constexpr int kRefreshMs = 100;
    ~SignalProbePatcherComponentListener() override;

    void release(PatcherComponent &canvas) override;
    void patchlineHoverEntered(PatcherComponent &canvas) override { start(canvas); }
    void lockedPatchlineHoverEntered(PatcherComponent &canvas) override { start(canvas); }
    void patchlineHoverExited(PatcherComponent &) override { stop(); }
    void lockedPatchlineHoverExited(PatcherComponent &) override { stop(); }
    void patchlineRemoved(PatcherComponent &canvas, juce::Component *cord) override;

    SignalBubbleMessageComponent *bubble() const { return bubble_.getComponent(); }

private:
    struct Probe {
        juce::String text;
        double level = 0;
        bool any = false;
    };
    void start(PatcherComponent &canvas);
    void stop();
    void timerCallback() override;
    Probe read(t_atom_long index) const;
    // The cord's own showing (with the preference off): repaints when it asks.
    void showOnCord(const char *selector, double level);

    juce::Component::SafePointer<PatchlineComponent> probed_;
    // The bubble deletes itself; it is only ever reached through this.
    juce::Component::SafePointer<SignalBubbleMessageComponent> bubble_;
    bool nonSignal_ = false;
};

} // namespace tessel::patcherview
