// The patch cord component: placement from the cord's bounds, the paint
// through the cord, and the hit tests the canvas asks it.
#include "patcherview/patchline_component.h"

#include <cmath>

#include "graphics/toolkit.h"
#include "object/liveness.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_badge_component.h"
#include "patcherview/patchline_message_animation.h"
#include "patcherview/watchpoint_display_component.h"
#include "patcher/cords/patchline_record.h"
#include "tessel/kernel/systimer.h"
#include "tessel/patcher/accessors.h"
#include "tessel/graphics/context.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/post.h"

namespace tessel::patcherview {

PatchlineComponent::PatchlineComponent(PatcherComponent &canvas, t_object *cord)
    : SelectableComponent(&canvas.zoom()), canvas_(canvas), cord_(cord) {
    getProperties().set("PatchlineComponent", true);
    // Clicks fall through to what lies below, since a cord's bounds cover far more than its line.
    // Hits are found through hitTestPoint and hitTestRect instead.
    setInterceptsMouseClicks(false, false);
}

PatchlineComponent::~PatchlineComponent() {
    // The animation goes with its cord component: it listens to it.
    messageAnimation_.reset();
    // The bubble owns itself and may be gone already, in which case the pointer is null. Zero fade
    // times keep it from lingering after its cord.
    if (WatchpointDisplayComponent *bubble = watchpointDisplay_.getComponent()) {
        bubble->setFadeTimes(0, 0);
        bubble->disappear();
    }
    // The badge holds a reference to this component and stops listening to it in its destructor,
    // so it must go while the cord component is still whole.
    badge_.reset();
    // The component keeps only a pointer to its effect, so the effect is detached before the
    // shadow is destroyed.
    setComponentEffect(nullptr);
    shadow_.reset();
    if (juce::Component *parent = getParentComponent()) parent->repaint(getBounds());
}

// The badge exists only while the cord is live, visible, and disabled or watched; otherwise it is
// deleted, and its last message time with it.
void PatchlineComponent::updateBadge() {
    const bool wanted = object::isLiveObject(cord_) && isVisible() &&
                        (object_attr_getlong(cord_, gensym("disabled")) != 0 || jpatchline_get_wiretap(cord_));
    if (!wanted) {
        badge_.reset();
        return;
    }
    if (!badge_) {
        badge_ = std::make_unique<PatchlineBadgeComponent>(*this);
        canvas_.layer(PatcherComponent::kPatchingOverlayLayer).addAndMakeVisible(badge_.get());
    }
    badge_->updateZoomedBounds();
    badge_->repaint();
}

namespace {

// The watchpoint clock: taken at the first watchpoint message that reaches
// any cord; main thread only.
double watchpointClockStart = -1;

// A freed cord counts as not pulsing; its record is read only after the liveness test.
bool pulsing(t_object *cord) {
    const t_cord *c = object::isLiveObject(cord) ? patcher::asCord(cord) : nullptr;
    return c && c->pulsate;
}

} // namespace

void PatchlineComponent::updateMessageAnimation() {
    if (!pulsing(cord_)) {
        // Only a looping animation is told to finish; one that is not looping runs on. The object
        // itself is dropped in messageAnimationEnded.
        if (messageAnimation_ && messageAnimation_->looping()) messageAnimation_->finish();
        return;
    }
    if (!messageAnimation_) {
        messageAnimation_ = std::make_unique<PatchlineMessageAnimation>(*this);
        canvas_.layer(PatcherComponent::kPatchingOverlayLayer).addAndMakeVisible(messageAnimation_.get());
    }
    // Raised above the other overlay components without taking the keyboard focus.
    messageAnimation_->toFront(false);
    messageAnimation_->startLooping();
}

// This destroys the animation, so code of the animation that calls it must not touch its own
// members afterwards.
void PatchlineComponent::messageAnimationEnded() { messageAnimation_.reset(); }

WatchpointDisplayComponent *PatchlineComponent::watchpointDisplay() const { return watchpointDisplay_.getComponent(); }

// Times count from the first message on any cord: with the start at 5000, a message at 5250 is
// stored as 250. Without a badge nothing is recorded or shown.
void PatchlineComponent::showWatchpointValue() {
    if (!badge_) return;
    const double now = systimer_gettime();
    if (watchpointClockStart < 0) watchpointClockStart = now;
    badge_->setLastMessageTime(now - watchpointClockStart);
    badge_->repaint();
    // A bubble that has deleted itself leaves the pointer null, so the next message makes a new
    // one.
    if (!watchpointDisplay_) watchpointDisplay_ = new WatchpointDisplayComponent(*this); // owns itself
    watchpointDisplay_->showLastMessage();
}

t_symbol *PatchlineComponent::getKindSymbol() { return gensym("patchline"); }

// A freed cord gives an empty rectangle at the origin.
void PatchlineComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    t_rect r{0, 0, 0, 0};
    if (object::isLiveObject(cord_)) object_method(cord_, gensym("getbounds"), &r);
    x = r.x;
    y = r.y;
    width = r.width;
    height = r.height;
}

void PatchlineComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    if (!object::isLiveObject(cord_)) return;
    // Drawing in canvas coordinates: the origin moves to the zoom origin.
    const juce::Point<int> origin = canvas_.zoom().canvasToComponent(*this, 0, 0);
    // The cord draws in canvas coordinates while the graphics start at this component's corner.
    // With t as identity and the canvas origin at (-40, -10), canvas point (40, 10) lands on the
    // corner.
    const juce::AffineTransform m = t.followedBy(juce::AffineTransform::translation(float(origin.x), float(origin.y)));
    double x = 0, y = 0, w = 0, h = 0;
    getCanvasRect(x, y, w, h);
    const t_jmatrix matrix = graphics::matrixFromToolkit(m);
    t_jgraphics *context = jgraphics_create_for_paint(&g, &matrix, w, h);
    if (!context) return;
    t_object *view = canvas_.view();
    // The view lends the context to the cord for this one paint call. It is taken back before the
    // context is destroyed, so the view never keeps a dead one.
    patcherview_set_jgraphics(view, context);
    object_method(cord_, gensym("paint"), view, reinterpret_cast<void *>(intptr_t(isSelected() ? 1 : 0)),
                  reinterpret_cast<void *>(intptr_t(hilite ? 1 : 0)));
    patcherview_set_jgraphics(view, nullptr);
    jgraphics_destroy(context);
}

// Zoom 1 gives 3.5 and so 4, zoom 3 gives 10.5 and so 10, and zoom 0.1 rounds to 0 and is raised
// to 1, so the test square is never empty.
int PatchlineComponent::hitTolerance(double zoom) {
    const float d = float(zoom) * 3.5f;
    const int rounded = int(std::nearbyint(d)); // halves to the even neighbour
    return rounded < 1 ? 1 : rounded;
}

bool PatchlineComponent::hitTestPoint(int x, int y, int &segment) {
    const int d = hitTolerance(canvas_.zoom().zoom);
    // The point is local to this component, so its position is added to reach the parent's
    // coordinates. At zoom 1, a point at (100, 50) there becomes a square of 4 from (98, 48).
    return hitTestRect({getX() + x - d / 2, getY() + y - d / 2, d, d}, segment);
}

bool PatchlineComponent::hitTestRect(juce::Rectangle<int> world, int &segment) {
    const juce::Rectangle<int> bounds = getBounds();
    if (bounds.isEmpty() || !world.intersects(bounds)) return false;
    // A rectangle around the whole cord hits without asking it, and segment is left as it was;
    // callers must set it beforehand if they read it.
    if (world.contains(bounds)) return true;
    const juce::Point<double> a = canvas_.zoom().referenceToCanvas(world.getTopLeft().toFloat());
    const juce::Point<double> b = canvas_.zoom().referenceToCanvas(world.getBottomRight().toFloat());
    if (!object::isLiveObject(cord_)) {
        error("method %s called on invalid object", "hittest");
        return false;
    }
    t_atom av[4], result;
    atom_setfloat(av, a.x);
    atom_setfloat(av + 1, a.y);
    atom_setfloat(av + 2, b.x - a.x);
    atom_setfloat(av + 3, b.y - a.y);
    // Starting at -1 makes a cord that leaves the result alone count as missed.
    atom_setlong(&result, -1);
    if (object_method_typed(cord_, gensym("hittest"), 4, av, &result) != KERNEL_ERR_NONE) return false;
    segment = int(atom_getlong(&result));
    return segment != -1;
}

void PatchlineComponent::getLongestSegment(double &x1, double &y1, double &x2, double &y2) {
    x1 = y1 = x2 = y2 = 0;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(cord_, gensym("allpoints"), &ac, &av) != KERNEL_ERR_NONE || !av) return;
    // Squared lengths order the segments just as well without a root. Starting below zero lets a
    // segment of no length count, and among equals the first stays. Points (0, 0), (10, 0), (10,
    // 30) give 100 and 900, so the second segment wins.
    double best = -1;
    for (t_atom_long i = 0; i + 3 < ac; i += 2) {
        const double ax = atom_getfloat(av + i), ay = atom_getfloat(av + i + 1);
        const double bx = atom_getfloat(av + i + 2), by = atom_getfloat(av + i + 3);
        const double length = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        if (length > best) {
            best = length;
            x1 = ax;
            y1 = ay;
            x2 = bx;
            y2 = by;
        }
    }
    sysmem_freeptr(av);
}

// The effect object is kept, so showShadow can attach it again without making a new one.
void PatchlineComponent::hideShadow() { setComponentEffect(nullptr); }

void PatchlineComponent::showShadow() {
    if (!shadow_) shadow_ = std::make_unique<juce::DropShadowEffect>();
    shadow_->setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 3, {1, 0}));
    setComponentEffect(shadow_.get());
}

} // namespace tessel::patcherview
