// The listener interface of the editing canvas: what lies under the pointer
// and which gesture runs. Each listener adds one kind of feedback; every
// notification has an empty default, so a listener overrides what it needs.
// The canvas owns its listeners and calls each notification on all of them,
// the last registered first; "release" at the canvas's end deletes a
// listener that owns itself.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::patcherview {

class PatcherComponent;

class PatcherComponentListener {
public:
    virtual ~PatcherComponentListener() = default;
    virtual void release(PatcherComponent &) {}
    virtual void outletTargetEntered(PatcherComponent &) {}
    virtual void outletTargetExited(PatcherComponent &) {}
    virtual void inletTargetEntered(PatcherComponent &) {}
    virtual void inletTargetExited(PatcherComponent &) {}
    virtual void newCordStarted(PatcherComponent &) {}
    virtual void newCordsEnded(PatcherComponent &) {}
    virtual void boxHoverEntered(PatcherComponent &) {}
    virtual void boxHoverExited(PatcherComponent &) {}
    virtual void boxMouseMove(PatcherComponent &) {}
    virtual void boxMouseDown(PatcherComponent &) {}
    virtual void boxMouseUp(PatcherComponent &) {}
    virtual void patchlineHoverEntered(PatcherComponent &) {}
    virtual void patchlineMouseMove(PatcherComponent &) {}
    virtual void patchlineMouseDown(PatcherComponent &) {}
    virtual void patchlineMouseUp(PatcherComponent &) {}
    virtual void patchlineHoverExited(PatcherComponent &) {}
    virtual void lockedPatchlineHoverEntered(PatcherComponent &) {}
    virtual void lockedPatchlineHoverExited(PatcherComponent &) {}
    virtual void boxesMoveStarted(PatcherComponent &, bool followsMouse) { (void)followsMouse; }
    virtual void boxesMoved(PatcherComponent &) {}
    virtual void boxesMoveEnded(PatcherComponent &) {}
    virtual void boxesSizeStarted(PatcherComponent &, int) {}
    virtual void boxesSized(PatcherComponent &) {}
    virtual void boxesSizeEnded(PatcherComponent &) {}
    virtual void patchlineRemoved(PatcherComponent &, juce::Component *) {}
};

} // namespace tessel::patcherview
