// Cord handles and the drag of cord ends by one: pressing the handle at an
// end of a selected cord and dragging it carries that end of every
// selected cord that shares the handle's box, each keeping its place among
// the others, to another box's inlets (or outlets). Without Alt the old
// cords go ("movelines"); with Alt they stay and the new ones are copies
// ("dupconnection"). The whole drag is one step of the editing controller;
// landing where it began leaves no step at all.
//
// A handle (patchline_handle_component.cpp) sits a little inside each end of
// a selected cord on the editing-aid layer; the handles are made again from
// the cord selection through a queue element. The old cords are removed at
// the first step and the new made on the release; released on nothing, moved
// cords stay removed ("removeline"). A locked view with "lockededit" shows
// the cord deleter over the hovered cord.
#include <algorithm>
#include <cmath>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/new_cord_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_deleter_component.h"
#include "patcherview/patchline_handle_component.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"

namespace tessel::patcherview {

namespace {

// Neighbouring inlets (or outlets) of a box without two of them.
constexpr double kDefaultSpacing = 40.0;

t_atom handleObjectAtom(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// The distance between the left edges of the first two inlets (cords from
// an outlet land on inlets), else of the first two outlets.
double ioSpacing(t_object *box, t_object *view, bool toInlets) {
    t_rect a{}, b{};
    for (int outlets : {toInlets ? 0 : 1, 1}) {
        if (jbox_getiorect(box, 0, view, outlets, &a) == KERNEL_ERR_NONE &&
            jbox_getiorect(box, 1, view, outlets, &b) == KERNEL_ERR_NONE)
            return b.x - a.x;
    }
    return kDefaultSpacing;
}

} // namespace

void PatcherComponent::handleRefreshTask(PatcherComponent *canvas) { canvas->updatePatchlineHandles(); }

std::vector<PatchlineHandleComponent *> PatcherComponent::patchlineHandles() const {
    std::vector<PatchlineHandleComponent *> all;
    for (auto &h : handles_) all.push_back(h.get());
    return all;
}

void PatcherComponent::eraseHandle(PatchlineHandleComponent *handle) {
    if (handle == activeHandle_) activeHandle_ = nullptr;
    auto it = std::find_if(handles_.begin(), handles_.end(), [handle](auto &h) { return h.get() == handle; });
    if (it != handles_.end()) handles_.erase(it);
}

void PatcherComponent::setActivePatchlineHandle(PatchlineHandleComponent *handle) {
    if (handle) {
        activeHandle_ = handle;
        return;
    }
    // The handle being dragged stays until the drag ends.
    if (handleDragSeveral_) return;
    PatchlineHandleComponent *old = activeHandle_;
    activeHandle_ = nullptr;
    if (old && !(old->cordComponent() && old->cordComponent()->isSelected())) eraseHandle(old);
    if (handleRefresh_) qelem_set(handleRefresh_);
}

void PatcherComponent::updatePatchlineHandles() {
    for (auto it = handles_.begin(); it != handles_.end();)
        it = it->get() == activeHandle_ ? it + 1 : handles_.erase(it);
    if (activeHandle_) {
        activeHandle_->updateZoomedBounds();
        return;
    }
    if (isLocked()) return;
    for (SelectableComponent *s : cordSelection)
        if (auto *cord = dynamic_cast<PatchlineComponent *>(s)) addPatchlineHandles(*cord);
}

void PatcherComponent::addPatchlineHandles(PatchlineComponent &cord) {
    if (activeHandle_) return;
    for (auto end : {PatchlineHandleComponent::kOutletEnd, PatchlineHandleComponent::kInletEnd}) {
        auto handle = std::make_unique<PatchlineHandleComponent>(*this, &cord, end);
        layer(kEditingAidLayer).addAndMakeVisible(*handle);
        handle->updateZoomedBounds();
        handles_.push_back(std::move(handle));
    }
}

void PatcherComponent::removePatchlineHandles() {
    activeHandle_ = nullptr;
    handles_.clear();
}

void PatcherComponent::forgetPatchlineHandleTarget(PatchlineComponent *cord) {
    for (auto &h : handles_)
        if (h->cordComponent() == cord) h->forgetCord();
    if (handleRefresh_) qelem_set(handleRefresh_);
}

void PatcherComponent::showPatchlineDeleter(PatchlineComponent &cord, double x, double y) {
    if (deleter_ && deleter_->cordComponent() == &cord) return;
    deleter_ = std::make_unique<PatchlineDeleterComponent>(*this, cord, x, y);
    juce::Component &over = layer(isPresentation() ? kPresentationOverlayLayer : kPatchingOverlayLayer);
    over.addAndMakeVisible(*deleter_);
    deleter_->updateZoomedBounds();
    deleter_->toFront(false);
}

void PatcherComponent::removePatchlineDeleter() { deleter_.reset(); }

double PatcherComponent::handleOffset(int freeIndex) const {
    return handleDragSeveral_ ? double(freeIndex - handleStartIndex_) * ioSpacing_ : 0.0;
}

bool PatcherComponent::handleTargetTakesAll(t_object *target, int index) const {
    for (const MovedCordEnd &m : movedEnds_) {
        const int i = index + m.freeIndex - handleStartIndex_;
        if (i < 0 || !m.fixed) return false;
        const bool can = cordFromOutlet_ ? jbox_canconnect(target, m.fixed->box(), m.fixedIndex, i) != 0
                                         : jbox_canconnect(m.fixed->box(), target, i, m.fixedIndex) != 0;
        if (!can) return false;
    }
    return true;
}

void PatcherComponent::dragPatchlineHandle(const juce::MouseEvent &e) {
    PatchlineHandleComponent *handle = activeHandle_;
    PatchlineComponent *held = handle ? handle->cordComponent() : nullptr;
    if (!held || !object::isLiveObject(held->cord())) return;
    const bool inletEnd = handle->end() == PatchlineHandleComponent::kInletEnd;
    t_object *heldCord = held->cord();
    t_object *startBox = inletEnd ? jpatchline_get_box2(heldCord) : jpatchline_get_box1(heldCord);
    BoxComponent *start = startBox ? getBoxComponent(startBox) : nullptr;
    if (!start) return;
    endNewCords();
    handleDragSeveral_ = true;
    moveNotDuplicate_ = !e.mods.isAltDown();
    ioSpacing_ = 0;
    t_object *ctl = controller();
    if (!transactionOpen_) {
        jpatchercontroller_begintransaction_tr(ctl, moveNotDuplicate_ ? "movelines" : "dupconnection");
        transactionOpen_ = true;
    }
    handleStartBox_ = start;
    handleStartIndex_ = int(inletEnd ? jpatchline_get_inletnum(heldCord) : jpatchline_get_outletnum(heldCord));
    cordFromOutlet_ = inletEnd;
    const juce::Point<int> world = e.getEventRelativeTo(world_.get()).getPosition();
    handleDragPoint_ = zoom_.referenceToCanvas(world.toFloat());

    // The handle's own cord and every selected cord that shares its box at
    // that end.
    std::vector<PatchlineComponent *> chosen{held};
    for (SelectableComponent *s : cordSelection) {
        auto *c = dynamic_cast<PatchlineComponent *>(s);
        if (!c || c == held || !object::isLiveObject(c->cord())) continue;
        if ((inletEnd ? jpatchline_get_box2(c->cord()) : jpatchline_get_box1(c->cord())) == startBox) chosen.push_back(c);
    }
    std::vector<t_atom> removed;
    for (PatchlineComponent *c : chosen) {
        t_object *cord = c->cord();
        MovedCordEnd m;
        t_object *fixed = inletEnd ? jpatchline_get_box1(cord) : jpatchline_get_box2(cord);
        m.fixed = fixed ? getBoxComponent(fixed) : nullptr;
        if (!m.fixed) continue;
        m.fixedIndex = int(inletEnd ? jpatchline_get_outletnum(cord) : jpatchline_get_inletnum(cord));
        m.freeIndex = int(inletEnd ? jpatchline_get_inletnum(cord) : jpatchline_get_outletnum(cord));
        m.paintMethod = object_attr_getsym(cord, gensym("defpaintmethod"));
        m.state = jpatchline_statedictionary(cord);
        if (moveNotDuplicate_) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_getvalueof(cord, gensym("midpoints"), &ac, &av) == KERNEL_ERR_NONE && av)
                m.midpoints.assign(av, av + ac);
            sysmem_freeptr(av);
            removed.push_back(handleObjectAtom(cord));
        }
        if (c == held) {
            cordFixedBox_ = m.fixed;
            cordFixedIndex_ = m.fixedIndex;
            newCord_ = std::make_unique<NewCordComponent>(std::max(1.0, zoom_.zoom));
            layer(kEditingAidLayer).addAndMakeVisible(*newCord_);
        } else {
            m.line = std::make_unique<NewCordComponent>(std::max(1.0, zoom_.zoom));
            layer(kEditingAidLayer).addAndMakeVisible(*m.line);
        }
        movedEnds_.push_back(std::move(m));
    }
    if (!newCord_) {
        finishHandleDrag(nullptr, 0, true);
        return;
    }
    if (!moveNotDuplicate_) cordSelection.deselectAll();
    tellListeners([this](PatcherComponentListener &l) { l.newCordStarted(*this); });
    if (!removed.empty()) jpatchercontroller_removelines(ctl, t_atom_long(removed.size()), removed.data());
    updateNewCord(world);
}

