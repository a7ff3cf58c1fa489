// Feedback while cords are made in an unlocked view: what an inlet or
// outlet under the pointer does (a hint in the clue window at once, a
// speech bubble after a short rest), the hovered box and its hovered inlet
// or outlet marked for the box's paint, and the hovered cord highlighted
// with a resize cursor over a segment between two bends. The three
// listeners keep nothing in the patcher. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "patcherview/canvas_listener.h"
#include "uikit/bubble_message_component.h"

namespace tessel::patcherview {

class BoxComponent;
class PatchlineComponent;

// The hint of the clue window over an outlet (or inlet): without a cord
// being made, and with one while a button is down or not.
std::string assistanceHint(bool outlet, bool newCord, bool buttonDown);
// How long the pointer rests before the bubble shows: shorter when it goes
// back to the box it just left within a second (outlets) or two (inlets).
int assistanceDelayMs(bool outlet, bool sameBox, juce::uint32 sinceLastEntryMs);

// The bubble of one inlet or outlet: a transparent child of the canvas
// that takes no clicks, and a desktop bubble it makes and lets go.
class AssistanceComponent : public juce::Component {
public:
    explicit AssistanceComponent(juce::Component &canvas);
    ~AssistanceComponent() override;
    // Shows the bubble for the canvas's hovered inlet or outlet; nothing
    // unless the hover is one on a box.
    void show();
    uikit::MyBubbleMessageComponent *bubble() const { return bubble_.getComponent(); }
    const juce::String &text() const { return text_; }

private:
    juce::Component &canvas_;
    juce::Component::SafePointer<uikit::MyBubbleMessageComponent> bubble_;
    juce::String text_;
};

class AssistancePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    ~AssistancePatcherComponentListener() override;
    void outletTargetEntered(PatcherComponent &canvas) override;
    void outletTargetExited(PatcherComponent &canvas) override;
    void inletTargetEntered(PatcherComponent &canvas) override;
    void inletTargetExited(PatcherComponent &canvas) override;
    void newCordStarted(PatcherComponent &canvas) override;
    void newCordsEnded(PatcherComponent &canvas) override;
    void release(PatcherComponent &canvas) override;

    AssistanceComponent *current() const { return current_.get(); }
    int pendingDelayMs() const { return isTimerRunning() ? getTimerInterval() : 0; }
    // Runs the timer's work now (the bubble shows).
    void fire() { timerCallback(); }

private:
    void entered(PatcherComponent &canvas, bool outlet);
    void deleteCurrent();
    void timerCallback() override;

    std::unique_ptr<AssistanceComponent> current_;
    bool newCord_ = false;
    juce::Component::SafePointer<PatcherComponent> target_;
    juce::Component::SafePointer<BoxComponent> lastBox_;
    juce::uint32 lastTime_ = 0;
    bool everEntered_ = false;
};

class BoxIOComponentListener : public PatcherComponentListener {
public:
    void boxHoverEntered(PatcherComponent &canvas) override;
    void boxHoverExited(PatcherComponent &canvas) override;
    void inletTargetEntered(PatcherComponent &canvas) override;
    void inletTargetExited(PatcherComponent &canvas) override;
    void outletTargetEntered(PatcherComponent &canvas) override;
    void outletTargetExited(PatcherComponent &canvas) override;

private:
    // Marks the hovered inlet or outlet (or clears the mark) in the box.
    void mark(PatcherComponent &canvas, int BoxComponent::*which, bool entered);

    juce::Component::SafePointer<BoxComponent> hovered_;
    juce::Component::SafePointer<BoxComponent> marked_; // its inlet or outlet
};

class PatchlinePatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    static constexpr int kLingerMs = 150;
    ~PatchlinePatcherComponentListener() override;
    void outletTargetEntered(PatcherComponent &) override { reset(); }
    void inletTargetEntered(PatcherComponent &) override { reset(); }
    void boxHoverEntered(PatcherComponent &) override { reset(); }
    void patchlineHoverEntered(PatcherComponent &canvas) override;
    void patchlineHoverExited(PatcherComponent &canvas) override;
    void patchlineRemoved(PatcherComponent &canvas, juce::Component *cord) override;
    void release(PatcherComponent &) override { reset(); }
    PatchlineComponent *highlighted() const { return cord_.getComponent(); }

private:
    void reset();
    void timerCallback() override { reset(); }

    juce::Component::SafePointer<PatcherComponent> canvas_;
    juce::Component::SafePointer<PatchlineComponent> cord_;
};

} // namespace tessel::patcherview
