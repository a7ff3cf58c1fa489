// What the canvas shows and does while boxes are moved or sized: alignment
// guides to the box edges and centres the reference box lines up with, and
// the snap of the moving boxes to those edges, to an abutting place with
// the box snap margin between, or to the grid. Guides of an arrow-key move
// linger a while after the last step; those of a mouse gesture fade at its
// end.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherview/canvas_listener.h"

namespace tessel::patcherview {

class AlignmentGuideComponent;
class BoxComponent;

class SizingPatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    static constexpr int kGuideLingerMs = 950;

    ~SizingPatcherComponentListener() override;

    void release(PatcherComponent &canvas) override;
    void boxesMoveStarted(PatcherComponent &canvas, bool followsMouse) override;
    void boxesMoved(PatcherComponent &canvas) override;
    void boxesMoveEnded(PatcherComponent &canvas) override;
    void boxesSizeStarted(PatcherComponent &canvas, int handle) override;
    void boxesSized(PatcherComponent &canvas) override;
    void boxesSizeEnded(PatcherComponent &canvas) override;

private:
    void timerCallback() override;
    void started(PatcherComponent &canvas, bool followsMouse);
    void ended(PatcherComponent &canvas);
    void deleteGuides(bool fade);
    void guidesAndSnapping(PatcherComponent &canvas, BoxComponent &reference, int edgeFlags);

    juce::Component::SafePointer<PatcherComponent> canvas_;
    juce::Component::SafePointer<AlignmentGuideComponent> vertical_, horizontal_;
    bool followsMouse_ = false;
};

} // namespace tessel::patcherview