void PatcherComponent::updateMovedEnds(juce::Point<int> world) {
    auto *hovered = dynamic_cast<BoxComponent *>(hoverComponent());
    BoxComponent *spaced = hovered ? hovered : handleStartBox_.getComponent();
    if (spaced) ioSpacing_ = ioSpacing(spaced->box(), view_, cordFromOutlet_);
    for (MovedCordEnd &m : movedEnds_) {
        if (!m.line || !m.fixed) continue;
        double fx = 0, fy = 0;
        m.fixed->cordPoint(m.fixedIndex, cordFromOutlet_, fx, fy);
        const int dx = int(std::lround(handleOffset(m.freeIndex) * zoom_.zoom));
        m.line->setEnds(zoom_.canvasToReference(fx, fy), world + juce::Point<int>(dx, 0));
    }
}

t_object *PatcherComponent::reconnectMovedEnd(MovedCordEnd &m, t_object *box, int index, bool moved) {
    if (!m.fixed) return nullptr;
    t_object *fixed = m.fixed->box();
    t_object *ctl = controller();
    t_object *cord = cordFromOutlet_ ? editing::connectBoxes(ctl, fixed, m.fixedIndex, box, index)
                                     : editing::connectBoxes(ctl, box, index, fixed, m.fixedIndex);
    if (!cord) return nullptr;
    if (m.paintMethod) object_attr_setsym(cord, gensym("defpaintmethod"), m.paintMethod);
    if (!m.midpoints.empty()) {
        // A moved cord keeps its bends, with one more where its end was
        // picked up.
        std::vector<t_atom> points = m.midpoints;
        if (moved) {
            t_atom p[2];
            atom_setfloat(p, handleDragPoint_.x);
            atom_setfloat(p + 1, handleDragPoint_.y);
            points.insert(cordFromOutlet_ ? points.end() : points.begin(), p, p + 2);
        }
        jpatchline_setmidpoints(cord, t_atom_long(points.size()), points.data());
    }
    if (m.state) jpatchline_applystatedictionary(cord, m.state);
    return cord;
}

