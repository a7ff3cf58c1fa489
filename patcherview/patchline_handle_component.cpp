// Placing a cord handle: a short piece of the cord's drawn path a little
// inside its end carries the handle's centre, so the handle never covers
// the inlet or outlet it leaves. Short cords get a vertical piece instead.
#include "patcherview/patchline_handle_component.h"

#include <algorithm>
#include <cmath>

#include "graphics/path.h"
#include "object/liveness.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

namespace {

constexpr double kPieceLength = 6.0;   // the placement piece
// Below this length getCanvasRect derives the inset from what the cord has left beyond kShortBase,
// which equals two placement pieces, so from 12 units up to this limit the pieces of the two ends
// meet without overlapping.
constexpr double kShortLimit = 17.4;   // shorter cords place the handle by their length
constexpr double kShortBase = 12.0;
constexpr double kDeepestInset = -3.0;
constexpr double kHalfSize = 6.0;      // half the handle's rectangle
constexpr float kFillAlpha = 0.3f;

// The tolerance is the one getCanvasRect measures the length with, so distances and points come
// from the same flattening of the curve.
juce::Point<double> pathPoint(const juce::Path &p, double distance) {
    return p.getPointAlongPath(float(distance), {}, PatchlineHandleComponent::kPathTolerance).toDouble();
}

} // namespace

// A segment without length answers its start, which avoids dividing by zero. The distance is not
// clamped: one greater than the length lands beyond the end.
juce::Point<double> CordSegment::pointAt(double distance) const {
    const double length = start.getDistanceFrom(end);
    if (length <= 0) return start;
    return start + (end - start) * (distance / length);
}

// A null cord is accepted. The handle stays hidden until getCanvasRect has placed it once.
PatchlineHandleComponent::PatchlineHandleComponent(PatcherComponent &canvas, PatchlineComponent *cord, End end)
    : ZoomableComponent(&canvas.zoom()), canvas_(canvas), cord_(cord), end_(end) {
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    if (cord_) cord_->addComponentListener(this);
}

PatchlineHandleComponent::~PatchlineHandleComponent() { forgetCord(); }

// Runs both when the cord component is being deleted and from the destructor; the second call
// finds a null pointer and does not touch the cord again. Setting hidden_ stops painting and hit
// testing.
void PatchlineHandleComponent::forgetCord() {
    if (cord_) cord_->removeComponentListener(this);
    cord_ = nullptr;
    hidden_ = true;
}

void PatchlineHandleComponent::componentMovedOrResized(juce::Component &, bool, bool) {
    updateZoomedBounds();
    repaint();
}

// Besides answering the rectangle, this sets the centre, segment and colours that hitTest and
// paintZoomed read, so those depend on its last successful run. With no live cord or no path the
// rectangle is empty.
void PatchlineHandleComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    x = y = width = height = 0;
    t_object *cord = cord_ ? cord_->cord() : nullptr;
    if (!cord || !object::isLiveObject(cord)) return;
    t_atom_long values = 0;
    t_atom *points = nullptr;
    // Just the number of values matters here, two per point, so the array is released before the
    // count is used.
    object_attr_getvalueof(cord, gensym("allpoints"), &values, &points);
    sysmem_freeptr(points);
    const t_atom_long n = values / 2;
    if (n < 2 || t_atom_long(end_) >= n) return;
    auto *drawn = static_cast<t_jpath *>(object_method(cord, gensym("getpath")));
    if (!drawn) return;
    const juce::Path &path = drawn->path;
    const double length = path.getLength({}, kPathTolerance);
    hidden_ = false;
    // A cord of 100 gets the inset 3.6. One of 14 gets (14 - 12) / 2 = 1, so its pieces run 1 to 7
    // and 7 to 13. One of 8 gets -2, and from 6 down the inset stays at -3.
    const double d = length >= kShortLimit ? kEndInset : std::max((length - kShortBase) / 2, kDeepestInset);
    if (end_ == kInletEnd) {
        fill_ = juce::Colour(255, 0, 0).withAlpha(kFillAlpha);
        outline_ = juce::Colour(139, 0, 0);
    } else {
        fill_ = juce::Colour(144, 238, 144).withAlpha(kFillAlpha);
        outline_ = juce::Colour(0, 100, 0);
    }
    if (d >= 0) {
        // For a length of 100 the outlet piece runs from 3.6 to 9.6 and the inlet piece from 90.4
        // to 96.4, which puts the centres about 6.6 from either end.
        const double c = end_ == kInletEnd ? length - d - kPieceLength : d;
        segment_ = {pathPoint(path, c), pathPoint(path, c + kPieceLength)};
    } else if (end_ == kInletEnd) {
        // A negative inset cannot be measured along the path, so the piece is laid vertically
        // through the end point. With -2 the inlet's centre is 1 above its end and the outlet's 1
        // below; with -3 both sit on the end itself.
        const juce::Point<double> p = pathPoint(path, length);
        segment_ = {{p.x, p.y - d - kPieceLength}, {p.x, p.y - d}};
    } else {
        const juce::Point<double> p = pathPoint(path, 0);
        segment_ = {{p.x, p.y + d}, {p.x, p.y + d + kPieceLength}};
    }
    centre_ = segment_.pointAt(kDiameter / 2);
    x = centre_.x - kHalfSize;
    y = centre_.y - kHalfSize;
    width = height = 2 * kHalfSize;
}

// The component is a 12 unit square around a 6 unit circle, so the corners must be refused.
// Comparing in canvas units makes the target grow and shrink with the zoom.
bool PatchlineHandleComponent::hitTest(int x, int y) {
    if (hidden_) return false;
    const juce::Point<double> at = canvas_.zoom().componentToCanvas(*this, {float(x), float(y)});
    return at.getDistanceFrom(centre_) <= kDiameter / 2;
}

// The handle disappears while it is pressed; the repaints in mouseDown and mouseUp make that
// change visible.
void PatchlineHandleComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    if (hidden_ || isMouseButtonDown()) return;
    juce::Path circle;
    const float inset = float(kHalfSize - kDiameter / 2);
    circle.addEllipse(inset, inset, float(kDiameter), float(kDiameter));
    g.setColour(isMouseOver() ? fill_.withAlpha(1.0f) : fill_);
    g.fillPath(circle, t);
    g.setColour(outline_);
    g.strokePath(circle, juce::PathStrokeType(1.0f), t);
}

void PatchlineHandleComponent::showCursor(const juce::MouseEvent &e) {
    setMouseCursor(e.mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
}

void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e) {
    showCursor(e);
    canvas_.mouseMove(e.getEventRelativeTo(&canvas_));
}

void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &e) {
    showCursor(e);
    canvas_.setActivePatchlineHandle(this);
    repaint();
}

// The canvas may delete this handle here: nothing of it is touched after.
void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &) { canvas_.setActivePatchlineHandle(nullptr); }

void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e) {
    repaint();
    canvas_.mouseDown(e.getEventRelativeTo(&canvas_));
}

void PatchlineHandleComponent::mouseDrag(const juce::MouseEvent &e) { canvas_.mouseDrag(e.getEventRelativeTo(&canvas_)); }

void PatchlineHandleComponent::mouseUp(const juce::MouseEvent &e) {
    // The canvas may delete this handle while it handles the release, so the pointer is checked
    // before the repaint.
    juce::Component::SafePointer<PatchlineHandleComponent> self(this);
    canvas_.mouseUp(e.getEventRelativeTo(&canvas_));
    if (self) repaint();
}

} // namespace tessel::patcherview
