// The badge's place is the middle of the cord's first and last points; its
// look comes from the cord's disabled flag and its watchpoint, and its
// strength from whether the debugger traces: while it does not, a locked
// view shows only the badges of disabled cords, faintly.
//
// It lies on the patching overlay layer and shows "x" in the break colour, or
// the watchpoint's number; the cord tells its views "disabled" when the flag
// changes.
#include "patcherview/patchline_badge_component.h"

#include "object/liveness.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/accessors.h"

namespace tessel::patcherview {

namespace {

constexpr float kTracingOpacity = 1.0f, kQuietOpacity = 0.4f;

bool watchpointTracing() { return trace_canpause() || trace_isheld(); }

} // namespace

const juce::Colour PatchlineBadgeComponent::monitorColour(234, 161, 88);
const juce::Colour PatchlineBadgeComponent::breakColour(221, 70, 82);
const juce::Colour PatchlineBadgeComponent::plainColour(204, 219, 204);

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent &cord)
    : ZoomableComponent(cord.getZoom()), cord_(cord) {
    setInterceptsMouseClicks(false, false);
    juce::DropShadow shadow;
    shadow.radius = 2;
    shadow.colour = juce::Colours::black.withAlpha(0.6f);
    shadow_.setShadowProperties(shadow);
    setComponentEffect(&shadow_);
    cord_.addChangeListener(this);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent() {
    cord_.removeChangeListener(this);
    setComponentEffect(nullptr);
}

void PatchlineBadgeComponent::changeListenerCallback(juce::ChangeBroadcaster *) {
    updateZoomedBounds();
    repaint();
}

PatchlineBadgeComponent::Look PatchlineBadgeComponent::look() const {
    Look l;
    t_object *cord = cord_.cord();
    if (!object::isLiveObject(cord)) return l;
    const bool locked = cord_.canvas().isLocked(), tracing = watchpointTracing();
    l.disabled = object_attr_getlong(cord, gensym("disabled")) != 0;
    l.drawn = (!jpatchline_get_hidden(cord) || !locked) && (tracing || !locked || l.disabled);
    l.opacity = tracing ? kTracingOpacity : kQuietOpacity;
    if (l.disabled) {
        l.text.push_back('x');
    } else if (t_object *watchpoint = jpatchline_get_wiretap(cord)) {
        const t_atom_long id = object_attr_getlong(watchpoint, gensym("id"));
        if (id != -1) l.text = std::to_string(id);
        l.flags = int(object_attr_getlong(watchpoint, gensym("flags")));
    }
    return l;
}

void PatchlineBadgeComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    t_atom_long n = 0;
    t_atom *points = nullptr;
    double cx = 0, cy = 0;
    if (object::isLiveObject(cord_.cord()) &&
        object_attr_getvalueof(cord_.cord(), gensym("allpoints"), &n, &points) == KERNEL_ERR_NONE && n >= 4) {
        cx = (atom_getfloat(points) + atom_getfloat(points + n - 2)) / 2;
        cy = (atom_getfloat(points + 1) + atom_getfloat(points + n - 1)) / 2;
    }
    sysmem_freeptr(points);
    // Two more than the circle: room for the shadow.
    x = cx - kSize / 2;
    y = cy - kSize / 2;
    width = height = kSize + 2;
}

void PatchlineBadgeComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    const Look l = look();
    if (!l.drawn) return;
    auto circle = [&](float at, float size, juce::Colour colour) {
        juce::Path p;
        p.addEllipse(at, at, size, size);
        g.setColour(colour.withMultipliedAlpha(l.opacity));
        g.fillPath(p, t);
    };
    const float size = float(kSize);
    if (!l.disabled && l.flags == (kMonitorFlag | kBreakFlag)) {
        circle(0, size, monitorColour);
        circle(3.2f, 9.6f, breakColour);
    } else {
        const juce::Colour c = l.disabled || (l.flags & kBreakFlag) ? breakColour
                               : (l.flags & kMonitorFlag)          ? monitorColour
                                                                   : plainColour;
        circle(0, size, c);
    }
    if (l.text.empty()) return;
    const float zoom = float(cord_.canvas().zoom().zoom);
    g.setFont(juce::Font("Arial", (l.text.size() < 2 ? 14.0f : 12.0f) * zoom, juce::Font::bold));
    const juce::Colour ink = l.flags != 0 || l.disabled ? juce::Colours::white : juce::Colour(85, 85, 85);
    g.setColour(ink.withMultipliedAlpha(l.opacity));
    g.drawText(juce::String(l.text), juce::Rectangle<float>(0, 0, size, size).transformedBy(t),
               juce::Justification::centred, false);
}

} // namespace tessel::patcherview
