// The dot that travels along a patch cord while the cord pulses, showing a
// message passing: from the outlet to the middle of the cord in a quarter
// of a second, a pause, and again, for as long as the pulse lasts; when it
// ends the dot runs once from the middle to the inlet and goes. It follows
// the cord (it hears the cord component's changes). The cord component owns
// it. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class PatchlineComponent;

class PatchlineMessageAnimation : public uikit::ZoomableComponent,
                                  private juce::ChangeListener,
                                  private juce::Timer {
public:
    static constexpr int kPauseMs = 500, kFrameMs = 20, kTravelMs = 250;
    static constexpr double kDotSize = 14;

    explicit PatchlineMessageAnimation(PatchlineComponent &cord);
    ~PatchlineMessageAnimation() override;

    // From the outlet to the stop, over and over.
    void startLooping();
    // Once from the stop to the inlet; then the cord component lets it go.
    void finish();

    bool looping() const { return looping_; }
    double startDistance() const { return start_; }
    double endDistance() const { return end_; }
    // How far along the cord's path the dot is, in canvas units.
    double currentDistance() const { return current_; }
    double pathLength() const;
    // The stop: where the dot pauses, half way along the cord.
    double stopDistance() const { return pathLength() / 2; }

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster *) override;
    void timerCallback() override;
    void copyPath();
    void run(double from, double to, bool loop);
    void place();

    PatchlineComponent &cord_;
    juce::Path path_; // the cord's drawn path when it was last copied, canvas units
    double start_ = 0, end_ = 0, current_ = 0;
    double startTime_ = 0; // ms of the toolkit's high-resolution counter
    bool looping_ = false, restart_ = false;
};

} // namespace tessel::patcherview
