// The component of one patch cord in one view. It does not draw the cord
// itself: it wraps the paint in a drawing context and asks the cord to
// paint, takes its bounds from the cord, and answers the canvas's hit tests
// by asking the cord. It takes no clicks: the canvas finds cords itself.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "patcherview/selectable_component.h"

namespace tessel::patcherview {

class PatcherComponent;
class PatchlineBadgeComponent;
class PatchlineMessageAnimation;
class WatchpointDisplayComponent;

class PatchlineComponent : public SelectableComponent, public juce::ChangeBroadcaster {
public:
    PatchlineComponent(PatcherComponent &canvas, t_object *cord);
    ~PatchlineComponent() override;

    t_object *cord() const { return cord_; }
    PatcherComponent &canvas() const { return canvas_; }
    t_object *getObject() override { return cord_; }
    t_symbol *getKindSymbol() override;
    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;

    // The square of the hit tolerance (the zoom times 3.5, at least 1 pixel)
    // around a point of the component.
    bool hitTestPoint(int x, int y, int &segment);
    // A rectangle of world pixels: true when it holds the whole component,
    // or the cord says one of its segments crosses it.
    bool hitTestRect(juce::Rectangle<int> world, int &segment);
    void getLongestSegment(double &x1, double &y1, double &x2, double &y2);
    void showShadow();
    void hideShadow();
    static int hitTolerance(double zoom);
    // Makes, re-places and repaints the badge while the cord is disabled or
    // has a watchpoint and the cord is shown; deletes it otherwise.
    void updateBadge();
    PatchlineBadgeComponent *badge() const { return badge_.get(); }
    // While the cord pulses a dot travels along it, from the outlet to the
    // middle and again; when the pulse ends it runs once to the inlet.
    void updateMessageAnimation();
    PatchlineMessageAnimation *messageAnimation() const { return messageAnimation_.get(); }
    // The animation's one-shot run has ended: it is deleted.
    void messageAnimationEnded();
    // The cord's watchpoint saw a message: the badge learns when (counted
    // from the first watchpoint message of any cord) and the bubble beside
    // the cord shows the message. Only a cord with a badge shows it.
    void showWatchpointValue();
    WatchpointDisplayComponent *watchpointDisplay() const;

    bool hilite = false;

private:
    PatcherComponent &canvas_;
    t_object *cord_;
    std::unique_ptr<juce::DropShadowEffect> shadow_;
    std::unique_ptr<PatchlineBadgeComponent> badge_;
    std::unique_ptr<PatchlineMessageAnimation> messageAnimation_;
    juce::Component::SafePointer<WatchpointDisplayComponent> watchpointDisplay_; // owns itself
};

} // namespace tessel::patcherview
