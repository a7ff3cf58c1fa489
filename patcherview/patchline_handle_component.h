// The round handle at one end of a selected patch cord: pressing and
// dragging it carries that end (and the same end of every selected cord
// that shares its box) to another inlet or outlet. The handle only places
// and draws itself; the canvas does the dragging, so every mouse call is
// passed on to it. It follows its cord component as the cord moves.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class PatcherComponent;
class PatchlineComponent;

// A straight piece of a cord, for placing points along it.
struct CordSegment {
    juce::Point<double> start, end;
    // The point at the distance from the start toward the end.
    juce::Point<double> pointAt(double distance) const;
};

class PatchlineHandleComponent : public uikit::ZoomableComponent, private juce::ComponentListener {
public:
    enum End { kOutletEnd = 0, kInletEnd = 1 };
    static constexpr double kDiameter = 6.0;
    // How far the handle sits from its end of a cord long enough for it.
    static constexpr double kEndInset = 3.6;
    static constexpr float kPathTolerance = 0.6f;

    PatchlineHandleComponent(PatcherComponent &canvas, PatchlineComponent *cord, End end);
    ~PatchlineHandleComponent() override;

    PatchlineComponent *cordComponent() const { return cord_; }
    End end() const { return end_; }
    // Stops following the cord component (before it goes away).
    void forgetCord();
    // The handle's centre in canvas units, from the last placement.
    juce::Point<double> centre() const { return centre_; }

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    bool hitTest(int x, int y) override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override;
    void componentBeingDeleted(juce::Component &) override { forgetCord(); }
    void showCursor(const juce::MouseEvent &e);

    PatcherComponent &canvas_;
    PatchlineComponent *cord_;
    End end_;
    juce::Point<double> centre_;
    CordSegment segment_;
    juce::Colour fill_, outline_;
    bool hidden_ = true;
};

} // namespace tessel::patcherview
