// Making a patch cord on the canvas of an unlocked view: a press on an
// outlet (or inlet) starts a cord whose free end follows the pointer, the
// canvas finds the inlet (or outlet) it would connect to and shows it as the
// hover, and the release there connects the two boxes through the editing
// controller as one step. The cord being made is drawn by a component of
// the editing-aid layer; it becomes a cord of the patcher only when it
// connects.
#include <algorithm>
#include <vector>

#include "editing/patcher_controller.h"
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

namespace tessel::patcherview {

namespace {

t_atom objAtom(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

} // namespace

bool PatcherComponent::hasNewPatchlines() const { return !newPatchlines_.empty() || newCord_ != nullptr; }

void PatcherComponent::beginNewCord(BoxComponent &box, int index, bool fromOutlet) {
    double x = 0, y = 0;
    if (!box.cordPoint(index, fromOutlet, x, y)) return;
    endNewCords();
    cordFixedBox_ = &box;
    cordFixedIndex_ = index;
    cordFromOutlet_ = fromOutlet;
    newCord_ = std::make_unique<NewCordComponent>(std::max(1.0, zoom_.zoom));
    const juce::Point<int> at = zoom_.canvasToReference(x, y);
    newCord_->setEnds(at, at);
    layer(kEditingAidLayer).addAndMakeVisible(*newCord_);
    tellListeners([this](PatcherComponentListener &l) { l.newCordStarted(*this); });
}

void PatcherComponent::updateNewCord(juce::Point<int> world) {
    if (!newCord_ || !cordFixedBox_) {
        endNewCords();
        return;
    }
    double fx = 0, fy = 0;
    cordFixedBox_->cordPoint(cordFixedIndex_, cordFromOutlet_, fx, fy);
    newCord_->setEnds(zoom_.canvasToReference(fx, fy), world);
    if (handleDragSeveral_) updateMovedEnds(world);
    const juce::Point<double> c = zoom_.referenceToCanvas(world.toFloat());
    findCordTarget(c.x, c.y);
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
    jpatcher_boxlist_filterrect(patcher_, t_rect{x - 100, y - 100, 200, 200}, patching, &count, av);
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
        const bool can = fromOutlet ? jbox_canconnect(fixed, b, fixedIndex, -1) != 0
                                    : jbox_canconnect(b, fixed, -1, fixedIndex) != 0;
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
        const bool can = fromOutlet ? jbox_canconnect(fixed, target, fixedIndex, index) != 0
                                    : jbox_canconnect(target, fixed, index, fixedIndex) != 0;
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

bool PatcherComponent::completeNewCord() {
    const int kind = hoverKind_;
    auto *target = dynamic_cast<BoxComponent *>(hoverComponent());
    if (handleDragSeveral_) {
        const bool lands = target && ((cordFromOutlet_ && kind == kHitInlet) || (!cordFromOutlet_ && kind == kHitOutlet));
        finishHandleDrag(lands ? target : nullptr, hoverIndex_, false);
        endNewCords();
        return true;
    }
    t_object *fixed = cordFixedBox_ ? cordFixedBox_->box() : nullptr;
    t_object *made = nullptr;
    if (fixed && target && ((cordFromOutlet_ && kind == kHitInlet) || (!cordFromOutlet_ && kind == kHitOutlet))) {
        t_object *ctl = controller();
        jpatchercontroller_begintransaction_tr(ctl, "connect");
        made = cordFromOutlet_
                   ? jpatchercontroller_connectobjects(ctl, fixed, cordFixedIndex_, target->box(), hoverIndex_, 0)
                   : jpatchercontroller_connectobjects(ctl, target->box(), hoverIndex_, fixed, cordFixedIndex_, 0);
        jpatchercontroller_endtransaction(ctl);
    }
    endNewCords();
    if (made)
        if (PatchlineComponent *c = getPatchlineComponent(made)) cordSelection.selectOnly(c);
    return made != nullptr;
}

void PatcherComponent::endNewCords(bool atOnce) {
    newPatchlines_.clear();
    if (handleDragSeveral_) finishHandleDrag(nullptr, 0, atOnce);
    if (!newCord_) return;
    newCord_.reset();
    cordFixedBox_ = nullptr;
    cordFixedIndex_ = 0;
    clearHover();
    tellListeners([this](PatcherComponentListener &l) { l.newCordsEnded(*this); });
    // The handle that carried the ends goes unless its cord is selected.
    if (PatchlineHandleComponent *h = activeHandle_)
        if (!(h->cordComponent() && h->cordComponent()->isSelected())) eraseHandle(h);
    activeHandle_ = nullptr;
    if (handleRefresh_) qelem_set(handleRefresh_);
}

} // namespace tessel::patcherview
