/*
 * Draws one small square on the edge of a box and turns mouse events on it into sizing gestures on
 * the canvas. The square derives its position from the box's current rectangle, and is laid out
 * again when the box moves or resizes. Presses, drags and releases go to the box's canvas, which
 * holds the gesture's state.
 */
#include "patcherview/box_sizing_component.h"

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "tessel/box/jbox.h"

namespace tessel::patcherview {

namespace {

juce::MouseCursor::StandardCursorType sizingCursorOf(int kind) {
    switch (kind) {
    case 0:
    case 4: return juce::MouseCursor::BottomRightCornerResizeCursor;
    case 2:
    case 6: return juce::MouseCursor::BottomLeftCornerResizeCursor;
    case 1:
    case 5: return juce::MouseCursor::UpDownResizeCursor;
    default: return juce::MouseCursor::LeftRightResizeCursor;
    }
}

} // namespace

// `place` decides where the square sits, `kind` its cursor and the index sent with a press.
BoxSizingComponent::BoxSizingComponent(BoxComponent &box, int kind, int place)
    : ZoomableComponent(box.getZoom()), box_(&box), kind_(kind), place_(place) {
    setMouseCursor(sizingCursorOf(kind));
    box.addComponentListener(this);
}

BoxSizingComponent::~BoxSizingComponent() {
    // The safe pointer is null if the box was deleted first.
    if (box_) box_->removeComponentListener(this);
}

void BoxSizingComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    const double zoom = getZoom()->zoom;
    // Below zoom 0.25 the side grows to stay 2 pixels on screen: at 0.2 it is 10 units.
    const double s = 8 * zoom < 2 ? 2 / zoom : 8;
    width = height = s;
    x = y = 0;
    if (!box_) return;
    const t_rect r = box_->currentRect();
    t_jboxdrawparams dp{};
    jbox_getdrawparams(box_->box(), &dp);
    // Centres the square on the middle of the border: with x 100, thickness 2 and side 8, the left
    // is 97.
    const double k = dp.d_borderthickness / 2;
    const int kind = place_;
    if (kind == 0 || kind == 6 || kind == 7) x = r.x + k - s / 2;
    else if (kind == 1 || kind == 5) x = r.x + r.width / 2 - s / 2;
    else x = r.x + r.width - k - s / 2;
    if (kind == 0 || kind == 1 || kind == 2) y = r.y + k - s / 2;
    else if (kind == 3 || kind == 7) y = r.y + r.height / 2 - s / 2;
    else y = r.y + r.height - k - s / 2;
}

void BoxSizingComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    const float side = float(getWidth()) - 1.0f;
    if (side <= 0) return;
    const juce::Rectangle<float> square(0.5f, 0.5f, side, side);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRect(square);
    const bool presentation = box_ && box_->canvas().isPresentation();
    g.setColour(juce::Colours::black.withAlpha(presentation ? 1.0f : 0.5f));
    g.drawRect(square, 1.0f);
}

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e) {
    // The sizing hint makes the canvas skip its hit test and keep `kind_` for the drag.
    if (box_) box_->canvas().boxMouseDown(e, *box_, kHitSizing, kind_, false);
}
void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e) {
    if (box_) box_->canvas().boxMouseDrag(e, *box_);
}
void BoxSizingComponent::mouseUp(const juce::MouseEvent &e) {
    if (box_) box_->canvas().boxMouseUp(e, *box_);
}

} // namespace tessel::patcherview
