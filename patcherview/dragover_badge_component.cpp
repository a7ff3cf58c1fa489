/*
 * Draws a small round badge in the top-right corner of a box, with a picture chosen by the object
 * it is given. Its place is worked out from the box's current rectangle, while the picture is
 * asked for at the first paint and kept for later ones.
 */
#include "patcherview/dragover_badge_component.h"

#include "graphics/svg.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

DragoverFeedbackBadgeComponent::DragoverFeedbackBadgeComponent(BoxComponent &box, t_object *object)
    : ZoomableComponent(box.getZoom()), box_(box), object_(object) {
    setInterceptsMouseClicks(false, false);
    setName(nameFor(box.box()));
    shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 1, {}));
    setComponentEffect(&shadow_);
}

juce::String DragoverFeedbackBadgeComponent::nameFor(t_object *box) {
    return juce::String::toHexString(juce::pointer_sized_int(box)).toLowerCase() + "_dofbadge";
}

void DragoverFeedbackBadgeComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    double bx = 0, by = 0, bw = 0, bh = 0;
    box_.getCanvasRect(bx, by, bw, bh);
    // Lies inside the box's right edge: x 100 and width 60 put it from 144 to 160.
    x = bx + bw - kSize;
    y = by;
    width = height = kSize;
}

void DragoverFeedbackBadgeComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    if (!object_ || !object::isLiveObject(object_)) return;
    if (!asked_) {
        // Set before asking, so an object that names no picture is not asked again at every paint.
        asked_ = true;
        t_symbol *file = nullptr;
        object_method(object_, gensym("drawdragoverfeedback"), &file);
        if (file && *file->s_name) jsvg_load_cached(file, &picture_);
    }
    if (!picture_ || !picture_->drawable) return;
    const juce::Rectangle<float> square(0, 0, float(kSize), float(kSize));
    g.addTransform(t);
    g.setColour(juce::Colours::white);
    // Half the 3-wide stroke falls outside the ellipse, so the inset of 1.5 makes the ring just
    // reach the square's edge.
    g.drawEllipse(square.reduced(1.5f), 3.0f);
    picture_->drawable->drawWithin(g, {0.5f, 0.5f, 15.0f, 15.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);
}

} // namespace tessel::patcherview
