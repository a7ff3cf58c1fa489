// How large the canvas's scrollable area is, how the zoom changes while one
// point stays in place, and how the canvas scrolls: to a rectangle, a
// point, the selection, an origin the view asks for, and by itself while a
// drag is past the visible area.
//
// The content component is sized to the extent (the boxes' span, the view's
// "minimumviewspan", the visible area and room for the scroll bars it brings)
// and the world is placed so the extent's top-left is the content's; the
// visible canvas point stays put. A zoom keeps the view's anchor, the
// selection's centre or the visible centre in place. Every drag step past the
// visible area scrolls by a fifth of the overshoot (at most 100 pixels toward
// the right or bottom) and repeats while the button is held. The numeric
// rules are canvas_scrolling.h.
#include <algorithm>
#include <cmath>

#include "patcherview/box_component.h"
#include "patcherview/box_scaling_component.h"
#include "patcherview/canvas_scrolling.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/boxlist.h"

namespace tessel::patcherview {

namespace {

constexpr int kAutoscrollCap = 100;      // pixels per step toward the right or bottom
constexpr int kAutoscrollDivisor = 5;    // a fifth of the overshoot
constexpr int kAutoscrollRepeatMs = 50;  // drag events repeat while the button is held
constexpr int kScrollAnimationMs = 200;
constexpr double kSelectionScrollMargin = 20.0;
constexpr double kSameZoom = 0.001;

// The four numbers of a view attribute, when it has them.
bool readFour(t_object *view, const char *name, double out[4]) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    const bool ok = view && object_attr_getvalueof(view, gensym(name), &ac, &av) == KERNEL_ERR_NONE && ac >= 4 && av;
    if (ok)
        for (int i = 0; i < 4; ++i) out[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    return ok;
}

} // namespace

double snappedZoom(double zoom) { return zoom > 0.99 && zoom < 1.01 ? 1.0 : zoom; }

int autoscrollStep(int pointer, int visible) {
    int overshoot = 0;
    if (pointer > visible) overshoot = pointer - visible;
    else if (pointer < 0) overshoot = pointer;
    return std::min(overshoot / kAutoscrollDivisor, kAutoscrollCap);
}

double startToShow(double start, double length, double visibleStart, double visibleEnd) {
    if (start < visibleStart) return start;
    if (start + length > visibleEnd) return start + length - (visibleEnd - visibleStart);
    return visibleStart;
}

t_rect PatcherComponent::visibleCanvasArea() const {
    // The viewport's own area, not its overlap with the content: the extent
    // must grow to cover it.
    const juce::Rectangle<int> area(viewport_->getViewPosition(),
                                    viewport_->getViewPosition() +
                                        juce::Point<int>(viewport_->getMaximumVisibleWidth(),
                                                         viewport_->getMaximumVisibleHeight()));
    const juce::Point<double> a = zoom_.componentToCanvas(*content_, area.getTopLeft().toFloat());
    const juce::Point<double> b = zoom_.componentToCanvas(*content_, area.getBottomRight().toFloat());
    return t_rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

void PatcherComponent::setRelayoutPending() {
    if (relayout_) qelem_set(relayout_);
}

void PatcherComponent::relayoutTask(PatcherComponent *canvas) { canvas->layoutCanvas(); }

void PatcherComponent::layoutCanvas() {
    if (!viewport_) return;
    if (scalingTool_) scalingTool_->updateZoomedBounds();
    // The extent catches up when the gesture ends.
    if (dragFlag_) return;
    const t_rect visible = visibleCanvasArea();
    t_rect span{};
    jpatcher_boxspan(patcher_, view_, 0, nullptr, &span);
    const double boxRight = span.x + span.width, boxBottom = span.y + span.height;
    double left = std::min(span.x, 0.0), top = std::min(span.y, 0.0);
    double right = std::max(boxRight, 0.0), bottom = std::max(boxBottom, 0.0);
    double minimum[4];
    if (readFour(view_, "minimumviewspan", minimum)) {
        left = std::min(left, minimum[0]);
        top = std::min(top, minimum[1]);
        right = std::max(right, minimum[0] + minimum[2]);
        bottom = std::max(bottom, minimum[1] + minimum[3]);
    }
    right = std::max(right, visible.x + visible.width);
    bottom = std::max(bottom, visible.y + visible.height);
    const double z = zoom_.zoom;
    if (z <= 1.0) {
        // Room for the scroll bars the extent will bring, so that the last
        // box is not hidden under one.
        // The whole viewport: the bars are what this step foresees.
        const double W = viewport_->getWidth(), H = viewport_->getHeight();
        const double t = viewport_->getScrollBarThickness();
        const bool hAllowed = viewport_->isHorizontalScrollBarShown();
        const bool vAllowed = viewport_->isVerticalScrollBarShown();
        const double boxesWidth = (boxRight - std::round(std::min(span.x, 0.0))) * z;
        const double boxesHeight = (boxBottom - std::round(std::min(span.y, 0.0))) * z;
        bool hBar = false, vBar = false;
        if ((right - left) * z <= W) {
            if ((bottom - top) * z > H && vAllowed) {
                vBar = true;
                if (W - t < boxesWidth && hAllowed) {
                    hBar = true;
                    right += t / z;
                }
            }
        } else if (hAllowed) {
            hBar = true;
            if (H - t < boxesHeight && vAllowed) {
                vBar = true;
                bottom += t / z;
            }
        }
        if (!viewport_->dynamicScrollBars) {
            if (hBar && !vBar) bottom -= t / z;
            if (vBar && !hBar) right -= t / z;
        }
    }
    right = std::max(right, boxRight);
    bottom = std::max(bottom, boxBottom);
    const juce::Point<int> a = zoom_.canvasToReference(left, top), b = zoom_.canvasToReference(right, bottom);
    if (content_->getWidth() != b.x - a.x || content_->getHeight() != b.y - a.y)
        content_->setSize(b.x - a.x, b.y - a.y);
    world_->setTopLeftPosition(-a.x, -a.y);
    viewport_->setViewPosition(zoom_.canvasToComponent(*content_, visible.x, visible.y));
    viewport_->clampViewPosition();
    if (relayout_) qelem_unset(relayout_);
}

void PatcherComponent::setZoom(double zoom, bool keepPoint, juce::Point<double> point) {
    zoom = snappedZoom(zoom);
    if (zoom <= 0 || std::abs(zoom - zoom_.zoom) < kSameZoom) return;
    const juce::Point<int> oldView = viewport_->getViewPosition();
    juce::Point<int> oldPivot;
    if (keepPoint) {
        oldPivot = zoom_.canvasToComponent(*content_, point.x, point.y);
    } else if (boxSelection.getNumSelected() > 0) {
        std::vector<t_atom> atoms = selectedBoxAtoms();
        t_rect span{};
        jpatcher_boxspan(patcher_, view_, t_atom_long(atoms.size()), atoms.data(), &span);
        point = {span.x + span.width / 2, span.y + span.height / 2};
    } else {
        const t_rect v = visibleCanvasArea();
        point = {v.x + v.width / 2, v.y + v.height / 2};
    }
    zoom_.setZoom(zoom);
    for (auto &l : layers_) uikit::ZoomableComponent::updateZoomedBoundsRecursive(*l);
    viewport_->setViewPosition(0, 0);
    layoutCanvas();
    const juce::Point<int> pivot = zoom_.canvasToComponent(*content_, point.x, point.y);
    if (keepPoint)
        viewport_->setViewPosition(oldView + (pivot - oldPivot));
    else
        viewport_->setViewPosition(pivot - juce::Point<int>(viewport_->getMaximumVisibleWidth(),
                                                                 viewport_->getMaximumVisibleHeight()) / 2);
    for (auto &c : boxes_) c->invalidateAllLayers();
    content_->repaint();
}

void PatcherComponent::scrollToShowRect(const t_rect &r, bool animate) {
    layoutCanvas();
    const t_rect v = visibleCanvasArea();
    const double x = startToShow(r.x, r.width, v.x, v.x + v.width);
    const double y = startToShow(r.y, r.height, v.y, v.y + v.height);
    const juce::Point<int> at = zoom_.canvasToComponent(*content_, x, y);
    if (at != viewport_->getViewPosition()) viewport_->scrollToAnimated(at.x, at.y, animate ? kScrollAnimationMs : 0);
}

void PatcherComponent::scrollToPoint(double x, double y, bool animate) {
    const juce::Point<int> at = zoom_.canvasToComponent(*content_, x, y);
    viewport_->scrollToAnimated(at.x, at.y, animate ? kScrollAnimationMs : 0);
}

void PatcherComponent::scrollToShowSelection(bool animate) {
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (atoms.empty()) return;
    t_rect span{};
    jpatcher_boxspan(patcher_, view_, t_atom_long(atoms.size()), atoms.data(), &span);
    const double m = kSelectionScrollMargin;
    scrollToShowRect(t_rect{span.x - m, span.y - m, span.width + 2 * m, span.height + 2 * m}, animate);
}

void PatcherComponent::setViewOrigin(double x, double y) {
    const double z = zoom_.zoom > 0 ? zoom_.zoom : 1.0;
    t_atom av[4];
    atom_setfloat(av, -x);
    atom_setfloat(av + 1, -y);
    atom_setfloat(av + 2, getWidth() / z);
    atom_setfloat(av + 3, getHeight() / z);
    if (view_) object_attr_setvalueof(view_, gensym("minimumviewspan"), 4, av);
    layoutCanvas();
    scrollToPoint(-x, -y, false);
}

void PatcherComponent::autoscrollForDrag(const juce::MouseEvent &e) {
    if (!viewport_ || !viewport_->getViewedComponent()) return;
    const juce::Point<int> p = e.getEventRelativeTo(viewport_.get()).getPosition();
    const int W = viewport_->getMaximumVisibleWidth(), H = viewport_->getMaximumVisibleHeight();
    if (p.x > 0 && p.x < W && p.y > 0 && p.y < H) return;
    beginDragAutoRepeat(kAutoscrollRepeatMs);
    const juce::Point<int> at = viewport_->getViewPosition();
    const int x = std::clamp(at.x + autoscrollStep(p.x, W), 0, std::max(0, content_->getWidth() - W));
    const int y = std::clamp(at.y + autoscrollStep(p.y, H), 0, std::max(0, content_->getHeight() - H));
    if (x != at.x || y != at.y) viewport_->setViewPosition(x, y);
}

} // namespace tessel::patcherview
