// Canvas items placed in canvas coordinates. One zoom record per canvas
// holds the canvas-to-world transform and its inverse, the integer world
// origin and the animator; every item keeps a pointer to it, derives its
// toolkit bounds from its canvas rectangle through it and paints through
// the same transform. The record belongs to the canvas and outlives every
// item that points to it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

// The one rounding of canvas items: nearest integer, halves to the even
// neighbour, after a nudge of 1.5e-8 so that values a hair under a half
// step round up as the toolkit's own rounding does.
int roundCanvasPixel(double v);

struct PatcherZoom {
    // The world origin: canvas point (0, 0) lies at this world pixel.
    static constexpr int kWorldOrigin = 32768;

    juce::Component *canvas = nullptr;    // the owning canvas
    juce::Component *reference = nullptr; // the world component the transforms map into
    double zoom = 1.0;
    juce::AffineTransform toWorld;  // canvas units to world pixels, before the origin
    juce::AffineTransform toCanvas; // the inverse
    int originX = kWorldOrigin, originY = kWorldOrigin;
    juce::ComponentAnimator animator;
    int animationTime = 0; // ms; 0 moves items at once

    // Sets the zoom factor and both transforms.
    void setZoom(double factor);
    // A canvas point in the reference component's pixels.
    juce::Point<int> canvasToReference(double x, double y) const;
    // A reference-component point in canvas units.
    juce::Point<double> referenceToCanvas(juce::Point<float> p) const;
    // A point of any component in canvas units (through the reference).
    juce::Point<double> componentToCanvas(const juce::Component &c, juce::Point<float> p) const;
    // A canvas point in the pixels of any component.
    juce::Point<int> canvasToComponent(const juce::Component &c, double x, double y) const;
};

class ZoomableComponent : public juce::Component {
public:
    explicit ZoomableComponent(PatcherZoom *zoom);
    ~ZoomableComponent() override;

    PatcherZoom *getZoom() const { return zoom_; }

    void paint(juce::Graphics &g) override { paintZoomed(g, zoom_->toWorld); }
    void paintOverChildren(juce::Graphics &g) override { paintOverChildrenZoomed(g, zoom_->toWorld); }

    virtual void paintZoomed(juce::Graphics &, const juce::AffineTransform &) {}
    virtual void paintOverChildrenZoomed(juce::Graphics &, const juce::AffineTransform &) {}
    // The item's rectangle in canvas units.
    virtual void getCanvasRect(double &x, double &y, double &width, double &height) = 0;

    // Places the item from its canvas rectangle. Both corners are rounded
    // on their own, so the edges of neighbouring items meet exactly.
    void updateZoomedBounds();
    // The same for the item and every zoomable item inside it.
    static void updateZoomedBoundsRecursive(juce::Component &c);
    // While on, a new place of the same size is shown by translating the
    // item rather than moving it. The toolkit asks the display whether the
    // window is minimised on every move of a showing component, a round
    // trip that a drag of many boxes would make hundreds of times per step;
    // a translation asks nothing. Turning it off puts the item at its place.
    void setTranslatingMoves(bool on);
    bool translatingMoves() const { return translatingMoves_; }
    // The item painted into a picture of its own and drawn from there until
    // it asks to be repainted; translating it keeps the picture.
    void setCachedPicture(bool on);
    bool hasCachedPicture() const { return getCachedComponentImage() != nullptr; }

private:
    PatcherZoom *zoom_;
    bool translatingMoves_ = false;
    bool applyingTranslation_ = false; // while only the translation changes
};

} // namespace tessel::uikit
