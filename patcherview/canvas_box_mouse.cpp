// The decision for each mouse event on a box: does it belong to the box's
// object, or does the canvas edit the patcher with it? In a locked view, or
// with Ctrl held, or for the box whose object claimed unlocked interaction,
// a press that hits the box goes to the object; otherwise the canvas
// selects the box, a drag moves the selection and a press on an outlet or
// inlet starts a cord. Handlers call out to objects, menus and text
// editing, which may delete the box or the canvas: each watches them and
// stops.
#include "editing/box_drag.h"
#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/box_menus.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/conversions.h"

namespace tessel::patcherview {

namespace {

void setUnlockedInteraction(t_object *view, bool on) {
    if (view) object_attr_setlong(view, gensym("unlockedinteraction"), on ? 1 : 0);
}

// The hit of the box at the event's point, in patcher coordinates.
t_atom_long hitOf(BoxComponent &box, const juce::MouseEvent &e, t_atom_long *index) {
    const juce::Point<double> c = box.getZoom()->componentToCanvas(*e.eventComponent, e.position);
    int part = 0;
    const int code = boxHit(box.box(), box.view(), t_pt{c.x, c.y}, modifierBitsOf(e.mods), &part);
    *index = part;
    return code;
}

} // namespace

BoxComponent *PatcherComponent::interactingBox() const { return interactingBox_.getComponent(); }

bool PatcherComponent::getUnlockedInteraction() const {
    return view_ && object_attr_getlong(view_, gensym("unlockedinteraction")) != 0;
}

bool PatcherComponent::boxMouseEnter(const juce::MouseEvent &, BoxComponent &) {
    if (isLocked()) return true;
    tellListeners([this](PatcherComponentListener &l) { l.boxHoverEntered(*this); });
    return false;
}

bool PatcherComponent::boxMouseMove(const juce::MouseEvent &e, BoxComponent &box) {
    if (isLocked()) {
        if (hoverKind_ == kHitLockedCord) clearHover();
        return true;
    }
    const juce::Point<int> world = e.getEventRelativeTo(world_.get()).getPosition();
    addToMouseTrail(world);
    if (hasNewPatchlines()) {
        // A cord that stays with the pointer between presses follows it
        // over boxes too.
        if (newCord_ && !mouseDownActive_) updateNewCord(world);
        return false;
    }
    t_atom_long index = 0;
    const t_atom_long code = hitOf(box, e, &index);
    // Cords lie over the boxes: one under the pointer is what a press takes,
    // unless the pointer is on an inlet or outlet.
    int segment = 0;
    if (code == kHitNothing || code == kHitBox)
        if (PatchlineComponent *cord = patchlineAt(world, segment)) {
            setHover(kHitCord, cord, segment);
            return false;
        }
    juce::Component::SafePointer<BoxComponent> alive(&box);
    setHover(int(code), &box, int(index));
    if (code == kHitBox) tellListeners([this](PatcherComponentListener &l) { l.boxMouseMove(*this); });
    if (alive) updateInspectorButton(e, box, int(code));
    return false;
}

bool PatcherComponent::boxMouseDown(const juce::MouseEvent &e, BoxComponent &box, int hintKind, int hintIndex,
                                    bool allowEditOnClick) {
    juce::Component::SafePointer<BoxComponent> safeBox(&box);
    const juce::Point<int> world = e.getEventRelativeTo(world_.get()).getPosition();
    clearMouseTrail();
    addToMouseTrail(world);
    if (newCord_) {
        // A press while a cord is being made ends it: connected when it
        // has a target, else let go; in segmented mode it bends there.
        if (segmentedCord_ && e.mods.isAltDown()) removeLastSegmentOfNewCord();
        else if (!e.mods.isCtrlDown() && (hoverKind_ == kHitInlet || hoverKind_ == kHitOutlet) &&
                 dynamic_cast<BoxComponent *>(hoverComponent()))
            completeNewCord(e.mods.isShiftDown());
        else if (segmentedCord_ && !e.mods.isCtrlDown()) addSegmentToNewCord(world);
        else endNewCords(true);
        return false;
    }
    const bool ignoresClicks = jbox_get_ignoreclick(box.box()) != 0;
    mouseDownActive_ = true;
    lockedAtMouseDown_ = isLocked();
    notifyView("startdrag");
    downPoint_ = e.getEventRelativeTo(world_.get()).getPosition();
    rightReleaseMarker_ = false;

    bool forObject = false;
    const bool candidate = !hasNewPatchlines() && hintKind != kHitSizing &&
                           (isLocked() || e.mods.isCtrlDown() ||
                            (&box == interactingBox_.getComponent() && hintKind != kHitInlet && hintKind != kHitOutlet));
    if (candidate) {
        if (ignoresClicks) return false;
        setUnlockedInteraction(view_, true);
        t_atom_long index = 0;
        if (hitOf(box, e, &index) == kHitNothing) setUnlockedInteraction(view_, false);
        else forObject = true;
    }
    if (hintKind != kHitSizing)
        if (PatcherComponent *outer = getOutermostCanvas(); outer && outer->editingCanvas_)
            if (BoxComponent *edited = outer->editingCanvas_->editingBox_) edited->endTextEditing();
    if (!safeBox) return false;
    if (forObject) return true;

    if (hintKind == 0) {
        removeInspectorButton();
        t_atom_long index = 0;
        hitKind_ = int(hitOf(box, e, &index));
        hitIndex_ = int(index);
        if (!layer(kCordLayer).isVisible() && (hitKind_ == kHitInlet || hitKind_ == kHitOutlet)) hitKind_ = kHitBox;
        int segment = 0;
        if (hitKind_ != kHitInlet && hitKind_ != kHitOutlet && !isLocked())
            if (PatchlineComponent *cord = patchlineAt(downPoint_, segment)) {
                // The press is on the cord drawn over the box.
                if (!e.mods.isShiftDown() && !e.mods.isRightButtonDown()) boxSelection.deselectAll();
                pressPatchline(e, *cord, segment);
                lastPoint_ = downPoint_;
                return false;
            }
    } else {
        hitKind_ = hintKind;
        hitIndex_ = hintIndex;
    }
    if (editingBox_ && hintKind != kHitSizing) {
        if (editingBox_ != &box || hitKind_ != kHitOutlet) editingBox_->endTextEditing();
        if (!safeBox) return false;
    }
    setHover(hitKind_, &box, hitIndex_);
    modifiersAtDown_ = e.mods;
    duplicated_ = draggedOut_ = false;
    // The right button on an inlet of an ordinary patcher's box offers the
    // box's inlet menu rather than a cord.
    if (hitKind_ == kHitInlet && e.mods.isPopupMenu() && !isLocked()) {
        t_symbol *ns = object_attr_getsym(patcher_, gensym("classnamespace"));
        if (!ns || !*ns->s_name || ns == gensym("box")) {
            popupInletMenu(box, view_);
            return false;
        }
    }
    if ((hitKind_ == kHitInlet || hitKind_ == kHitOutlet) && !isLocked() && layer(kCordLayer).isVisible()) {
        // A new cord starts from an empty selection: the cord it makes is
        // then the only thing selected, and a Delete meant for it takes
        // nothing else.
        deselectAll();
        const bool segmented = (preferences_getlong("segpatchcords") != 0) != e.mods.isShiftDown();
        beginNewCord(box, hitIndex_, hitKind_ == kHitOutlet, segmented);
        lastPoint_ = e.getEventRelativeTo(world_.get()).getPosition();
        return false;
    }
    if (hitKind_ != kHitNothing && hitKind_ != kHitInlet && hitKind_ != kHitOutlet) {
        mouseDownBox_ = &box;
        tellListeners([this](PatcherComponentListener &l) { l.boxMouseDown(*this); });
    }
    if (mouseDownBox_) {
        const bool selected = boxSelection.isSelected(&box);
        if (!e.mods.isShiftDown() || e.mods.isAltDown()) {
            if (!selected) {
                // Selected cords let go too: the box alone is selected.
                cordSelection.deselectAll();
                boxSelection.selectOnly(&box);
            }
            const bool fromClick = preferences_getlong("selecttextonclick_patching") != 0;
            if ((selected || fromClick) && !e.mods.isShiftDown() && !e.mods.isCtrlDown() && !e.mods.isAltDown() &&
                allowEditOnClick)
                editOnClick_ = true;
        } else if (!selected) {
            boxSelection.addToSelection(&box);
            addedByShiftClick_ = true;
        }
    }
    lastPoint_ = e.getEventRelativeTo(world_.get()).getPosition();
    return false;
}

bool PatcherComponent::boxMouseDrag(const juce::MouseEvent &e, BoxComponent &) {
    if (isCurrentlyBlockedByAnotherModalComponent()) return false;
    if (getUnlockedInteraction()) return true;
    autoscrollForDrag(e);
    const juce::Point<int> at = e.getEventRelativeTo(world_.get()).getPosition();
    if (at == lastPoint_) return false;
    const juce::Point<int> previous = lastPoint_;
    lastPoint_ = at;
    addToMouseTrail(at);
    if (newCord_) {
        updateNewCord(at);
        return false;
    }
    if (hitKind_ == kHitCord) {
        if (segmentCord_) dragCordSegment(previous, at);
        return false;
    }
    if (mouseDownBox_ && hitKind_ == kHitSizing && !isLocked()) {
        if (!resizing_) beginSizingSelection(hitIndex_);
        const double z = zoom_.zoom > 0 ? zoom_.zoom : 1.0;
        sizeBoxes((at.x - downPoint_.x) / z, (at.y - downPoint_.y) / z);
        return false;
    }
    if (!mouseDownBox_ || hitKind_ != kHitBox || isLocked() || draggedOut_) return false;
    if (moving_ && pointerOutsideWindow(e)) {
        dragSelectionOut();
        return false;
    }
    if (modifiersAtDown_.isAltDown() && !duplicated_ && !moving_) {
        // An Alt-drag copies the selection once the pointer has gone 4
        // pixels, and moves the copies: the originals stay where they were.
        if (e.getDistanceFromDragStart() < 4) return false;
        duplicated_ = true;
        if (!transactionOpen_) {
            jpatchercontroller_begintransaction_tr(controller(), "dup");
            transactionOpen_ = true;
        }
        editOnClick_ = false;
        duplicateSelectionInPlace();
    }
    if (!moving_) {
        editOnClick_ = false;
        beginMovingSelection(1);
        if (!moving_) return false;
    }
    const double z = zoom_.zoom > 0 ? zoom_.zoom : 1.0;
    double dx = (at.x - downPoint_.x) / z, dy = (at.y - downPoint_.y) / z;
    if (object_attr_getlong(view_, gensym("gridsnap")) && !movingArray_.empty() && movingArray_.front()) {
        // The first box lands on the grid; the others keep their distance.
        auto &p = movingArray_.front()->getProperties();
        const double x0 = p.getWithDefault("start_x", 0.0), y0 = p.getWithDefault("start_y", 0.0);
        double x = x0 + dx, y = y0 + dy;
        jpatcher_snaptogrid_point(patcher_, &x, &y);
        dx = x - x0;
        dy = y - y0;
    }
    moveBoxes(dx, dy);
    return false;
}

bool PatcherComponent::pointerOutsideWindow(const juce::MouseEvent &e) const {
    const juce::Component *window = getTopLevelComponent();
    return window && !window->getScreenBounds().contains(e.getScreenPosition());
}

// The selection dragged past its window's edge goes on as a drag of copies
// that any patcher window can take; the boxes themselves go back where they
// were, and the move they began records nothing.
void PatcherComponent::dragSelectionOut() {
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (!container || container->isDragAndDropActive()) return;
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (atoms.empty()) return;
    juce::Rectangle<int> span;
    for (SelectableComponent *s : boxSelection)
        if (auto *b = dynamic_cast<BoxComponent *>(s))
            span = span.isEmpty() ? b->getScreenBounds() : span.getUnion(b->getScreenBounds());
    juce::Image picture;
    if (!span.isEmpty() && span.getWidth() < 2048 && span.getHeight() < 2048)
        picture = world_->createComponentSnapshot(world_->getLocalArea(nullptr, span)).convertedToFormat(
            juce::Image::ARGB);
    moveBoxes(0, 0);
    if (transactionOpen_) {
        jpatchercontroller_canceltransaction(controller(), 0);
        transactionOpen_ = false;
    }
    endMovingBoxes();
    draggedOut_ = true;
    const std::string description =
        editing::beginBoxDrag(controller(), t_atom_long(atoms.size()), atoms.data());
    if (description.empty()) return;
    if (picture.isValid()) picture.multiplyAllAlphas(0.6f);
    const juce::Point<int> offset = span.isEmpty() ? juce::Point<int>()
                                                   : span.getPosition() - juce::Desktop::getMousePosition();
    container->startDragging(juce::String(description), this, juce::ScaledImage(picture), true, &offset);
}

bool PatcherComponent::boxMouseUp(const juce::MouseEvent &e, BoxComponent &box) {
    juce::Component::SafePointer<PatcherComponent> self(this);
    if (getUnlockedInteraction()) {
        setUnlockedInteraction(view_, false);
        mouseDownActive_ = false;
        notifyView("enddrag");
        return true;
    }
    const bool hadCords = hasNewPatchlines();
    // A click on an inlet or outlet (no drag) leaves the new cord with the
    // pointer until the next press, as segmented cords and cords that go
    // on from a connection do.
    const bool staysWithPointer = segmentedCord_ || cordCompleted_ || e.mouseWasClicked();
    if (newCord_ && (!staysWithPointer || e.mods.isCtrlDown())) {
        if (e.mods.isCtrlDown()) endNewCords(true);
        else if (!completeNewCord(e.mods.isShiftDown())) endNewCords();
        if (!self) return false;
    }
    const bool moved = moving_;
    if (moved) endMovingBoxes();
    if (!self) return false;
    if (resizing_) endSizingBoxes();
    if (!self) return false;
    if (!hadCords && mouseDownBox_ && hitKind_ == kHitBox && !moved && !resizing_ && !duplicated_ && !draggedOut_ &&
        !isLocked()) {
        if (!e.mods.isShiftDown()) {
            if (!e.mods.isAltDown() && !e.mods.isRightButtonDown()) {
                if (editOnClick_ && mouseDownBox_ && mouseDownBox_->beginTextEditing(nullptr)) {
                    if (!self) return false;
                    deselectAll();
                } else if (mouseDownBox_) {
                    cordSelection.deselectAll();
                    boxSelection.selectOnly(mouseDownBox_.getComponent());
                }
            }
        } else if (!addedByShiftClick_) {
            boxSelection.deselect(&box);
        }
    }
    if (!self) return false;
    if (hitKind_ == kHitCord) {
        // A press on a cord over the box: its segment drag is one step.
        if (transactionOpen_) {
            jpatchercontroller_endtransaction(controller());
            transactionOpen_ = false;
        }
        int segment = 0;
        if (e.mods.isShiftDown() && !addedByShiftClick_)
            if (PatchlineComponent *cord = patchlineAt(downPoint_, segment)) cordSelection.deselect(cord);
        if (segmentCord_) {
            segmentCord_ = nullptr;
            dragFlag_ = false;
            layoutCanvas();
        }
    }
    previousHitKind_ = hitKind_;
    hitKind_ = kHitNothing;
    hitIndex_ = 0;
    mouseDownBox_ = nullptr;
    editOnClick_ = duplicated_ = addedByShiftClick_ = draggedOut_ = false;
    moving_ = false;
    if (!hadCords) tellListeners([this](PatcherComponentListener &l) { l.boxMouseUp(*this); });
    notifyView("enddrag");
    mouseDownActive_ = false;
    return false;
}

bool PatcherComponent::boxMouseExit(const juce::MouseEvent &, BoxComponent &box) {
    if (hoverKind_ != kHitNothing || hoverComponent() || hoverIndex_ != 0) clearHover();
    if (!getUnlockedInteraction() && !isLocked()) {
        box.setMouseCursor(juce::MouseCursor::NormalCursor);
        return false;
    }
    return true;
}

void PatcherComponent::setEditingBox(BoxComponent *box) {
    PatcherComponent *outer = getOutermostCanvas();
    if (outer && outer->editingCanvas_ && outer->editingCanvas_.getComponent() != this)
        outer->editingCanvas_->setEditingBox(nullptr);
    if (editingBox_ && editingBox_ != box) {
        editingBox_->invalidateEditLayers();
        editingBox_->repaint();
    }
    editingBox_ = box;
    if (outer) outer->editingCanvas_ = this;
    if (view_)
        if (t_object *attr = object_attr_get(view_, gensym("editbox")))
            object_notify(view_, gensym("attr_modified"), attr);
}

void PatcherComponent::setInteractingBox(BoxComponent *box) {
    if (interactingBox_.getComponent() == box) return;
    if (interactingBox_) interactingBox_->repaint();
    interactingBox_ = box;
    if (box) box->repaint();
}

bool PatcherComponent::getSelectionColor(juce::Colour &colour) {
    SelectableComponent *first = nullptr;
    if (cordSelection.getNumSelected() > 0) first = cordSelection.getSelectedItem(0);
    else if (boxSelection.getNumSelected() > 0) first = boxSelection.getSelectedItem(0);
    if (!first) return false;
    t_object *o = first->getObject();
    t_symbol *name = object_attr_getsym(o, gensym("colorattrname"));
    t_jrgba c{0, 0, 0, 1};
    object_attr_getcolor(o, name && *name->s_name ? name : gensym("color"), &c);
    colour = juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
    return true;
}

} // namespace tessel::patcherview
