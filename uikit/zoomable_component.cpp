// The zoom record's conversions and the placement of canvas items from
// their canvas rectangles.
#include "uikit/zoomable_component.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

#include "uikit/item_image_cache.h"

namespace tessel::uikit {

int roundCanvasPixel(double v) {
    // nearbyint rounds halves to even in the default rounding mode.
    const double r = std::nearbyint(v + 1.5e-8);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return int(r);
}

void PatcherZoom::setZoom(double factor) {
    zoom = factor;
    toWorld = juce::AffineTransform::scale(float(factor));
    toCanvas = toWorld.inverted();
}

juce::Point<int> PatcherZoom::canvasToReference(double x, double y) const {
    const double wx = double(toWorld.mat00) * x + double(toWorld.mat01) * y + double(toWorld.mat02);
    const double wy = double(toWorld.mat10) * x + double(toWorld.mat11) * y + double(toWorld.mat12);
    return {roundCanvasPixel(wx) + originX, roundCanvasPixel(wy) + originY};
}

juce::Point<double> PatcherZoom::referenceToCanvas(juce::Point<float> p) const {
    const double dx = double(p.x) - originX, dy = double(p.y) - originY;
    return {double(toCanvas.mat00) * dx + double(toCanvas.mat01) * dy + double(toCanvas.mat02),
            double(toCanvas.mat10) * dx + double(toCanvas.mat11) * dy + double(toCanvas.mat12)};
}

juce::Point<double> PatcherZoom::componentToCanvas(const juce::Component &c, juce::Point<float> p) const {
    if (reference && &c != reference) p = reference->getLocalPoint(&c, p);
    return referenceToCanvas(p);
}

juce::Point<int> PatcherZoom::canvasToComponent(const juce::Component &c, double x, double y) const {
    juce::Point<int> p = canvasToReference(x, y);
    return reference && &c != reference ? c.getLocalPoint(reference, p) : p;
}

ZoomableComponent::ZoomableComponent(PatcherZoom *zoom) : zoom_(zoom) {
    jassert(zoom != nullptr);
    getProperties().set("ZoomableComponent", true);
}

ZoomableComponent::~ZoomableComponent() {
    // The picture reads this item's flag: it goes first.
    if (hasCachedPicture()) setCachedComponentImage(nullptr);
    zoom_->animator.cancelAnimation(this, false);
}

void ZoomableComponent::updateZoomedBounds() {
    double x = 0, y = 0, w = 0, h = 0;
    getCanvasRect(x, y, w, h);
    juce::Point<int> a = zoom_->canvasToReference(x, y), b = zoom_->canvasToReference(x + w, y + h);
    if (juce::Component *parent = getParentComponent(); parent && zoom_->reference && parent != zoom_->reference) {
        a = parent->getLocalPoint(zoom_->reference, a);
        b = parent->getLocalPoint(zoom_->reference, b);
    }
    const juce::Rectangle<int> bounds(a.x, a.y, b.x - a.x, b.y - a.y);
    // Both corners are rounded on their own, so a move by a fraction can
    // change the size by a pixel: that is still a move. The exact bounds
    // come when the translation ends.
    if (translatingMoves_ && zoom_->animationTime == 0 && std::abs(bounds.getWidth() - getWidth()) <= 1 &&
        std::abs(bounds.getHeight() - getHeight()) <= 1) {
        const juce::Point<int> d = bounds.getPosition() - getPosition();
        applyingTranslation_ = true;
        setTransform(d.isOrigin() ? juce::AffineTransform()
                                  : juce::AffineTransform::translation(float(d.x), float(d.y)));
        applyingTranslation_ = false;
        return;
    }
    if (isTransformed()) {
        // The picture stays valid: only the translation goes.
        applyingTranslation_ = true;
        setTransform({});
        applyingTranslation_ = false;
    }
    // Asking whether a top-level component is showing costs the display a
    // round trip (is the window minimised?): ask only when it would animate.
    if (zoom_->animationTime != 0 && isShowing()) {
        zoom_->animator.animateComponent(this, bounds, 1.0f, zoom_->animationTime, false, 1.0, 1.0);
    } else {
        zoom_->animator.cancelAnimation(this, false);
        setBounds(bounds);
    }
}

void ZoomableComponent::setTranslatingMoves(bool on) {
    if (translatingMoves_ == on) return;
    translatingMoves_ = on;
    if (!on && isTransformed()) updateZoomedBounds();
}

void ZoomableComponent::setCachedPicture(bool on) {
    if (on == hasCachedPicture()) return;
    setCachedComponentImage(on ? new ItemImageCache(*this, applyingTranslation_) : nullptr);
}

void ZoomableComponent::updateZoomedBoundsRecursive(juce::Component &c) {
    if (auto *z = dynamic_cast<ZoomableComponent *>(&c)) z->updateZoomedBounds();
    // From the last child to the first: the frontmost is placed first.
    for (int i = c.getNumChildComponents(); --i >= 0;)
        if (juce::Component *child = c.getChildComponent(i)) updateZoomedBoundsRecursive(*child);
}

} // namespace tessel::uikit
