// The scaling tool: a frame with nine handles around the boxes that were
// selected when it was made. Its eight edge and corner handles scale the
// boxes' positions (and, unless Ctrl is held, their sizes) with the frame;
// the frame itself moves them. It lives on the canvas's editing-aid layer
// until it is toggled off or the canvas goes.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <string>
#include <vector>

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/atom.h"
#include "uikit/zoomable_component.h"

namespace tessel::uikit {
class MyBubbleMessageComponent;
}

namespace tessel::patcherview {

class PatcherComponent;

// The read-out of a scaling gesture: for the frame, how far it moved; for
// an edge or corner, the new width and height in percent of the old ones;
// after the gesture's name ("move", "scale", or "scale spacing" with Ctrl).
std::string scalingReadout(int handle, bool ctrl, const t_rect &start, const t_rect &current);

class BoxScalingComponent : public uikit::ZoomableComponent {
public:
    static constexpr int kMoveHandle = 8;
    static constexpr double kHandleMargin = 6.0;
    static constexpr float kHandleSize = 6.0f;

    explicit BoxScalingComponent(PatcherComponent &canvas);
    ~BoxScalingComponent() override;

    // The handle under a point of this component (kinds 0-8), or -1.
    int handleAt(juce::Point<float> local) const;

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    bool hitTest(int x, int y) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void resized() override;

private:
    t_rect span() const;
    void scaleBoxes(double left, double top, double right, double bottom, bool scaleSizes);
    void scaleCordCorners(double left, double top, double right, double bottom);
    void showReadout(bool ctrl);

    // A connected cord and its corner points when the gesture started, read
    // at its first step; `readable` is false when they could not be read.
    struct CordCorners {
        t_object *cord = nullptr;
        bool readable = false;
        std::vector<t_atom> points;
    };

    PatcherComponent &canvas_;
    std::vector<t_atom> boxes_;
    std::vector<t_atom> cords_; // the cords connected to the boxes
    std::vector<CordCorners> corners_;
    t_rect current_{0, 0, 0, 0}, start_{0, 0, 0, 0};
    juce::Component::SafePointer<uikit::MyBubbleMessageComponent> bubble_;
    int active_ = -1;
    bool gesture_ = false;
    std::array<juce::Rectangle<float>, 9> handles_;
};

} // namespace tessel::patcherview
