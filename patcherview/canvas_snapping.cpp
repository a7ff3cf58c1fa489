// Snapping while something is dragged over the canvas: the effective
// switches, a dragged position aligned with a box edge or put on the grid,
// and the alignment guides the canvas owns on its editing-aid layer.
//
// The switches are the view's "gridsnap" and "snaptoobjects", Ctrl inverting
// them as a pair; a dragged position aligns with a box's left or top edge
// within 3 or goes on the grid. The guides (alignment_guide_component.cpp)
// fade at the end of a mouse gesture and linger 950 ms after arrow-key moves.
#include "patcherview/canvas_snapping.h"

#include <algorithm>
#include <cmath>

#include "patcherview/alignment_guide_component.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/boxlist.h"

namespace tessel::patcherview {

namespace {
constexpr double kDragSnapTolerance = 3.0;
constexpr int kGuideFadeMs = 200;
enum AlignMode { kAlignLeft = 1, kAlignTop = 2 };
} // namespace

SnapModes effectiveSnapModes(bool grid, bool objects, bool ctrlHeld) {
    if (!ctrlHeld) return {grid, objects};
    if (grid || objects) return {false, false};
    return {false, true};
}

int edgeFlagsOfHandle(int kind) {
    static constexpr int flags[8] = {kEdgeLeft | kEdgeTop, kEdgeTop,    kEdgeTop | kEdgeRight,    kEdgeRight,
                                     kEdgeRight | kEdgeBottom, kEdgeBottom, kEdgeLeft | kEdgeBottom, kEdgeLeft};
    return kind >= 0 && kind < 8 ? flags[kind] : 0;
}

EdgeDeltas edgeDeltas(int flags, const t_rect &start, double left, double top, double right, double bottom) {
    EdgeDeltas d;
    d.left = (flags & kEdgeLeft ? left : start.x) - start.x;
    d.top = (flags & kEdgeTop ? top : start.y) - start.y;
    d.right = (flags & kEdgeRight ? right : start.x + start.width) - (start.x + start.width);
    d.bottom = (flags & kEdgeBottom ? bottom : start.y + start.height) - (start.y + start.height);
    if (flags & kEdgeMove) {
        // Both sides compared as magnitudes: a snap of the right edge to the
        // left is as good as one to the right.
        if (std::abs(d.left) > std::abs(d.right)) d.right = d.left;
        else d.left = d.right;
        if (std::abs(d.top) > std::abs(d.bottom)) d.bottom = d.top;
        else d.top = d.bottom;
    }
    return d;
}

void PatcherComponent::getSnapModes(bool &grid, bool &objects) const {
    const bool g = view_ && object_attr_getlong(view_, gensym("gridsnap")) != 0;
    const bool o = view_ && object_attr_getlong(view_, gensym("snaptoobjects")) != 0;
    const SnapModes m = effectiveSnapModes(g, o, juce::ModifierKeys::currentModifiers.isCtrlDown());
    grid = m.grid;
    objects = m.objects;
}

AlignmentGuideComponent *PatcherComponent::addAlignmentGuide(double x1, double y1, double x2, double y2) {
    auto guide = std::make_unique<AlignmentGuideComponent>(&zoom_, x1, y1, x2, y2);
    layer(kEditingAidLayer).addAndMakeVisible(*guide);
    guide->updateZoomedBounds();
    guides_.push_back(std::move(guide));
    return guides_.back().get();
}

void PatcherComponent::removeAlignmentGuide(AlignmentGuideComponent *guide, bool fade) {
    auto it = std::find_if(guides_.begin(), guides_.end(), [guide](auto &g) { return g.get() == guide; });
    if (it == guides_.end()) return;
    // The animator fades a picture of the guide, so the guide itself can go now.
    if (fade && (*it)->isShowing()) juce::Desktop::getInstance().getAnimator().fadeOut(it->get(), kGuideFadeMs);
    guides_.erase(it);
}

void PatcherComponent::removeAlignmentGuides() { guides_.clear(); }

void PatcherComponent::snapDragPosition(int &sx, int &sy) {
    removeAlignmentGuides();
    if (isLocked()) return;
    const juce::Point<int> local = world_->getLocalPoint(nullptr, juce::Point<int>(sx, sy));
    juce::Point<double> p = zoom_.referenceToCanvas(local.toFloat());
    bool grid = false, objects = false;
    getSnapModes(grid, objects);
    bool aligned = false;
    if (objects) {
        double x = p.x, y = p.y;
        t_object *v = jpatcher_alignmentsnap(patcher_, view_, &x, &y, 0, nullptr, 0, nullptr, kAlignLeft,
                                             kDragSnapTolerance);
        double y2 = p.y, x2 = x;
        t_object *h = jpatcher_alignmentsnap(patcher_, view_, &x2, &y2, 0, nullptr, 0, nullptr, kAlignTop,
                                             kDragSnapTolerance);
        // Each guide lies on the edge the point moved onto.
        if (v) {
            const double top = boxRectForView(v, view_).y;
            addAlignmentGuide(x, std::min(y2, top), x, std::max(y2, top));
        }
        if (h) {
            const double left = boxRectForView(h, view_).x;
            addAlignmentGuide(std::min(x, left), y2, std::max(x, left), y2);
        }
        aligned = v || h;
        p = {x, y2};
    }
    if (!aligned && grid) jpatcher_snaptogrid_point(patcher_, &p.x, &p.y);
    const juce::Point<int> back = world_->localPointToGlobal(zoom_.canvasToReference(p.x, p.y));
    sx = back.x;
    sy = back.y;
}

} // namespace tessel::patcherview
