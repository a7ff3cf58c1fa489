// What the canvas shows and does while boxes are moved or sized: alignment
// guides to the box edges and centres the reference box lines up with, and
// the snap of the moving boxes to those edges, to an abutting place with
// the box snap margin between, or to the grid; a read-out of the change in
// a bubble beside the boxes. Guides of an arrow-key move
// linger a while after the last step; those of a mouse gesture fade at its
// end.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "patcherview/canvas_listener.h"

namespace tessel::uikit {
class MyBubbleMessageComponent;
}

namespace tessel::patcherview {

// The read-outs of a move and of a size gesture: with one box its
// description and position or size, with several only the change.
std::string moveReadout(const char *description, bool oneBox, int dx, int dy, int x, int y);
std::string sizeReadout(const char *description, bool oneBox, bool growBoth, int dw, int dh, int width, int height);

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
    void showReadout(PatcherComponent &canvas, BoxComponent &box, const std::string &text, const char *headline);

    juce::Component::SafePointer<PatcherComponent> canvas_;
    juce::Component::SafePointer<AlignmentGuideComponent> vertical_, horizontal_;
    // The bubble deletes itself; it is only ever reached through this.
    juce::Component::SafePointer<uikit::MyBubbleMessageComponent> bubble_;
    bool followsMouse_ = false;
};

} // namespace tessel::patcherview
