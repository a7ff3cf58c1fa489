// Components the canvas lays over its content for a while: a screen that
// greys the canvas and swallows the mouse, a pulsing marker where a palette
// drop would land, the round button beside a hovered box that opens its
// modify menu, and the badge a dragged-over box shows. The canvas decides
// when each comes and goes and owns it meanwhile.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/graphics/types.h"
#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class BoxComponent;
class PatcherComponent;

// Covers the whole of a component, follows its size and takes every click.
class PatcherComponentDisableScreen : public juce::Component, private juce::ComponentListener {
public:
    explicit PatcherComponentDisableScreen(juce::Component &covered);
    ~PatcherComponentDisableScreen() override;
    void paint(juce::Graphics &g) override;

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    juce::Component &covered_;
};

// A red marker at a canvas point, pulsing between opacities 0.2 and 0.8.
class PaletteTargetComponent : public uikit::ZoomableComponent, private juce::Timer {
public:
    static constexpr int kSize = 20;
    static constexpr int kStepMs = 200;
    PaletteTargetComponent(PatcherComponent &canvas, int x, int y);
    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    double opacity() const { return opacity_; }
    // One step of the pulse (the timer's).
    void step();

private:
    void timerCallback() override { step(); }
    int x_, y_;
    double opacity_ = 0.2, step_ = 0.1;
};

// The round button left of a hovered box: pressed, it opens the box's
// modify menu (a box whose text is being typed gets the object list
// instead, which the canvas shows).
class InspectorButtonComponent : public uikit::ZoomableComponent, private juce::ComponentListener {
public:
    static constexpr double kPixels = 16;
    explicit InspectorButtonComponent(BoxComponent &box);
    ~InspectorButtonComponent() override;
    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    bool pressed() const { return pressed_; }
    BoxComponent *box() const { return box_.getComponent(); }
    // Whether the press was on a box whose text is being typed.
    bool objectList() const { return objectList_; }

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    bool editedObjectBox() const;
    juce::Component::SafePointer<BoxComponent> box_;
    juce::DropShadowEffect shadow_;
    bool pressed_ = false, objectList_ = false;
};

// The picture a box's object chooses for a drag over it, at the box's
// top-right corner.
class DragoverFeedbackBadgeComponent : public uikit::ZoomableComponent {
public:
    static constexpr double kSize = 16;
    DragoverFeedbackBadgeComponent(BoxComponent &box, t_object *object);
    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    juce::Component::SafePointer<BoxComponent> box_;
    t_object *object_;
    t_jsvg *picture_ = nullptr; // the shared cached document: never freed here
    bool asked_ = false;
    juce::DropShadowEffect shadow_;
};

// The round button of a box: a filled circle with a triangle, darker while
// the mouse is over it or it is pressed.
void circleButtonPaint(t_jgraphics *g, bool mouseOver, bool down);

} // namespace tessel::patcherview
