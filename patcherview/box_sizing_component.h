// The grow handle of a selected box in an unlocked view: a small square at
// one of eight places around the box (kinds clockwise from the top-left
// corner, 0 to 7) that starts sizing the selection when pressed. It follows
// its box component and lives in the canvas's editing-aid layer.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class BoxComponent;

class BoxSizingComponent : public uikit::ZoomableComponent, private juce::ComponentListener {
public:
    BoxSizingComponent(BoxComponent &box, int kind, int place);
    ~BoxSizingComponent() override;

    int kind() const { return kind_; }
    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateZoomedBounds(); }

    juce::Component::SafePointer<BoxComponent> box_;
    int kind_, place_;
};

} // namespace tessel::patcherview
