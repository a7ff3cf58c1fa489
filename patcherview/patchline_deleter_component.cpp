// The cord deleter: a press arms it, a release on it removes the cord
// through the editing controller, and leaving it (pressed or not) lets it
// go without touching the cord.
#include "patcherview/patchline_deleter_component.h"

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "tessel/kernel/atom.h"

namespace tessel::patcherview {

namespace {

constexpr float kAlpha = 0.85f, kPressedDarker = 0.25f;
constexpr float kCrossFrom = 4.0f, kCrossTo = 9.0f;

} // namespace

PatchlineDeleterComponent::PatchlineDeleterComponent(PatcherComponent &canvas, PatchlineComponent &cord, double x,
                                                     double y)
    : ZoomableComponent(&canvas.zoom()), canvas_(canvas), cord_(&cord), x_(x), y_(y) {
    juce::DropShadow shadow;
    shadow.radius = 2;
    shadow.colour = juce::Colours::black.withAlpha(0.6f);
    shadow_.setShadowProperties(shadow);
    setComponentEffect(&shadow_);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

PatchlineDeleterComponent::~PatchlineDeleterComponent() { setComponentEffect(nullptr); }

void PatchlineDeleterComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    x = x_ - kSize / 2;
    y = y_ - kSize / 2;
    width = height = kSize;
}

void PatchlineDeleterComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    juce::Path circle;
    circle.addEllipse(0, 0, float(kDiameter), float(kDiameter));
    const juce::Colour red = juce::Colours::red.withAlpha(kAlpha);
    g.setColour(pressed_ ? red.darker(kPressedDarker) : red);
    g.fillPath(circle, t);
    juce::Path cross;
    cross.startNewSubPath(kCrossFrom, kCrossFrom);
    cross.lineTo(kCrossTo, kCrossTo);
    cross.startNewSubPath(kCrossFrom, kCrossTo);
    cross.lineTo(kCrossTo, kCrossFrom);
    g.setColour(juce::Colours::white);
    g.strokePath(cross, juce::PathStrokeType(1.0f), t);
}

// The canvas deletes the button here; nothing of it is touched after.
void PatchlineDeleterComponent::mouseExit(const juce::MouseEvent &) { canvas_.removePatchlineDeleter(); }

void PatchlineDeleterComponent::mouseDown(const juce::MouseEvent &) {
    pressed_ = true;
    repaint();
}

void PatchlineDeleterComponent::mouseUp(const juce::MouseEvent &e) {
    // A release away from the button is a change of mind.
    if (!pressed_ || !contains(e.getPosition())) {
        pressed_ = false;
        repaint();
        return;
    }
    t_object *cord = cord_ ? cord_->cord() : nullptr;
    PatcherComponent &canvas = canvas_;
    canvas.removePatchlineDeleter();
    if (!cord || !object::isLiveObject(cord)) return;
    t_object *ctl = canvas.controller();
    t_atom a;
    atom_setobj(&a, cord);
    jpatchercontroller_removelines(ctl, 1, &a);
}

} // namespace tessel::patcherview
