// Making a patch cord on the canvas of an unlocked view: a press on an
// outlet (or inlet) starts a cord whose free end follows the pointer, the
// canvas finds the inlet (or outlet) it would connect to and shows it as the
// hover, and the release there connects the two boxes through the editing
// controller as one step. The cord being made is drawn by a component of
// the editing-aid layer; it becomes a cord of the patcher only when it
// connects. Presses on a cord select it, remove a bend (Ctrl) or drag the
// segment between two bends.
//
// The target is the nearest reachable inlet or outlet around the pointer
// among the boxes ahead of the pointer's last ten positions (a wedge of about
// 168 degrees). Shift at the release connects and starts the next cord from
// the same outlet; a cord let go glides back (125 ms, 2 s with Shift); with
// "segpatchcords" (inverted by Shift at the press) each press bends the cord
// until one lands on a target.
#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/new_cord_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_handle_component.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace tessel::patcherview {

namespace {

// The pointer positions kept for the gesture of a cord being made.
constexpr size_t kMouseTrailLength = 10;
// A gesture shorter than this points nowhere.
constexpr double kGestureMinimum = 4.0;
// The wedge a gesture opens (about 168 degrees): its reach, how far its
// side lines start ahead of its apex, and how far back from the pointer the
// apex lies along a vertical and a horizontal gesture.
constexpr double kWedgeReach = 200.0, kWedgeSideAhead = 20.0;
constexpr double kWedgeBackVertical = 30.0, kWedgeBackHorizontal = 50.0;
// Half the square around the pointer in which targets are sought.
constexpr double kTargetReach = 100.0;
// How far a bend of a segmented cord may lie off the level (or the plumb)
// of the point before it and still line up with it.
constexpr double kBendStraightReach = 5.0;
// How long a cord let go glides back: normally, and with Shift held.
constexpr int kRetractMs = 125, kRetractSlowMs = 2000;

t_atom objAtom(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

} // namespace

juce::Rectangle<int> PatcherComponent::newCordBounds() const {
    return newCord_ ? newCord_->getBounds() : juce::Rectangle<int>();
}

bool PatcherComponent::hasNewPatchlines() const { return !newPatchlines_.empty() || newCord_ != nullptr; }

void PatcherComponent::beginNewCord(BoxComponent &box, int index, bool fromOutlet, bool segmented) {
    double x = 0, y = 0;
    if (!box.cordPoint(index, fromOutlet, x, y)) return;
    endNewCords(true);
    cordFixedBox_ = &box;
    cordFixedIndex_ = index;
    cordFromOutlet_ = fromOutlet;
    segmentedCord_ = segmented;
    cordBends_.clear();
    newCord_ = std::make_unique<NewCordComponent>(std::max(1.0, zoom_.zoom));
    const juce::Point<int> at = zoom_.canvasToReference(x, y);
    newCord_->setEnds(at, at);
    layer(kEditingAidLayer).addAndMakeVisible(*newCord_);
    tellListeners([this](PatcherComponentListener &l) { l.newCordStarted(*this); });
}

void PatcherComponent::addToMouseTrail(juce::Point<int> world) {
    mouseTrail_.insert(mouseTrail_.begin(), zoom_.referenceToCanvas(world.toFloat()));
    if (mouseTrail_.size() > kMouseTrailLength) mouseTrail_.resize(kMouseTrailLength);
}

void PatcherComponent::addSegmentToNewCord(juce::Point<int> world) {
    if (!newCord_ || !cordFixedBox_) return;
    // A bend nearly level with (or nearly above) the point before it lines
    // up with it, as the cord's own corner points do.
    juce::Point<double> at = zoom_.referenceToCanvas(world.toFloat()), before;
    if (!cordBends_.empty()) before = cordBends_.back();
    else cordFixedBox_->cordPoint(cordFixedIndex_, cordFromOutlet_, before.x, before.y);
    const double dx = std::abs(at.x - before.x), dy = std::abs(at.y - before.y);
    if (dx > dy && dy <= kBendStraightReach) at.y = before.y;
    else if (dx <= dy && dx <= kBendStraightReach) at.x = before.x;
    cordBends_.push_back(at);
    updateNewCord(world);
}

void PatcherComponent::removeLastSegmentOfNewCord() {
    if (!newCord_ || cordBends_.empty()) return;
    cordBends_.pop_back();
    updateNewCord(newCord_->freeEnd());
}

void PatcherComponent::updateNewCord(juce::Point<int> world) {
    if (!newCord_ || !cordFixedBox_) {
        endNewCords();
        return;
    }
    double fx = 0, fy = 0;
    cordFixedBox_->cordPoint(cordFixedIndex_, cordFromOutlet_, fx, fy);
    std::vector<juce::Point<int>> bends;
    for (const juce::Point<double> &b : cordBends_) bends.push_back(zoom_.canvasToReference(b.x, b.y));
    newCord_->setBends(std::move(bends));
    newCord_->setEnds(zoom_.canvasToReference(fx, fy), world);
    if (handleDragSeveral_) updateMovedEnds(world);
    const juce::Point<double> c = zoom_.referenceToCanvas(world.toFloat());
    findCordTarget(c.x, c.y);
}

void PatcherComponent::filterByGesture(t_object *fixed, int fixedIndex, int32_t &count, t_atom *av) {
    if (mouseTrail_.size() < 2) return;
    const juce::Point<double> newest = mouseTrail_.front(), oldest = mouseTrail_.back();
    const juce::Point<double> d = newest - oldest;
    const double length = std::hypot(d.x, d.y);
    if (length < kGestureMinimum) return;
    const juce::Point<double> u = d / length, across(-u.y, u.x);
    // Back from the newest point by 30 along a vertical gesture, 50 along a
    // horizontal one, so that boxes just beside the pointer still count.
    const double cos2 = (d.y * d.y) / (length * length), sin2 = 1.0 - cos2;
    const juce::Point<double> start = newest - u * (kWedgeBackVertical * cos2 + kWedgeBackHorizontal * sin2);
    const juce::Point<double> ahead = start + u * kWedgeReach;
    const juce::Point<double> side1 = start + u * kWedgeSideAhead + across * kWedgeReach;
    const juce::Point<double> side2 = start + u * kWedgeSideAhead - across * kWedgeReach;
    t_boxlist_wedge wedge{view_,
                          fixed,
                          int32_t(fixedIndex),
                          cordFromOutlet_ ? 1 : 0,
                          ahead.x,
                          ahead.y,
                          {start.x, start.y, side1.x, side1.y},
                          {start.x, start.y, side2.x, side2.y}};
    jpatcher_boxlist_filter(jpatcher_boxlist_iowithin, &wedge, &count, av);
}

void PatcherComponent::findCordTarget(double x, double y) {
    t_object *fixed = cordFixedBox_ ? cordFixedBox_->box() : nullptr;
    if (!fixed) return;
    t_atom_long code = 0, part = 0;
    t_object *hit = nullptr;
    jpatcher_hittest(patcher_, view_, t_pt{x, y}, &code, &hit, &part);
    if (hit && hit == fixed) {
        setHover(kHitBox, cordFixedBox_.getComponent(), 0);
        return;
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    jpatcher_boxes_toatoms(patcher_, &ac, &av);
    int32_t count = int32_t(ac);
    t_symbol *patching = gensym("patching_rect");
    // A bend is placed exactly, so only what lies under the pointer counts.
    const double reach = segmentedCord_ ? 1.0 : kTargetReach;
    jpatcher_boxlist_filterrect(patcher_, t_rect{x - reach, y - reach, 2 * reach, 2 * reach}, patching, &count, av);
    filterByGesture(fixed, cordFixedIndex_, count, av);
    std::vector<t_atom> fixedBoxes{objAtom(fixed)};
    for (const MovedCordEnd &m : movedEnds_)
        if (m.fixed) fixedBoxes.push_back(objAtom(m.fixed->box()));
    jpatcher_boxlist_exclude(patcher_, t_atom_long(fixedBoxes.size()), fixedBoxes.data(), &count, av);
    const bool bgLocked = object_attr_getlong(patcher_, gensym("bglocked")) != 0;
    const bool fromOutlet = cordFromOutlet_;
    const int fixedIndex = cordFixedIndex_;
    // Keep only boxes this cord can reach.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto *b = static_cast<t_object *>(atom_getobj(av + i));
        if (!b || (bgLocked && jbox_get_background(b))) continue;
        const bool can = fromOutlet ? jbox_canconnect(b, fixed, fixedIndex, -1) != 0
                                    : jbox_canconnect(fixed, b, -1, fixedIndex) != 0;
        if (can) av[kept++] = av[i];
    }
    count = kept;
    bool hitWasCandidate = false;
    for (int32_t i = 0; i < count; ++i)
        if (hit && atom_getobj(av + i) == hit) hitWasCandidate = true;
    // Cords run downwards: with the pointer below the fixed box, boxes below
    // it; above it, boxes above.
    t_rect fr{};
    jbox_get_patching_rect(fixed, &fr);
    const double h = fromOutlet ? fr.y + fr.height : fr.y;
    jpatcher_boxlist_filteredge(patcher_, h, y >= h ? 0 : 1, fromOutlet ? 1 : 0, &count, av);
    if (hitWasCandidate) {
        bool present = false;
        for (int32_t i = 0; i < count; ++i)
            if (atom_getobj(av + i) == hit) present = true;
        if (!present) atom_setobj(av + count++, hit);
    }
    t_object *target = nullptr;
    int32_t index = -1;
    jpatcher_boxlist_nearestio(patcher_, view_, x, y, fromOutlet ? 0 : 1, fromOutlet ? 1 : 0, count, av, &target,
                               &index);
    sysmem_freeptr(av);
    if (target && index >= 0) {
        const bool can = fromOutlet ? jbox_canconnect(target, fixed, fixedIndex, index) != 0
                                    : jbox_canconnect(fixed, target, index, fixedIndex) != 0;
        // Cord ends carried by a handle land together or not at all; the
        // place they came from always takes them back.
        const bool back = handleDragSeveral_ && target == (handleStartBox_ ? handleStartBox_->box() : nullptr) &&
                          index == handleStartIndex_;
        if (handleDragSeveral_ && !back && !handleTargetTakesAll(target, index)) target = nullptr;
        else if (!can && !back) target = nullptr;
    }
    BoxComponent *component = target ? getBoxComponent(target) : nullptr;
    if (component) setHover(fromOutlet ? kHitInlet : kHitOutlet, component, index);
    else setHover(int(code), nullptr, 0);
}

bool PatcherComponent::completeNewCord(bool shift) {
    const int kind = hoverKind_;
    auto *target = dynamic_cast<BoxComponent *>(hoverComponent());
    if (handleDragSeveral_) {
        const bool lands = target && ((cordFromOutlet_ && kind == kHitInlet) || (!cordFromOutlet_ && kind == kHitOutlet));
        finishHandleDrag(lands ? target : nullptr, hoverIndex_, false);
        endNewCords();
        return true;
    }
    juce::Component::SafePointer<BoxComponent> fixedBox = cordFixedBox_;
    const int fixedIndex = cordFixedIndex_;
    const bool fromOutlet = cordFromOutlet_, segmented = segmentedCord_;
    t_object *fixed = cordFixedBox_ ? cordFixedBox_->box() : nullptr;
    t_object *made = nullptr;
    if (fixed && target && ((cordFromOutlet_ && kind == kHitInlet) || (!cordFromOutlet_ && kind == kHitOutlet))) {
        t_object *ctl = controller();
        jpatchercontroller_begintransaction_tr(ctl, "connect");
        made = cordFromOutlet_ ? editing::connectBoxes(ctl, fixed, cordFixedIndex_, target->box(), hoverIndex_)
                               : editing::connectBoxes(ctl, target->box(), hoverIndex_, fixed, cordFixedIndex_);
        if (made && !cordBends_.empty()) {
            // The bends run from the source to the destination.
            std::vector<t_atom> points;
            auto add = [&points](const juce::Point<double> &p) {
                t_atom a[2];
                atom_setfloat(a, p.x);
                atom_setfloat(a + 1, p.y);
                points.insert(points.end(), a, a + 2);
            };
            if (cordFromOutlet_) std::for_each(cordBends_.begin(), cordBends_.end(), add);
            else std::for_each(cordBends_.rbegin(), cordBends_.rend(), add);
            t_atom cord = objAtom(made);
            jpatchercontroller_setattrforobjects(ctl, 1, &cord, gensym("midpoints"), 0, t_atom_long(points.size()),
                                                 points.data());
        }
        jpatchercontroller_endtransaction(ctl);
    }
    endNewCords(made != nullptr);
    if (made && !shift)
        if (PatchlineComponent *c = getPatchlineComponent(made)) cordSelection.selectOnly(c);
    // With Shift the same outlet (or inlet) goes on to the next connection.
    if (made && shift && fixedBox) {
        beginNewCord(*fixedBox, fixedIndex, fromOutlet, segmented);
        cordCompleted_ = true;
    }
    return made != nullptr;
}

void PatcherComponent::endNewCords(bool atOnce) {
    newPatchlines_.clear();
    if (handleDragSeveral_) finishHandleDrag(nullptr, 0, atOnce);
    cordCompleted_ = false;
    if (!newCord_) return;
    if (atOnce) {
        newCord_.reset();
    } else {
        // A cord that found no target glides back to where it started.
        const int ms = juce::ModifierKeys::currentModifiers.isShiftDown() ? kRetractSlowMs : kRetractMs;
        NewCordComponent *cord = newCord_.get();
        retracting_.push_back(std::move(newCord_));
        cord->retract(ms, [this](NewCordComponent &done) {
            auto it = std::find_if(retracting_.begin(), retracting_.end(), [&done](auto &p) { return p.get() == &done; });
            if (it != retracting_.end()) retracting_.erase(it);
        });
    }
    cordFixedBox_ = nullptr;
    cordFixedIndex_ = 0;
    cordBends_.clear();
    segmentedCord_ = false;
    clearHover();
    tellListeners([this](PatcherComponentListener &l) { l.newCordsEnded(*this); });
    // The handle that carried the ends goes unless its cord is selected.
    if (PatchlineHandleComponent *h = activeHandle_)
        if (!(h->cordComponent() && h->cordComponent()->isSelected())) eraseHandle(h);
    activeHandle_ = nullptr;
    if (handleRefresh_) qelem_set(handleRefresh_);
}

void PatcherComponent::pressPatchline(const juce::MouseEvent &e, PatchlineComponent &cord, int segment) {
    hitKind_ = kHitCord;
    hitIndex_ = segment;
    modifiersAtDown_ = e.mods;
    tellListeners([this](PatcherComponentListener &l) { l.patchlineMouseDown(*this); });
    t_object *line = cord.cord();
    if (e.mods.isCtrlDown() && segment > 0) {
        jpatchercontroller_removesegment(controller(), line, segment - 1);
        return;
    }
    if (e.mods.isShiftDown()) {
        if (!cordSelection.isSelected(&cord)) {
            cordSelection.addToSelection(&cord);
            addedByShiftClick_ = true;
        }
        if (!(cordSelection.getNumSelected() > 0 && e.mods.isRightButtonDown())) return;
    } else {
        if (!cordSelection.isSelected(&cord)) {
            cordSelection.deselectAll();
            boxSelection.deselectAll();
        }
        cordSelection.addToSelection(&cord);
        if (!e.mods.isRightButtonDown()) {
            if (segment > 0 && segment < jpatchline_get_nummidpoints(line)) {
                if (!transactionOpen_) {
                    jpatchercontroller_begintransaction_tr(controller(), "movesegment");
                    transactionOpen_ = true;
                }
                segmentCord_ = &cord;
                segmentIndex_ = segment;
                firstSegmentStep_ = true;
            }
            return;
        }
    }
    rightReleaseMarker_ = !rightReleaseMarker_;
}

void PatcherComponent::dragCordSegment(juce::Point<int> from, juce::Point<int> to) {
    if (!segmentCord_ || !object::isLiveObject(segmentCord_->cord())) return;
    dragFlag_ = true;
    const juce::Point<double> now = zoom_.referenceToCanvas(to.toFloat());
    const juce::Point<double> last = zoom_.referenceToCanvas(from.toFloat());
    jpatchercontroller_movesegment(controller(), segmentCord_->cord(), firstSegmentStep_ ? 1 : 0, segmentIndex_,
                                   now.x - last.x, now.y - last.y);
    firstSegmentStep_ = false;
}

} // namespace tessel::patcherview
