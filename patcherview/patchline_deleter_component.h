// The red button with a cross that a locked view with "lockededit" on
// shows over the cord under the pointer: releasing on it removes the cord
// (one editing step); leaving it first keeps the cord. The canvas owns the
// button and lets it go when the pointer leaves it or the cord goes away.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class PatcherComponent;
class PatchlineComponent;

class PatchlineDeleterComponent : public uikit::ZoomableComponent {
public:
    static constexpr double kDiameter = 13.0;
    // The button's square, centred on the point it was made at; a little
    // more than the circle, for the shadow.
    static constexpr double kSize = 16.0;

    PatchlineDeleterComponent(PatcherComponent &canvas, PatchlineComponent &cord, double x, double y);
    ~PatchlineDeleterComponent() override;

    PatchlineComponent *cordComponent() const { return cord_.getComponent(); }
    bool pressed() const { return pressed_; }

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    PatcherComponent &canvas_;
    juce::Component::SafePointer<PatchlineComponent> cord_;
    double x_, y_;
    bool pressed_ = false;
    juce::DropShadowEffect shadow_;
};

} // namespace tessel::patcherview