void PatcherComponent::finishHandleDrag(BoxComponent *target, int index, bool putBack) {
    t_object *ctl = controller();
    BoxComponent *start = handleStartBox_.getComponent();
    const bool back = putBack || (target && target == start && index == handleStartIndex_);
    std::vector<t_object *> made;
    if (back) {
        // The cords come back as they were and the step is dropped: the
        // patcher is as it was before the press.
        if (moveNotDuplicate_ && start)
            for (MovedCordEnd &m : movedEnds_) made.push_back(reconnectMovedEnd(m, start->box(), m.freeIndex, false));
        if (transactionOpen_) jpatchercontroller_canceltransaction(ctl, 1);
    } else {
        if (target)
            for (MovedCordEnd &m : movedEnds_)
                made.push_back(reconnectMovedEnd(m, target->box(), index + m.freeIndex - handleStartIndex_, true));
        const bool any = std::any_of(made.begin(), made.end(), [](t_object *c) { return c != nullptr; });
        if (transactionOpen_) {
            if (!any) jpatchercontroller_renametransaction_tr(ctl, "removeline");
            jpatchercontroller_endtransaction(ctl);
        }
    }
    transactionOpen_ = false;
    for (MovedCordEnd &m : movedEnds_)
        if (m.state) object_free(m.state);
    movedEnds_.clear();
    handleDragSeveral_ = moveNotDuplicate_ = false;
    handleStartBox_ = nullptr;
    handleStartIndex_ = 0;
    ioSpacing_ = 0;
    for (t_object *cord : made)
        if (PatchlineComponent *c = cord ? getPatchlineComponent(cord) : nullptr) cordSelection.addToSelection(c);
}

} // namespace tessel::patcherview
