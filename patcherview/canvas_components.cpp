// The canvas's box and cord components, made, placed, updated and removed
// as the view passes on its patcher's notifications. Components stand in
// the patcher's box order, background boxes always below the others.
#include <algorithm>

#include "object/liveness.h"
#include "patcherview/answering_method.h"
#include "patcherview/box_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_deleter_component.h"
#include "patcherview/patchline_handle_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview/view_holder_box_component.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::patcherview {

namespace {

// Fades out a component that is about to go (the proxy stays on screen
// for the fade; the component itself may be deleted at once).
void fadeAway(juce::Component &c, int ms) {
    if (ms > 0 && c.isShowing()) juce::Desktop::getInstance().getAnimator().fadeOut(&c, ms);
}

} // namespace

// Builds and registers the component first, then sets focus, stacking, clicks and visibility, and
// tells the box about the view last, when its component is in place.
void PatcherComponent::addBoxComponent(t_object *box) {
    // A box that already has a component is left alone, and the selection with it, so a repeated
    // call changes nothing.
    if (!box || getBoxComponent(box)) return;
    deselectAll();
    std::unique_ptr<BoxComponent> component = makeBoxComponent(*this, box);
    BoxComponent *c = component.get();
    // The table entry must come before the update calls below: each looks its component up by box
    // and silently does nothing when there is none.
    boxTable_[box] = c;
    boxes_.push_back(std::move(component));
    updateBoxFocus(box);
    placeBoxComponent(box);
    if (isLocked()) updateBoxClicks(box);
    updateBoxVisibility(box);
    c->presentationChanged();
    if (!c->isVisible()) boxSelection.deselect(c);
    c->updateZoomedBounds();
    if (view_) {
        // "internalnewpatcherview" is tried only when the box does not answer "newpatcherview";
        // "patcherview_vis" is sent in either case.
        if (method m = answeringMethod(box, "newpatcherview"))
            reinterpret_cast<void (*)(t_object *, t_object *)>(m)(box, view_);
        else if (method n = answeringMethod(box, "internalnewpatcherview"))
            reinterpret_cast<void (*)(t_object *, t_object *)>(n)(box, view_);
        // The call above may run code that removes the box, which would leave c dangling, so the
        // check goes through the lookup and not through c.
        if (!getBoxComponent(box)) return; // the box went meanwhile
        if (method v = answeringMethod(box, "patcherview_vis"))
            reinterpret_cast<void (*)(t_object *, t_object *)>(v)(box, view_);
    }
    setRelayoutPending();
}

// Puts the component just behind that of the next box in its own layer. For a foreground box
// followed by a background box B and a foreground box C, the loop skips B and the box goes behind
// C. A background box looks only at its immediate successor: if that is a foreground box, or there
// is none, it goes to the front of the background layer.
void PatcherComponent::placeBoxComponent(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return;
    const bool background = jbox_get_background(box) != 0;
    juce::Component &target = layer(background ? kBackgroundBoxLayer : kBoxLayer);
    BoxComponent *behind = nullptr;
    for (t_object *next = jbox_get_nextobject(box); next; next = jbox_get_nextobject(next)) {
        if (background) {
            if (jbox_get_background(next)) behind = getBoxComponent(next);
            break;
        }
        if (!jbox_get_background(next)) {
            behind = getBoxComponent(next);
            break;
        }
    }
    // Also the path taken when a box switches between background and foreground. The component is
    // hidden while it changes layer, and the last line of the method shows it again if the view
    // does not hide the box.
    if (c->getParentComponent() != &target) {
        c->setVisible(false);
        target.addChildComponent(c);
        if (!target.isVisible()) boxSelection.deselect(c);
    }
    // toBehind needs both components under the same parent, and the neighbour may still stand in
    // another layer; then the component goes to the front instead.
    if (behind && behind->getParentComponent() == &target) c->toBehind(behind);
    else c->toFront(false);
    if (jbox_hiddeninview(box, view_) == 0) c->setVisible(true);
}

// Everything that refers to the component lets go of it while it is still alive: gesture, hover,
// inspector button, text edit, badge, selection and table. Only then is it destroyed, so new
// references to a box component need clearing here too.
void PatcherComponent::removeBoxComponent(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return;
    if (mouseDownBox_.getComponent() == c && mouseDownActive_) {
        // The gesture ends here: the release the box will never get.
        const juce::MouseEvent release(juce::Desktop::getInstance().getMainMouseSource(), downPoint_.toFloat(),
                                       modifiersAtDown_, 0, 0, 0, 0, 0, c, c, juce::Time::getCurrentTime(),
                                       downPoint_.toFloat(), juce::Time::getCurrentTime(), 1, false);
        boxMouseUp(release, *c);
    }
    if (hoverComponent() == c) clearHover();
    if (inspectorButton_ && inspectorButton_->box() == c) removeInspectorButton();
    // The edit ends with its box, its text unentered: entering it would
    // remake the very box being taken away. The keys typed next go to the
    // canvas rather than nowhere.
    if (TextfieldComponent *field = c->textfieldComponent(); field && field->editing()) {
        // Read before the edit is abandoned, since ending the edit can change where the focus
        // lies.
        const bool typing = c->hasKeyboardFocus(true);
        field->abandonEditing();
        if (typing && !isLocked() && isShowing()) grabKeyboardFocus();
    }
    if (editingBox_ == c) editingBox_ = nullptr;
    removeDragoverBadge(box);
    c->repaint();
    fadeAway(*c, kFadeMs);
    boxSelection.deselect(c);
    boxTable_.erase(box);
    // Out of the list first, destroyed after: whatever the component's
    // destruction sets off finds the list whole.
    std::unique_ptr<BoxComponent> gone;
    auto it = std::find_if(boxes_.begin(), boxes_.end(), [c](const auto &p) { return p.get() == c; });
    if (it != boxes_.end()) {
        gone = std::move(*it);
        boxes_.erase(it);
    }
    setRelayoutPending();
    // The component is destroyed here, so c must not be used past this point.
    gone.reset();
}

void PatcherComponent::updateBoxVisibility(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return;
    const bool shown = jbox_hiddeninview(box, view_) == 0;
    c->setVisible(shown);
    if (shown) c->repaint();
    setRelayoutPending();
}

void PatcherComponent::updateBoxFocus(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return;
    // In an unlocked view each box may take the keyboard; in a locked one only a box that reports
    // canhilite.
    const bool focus = !isLocked() || jbox_get_canhilite(box);
    c->setWantsKeyboardFocus(focus);
    c->setMouseClickGrabsKeyboardFocus(focus);
}

// Applies ignoreclick in a locked view only. The flag is passed for the component and its children
// alike, so a press on an ignoring box goes through to whatever lies behind it.
void PatcherComponent::updateBoxClicks(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c || !isLocked()) return;
    const bool clicks = !jbox_get_ignoreclick(box);
    c->setInterceptsMouseClicks(clicks, clicks);
}

void PatcherComponent::updateBoxPresentation(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return;
    c->presentationChanged();
    // The presentation change may have hidden the box, and a hidden box must not stay selected.
    if (!c->isVisible()) boxSelection.deselect(c);
}

void PatcherComponent::grabBoxFocus(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return;
    juce::Component *target = c->containedComponent() ? c->containedComponent() : c;
    // The check counts focus held by a child, so a field already being typed in does not lose the
    // keyboard to its parent.
    if (!target->hasKeyboardFocus(true)) target->grabKeyboardFocus();
}

void PatcherComponent::refreshBoxTextField(t_object *box) {
    BoxComponent *c = getBoxComponent(box);
    if (c && c->textfieldComponent()) c->textfieldComponent()->refresh();
}

void PatcherComponent::boxRectChanged(t_object *box) {
    if (BoxComponent *c = getBoxComponent(box)) c->updateZoomedBounds();
    setRelayoutPending();
}

void PatcherComponent::addPatchlineComponent(t_object *cord) {
    if (!cord || getPatchlineComponent(cord)) return;
    auto component = std::make_unique<PatchlineComponent>(*this, cord);
    PatchlineComponent *c = component.get();
    cordTable_[cord] = c;
    cords_.push_back(std::move(component));
    // Added without being shown, so that the cord first appears through the visibility update
    // below, once its bounds are set.
    layer(kCordLayer).addChildComponent(c);
    updatePatchlineVisibility(cord);
    setRelayoutPending();
}

// Cords show only outside presentation. Their "hidden" attribute counts only while the view is
// locked, so an unlocked view still shows such cords for editing.
void PatcherComponent::updatePatchlineVisibility(t_object *cord) {
    PatchlineComponent *c = getPatchlineComponent(cord);
    if (!c) return;
    bool shown = !isPresentation();
    if (shown && isLocked() && object_attr_getlong(cord, gensym("hidden"))) shown = false;
    // Bounds are brought up to date before the cord is shown, so it does not appear at an old
    // place.
    if (shown) c->updateZoomedBounds();
    c->setVisible(shown);
    c->updateBadge();
    setRelayoutPending();
}

void PatcherComponent::patchlineChanged(t_object *cord) {
    PatchlineComponent *c = getPatchlineComponent(cord);
    if (!c) return;
    c->updateZoomedBounds();
    // A cord drawn from its picture while a move carries both its ends only
    // moves: placing it repainted where it was and where it is, and its
    // picture stays (the move's end draws it afresh).
    if (!(c->translatingMoves() && c->hasCachedPicture())) c->repaint();
    c->sendChangeMessage();
    // Handles sit at the cord's ends and have to follow when those move.
    for (auto &h : handles_)
        if (h->cordComponent() == c) h->updateZoomedBounds();
    c->updateBadge();
    setRelayoutPending();
}

void PatcherComponent::removePatchlineComponent(t_object *cord) {
    PatchlineComponent *c = getPatchlineComponent(cord);
    if (!c) return;
    newPatchlines_.erase(std::remove(newPatchlines_.begin(), newPatchlines_.end(), cord), newPatchlines_.end());
    if (hoverComponent() == c) clearHover();
    // The handles drop their pointer to the cord but are not deleted here; the queued refresh does
    // that. A handle being dragged outlives its cord this way, as a moving drag removes the old
    // cords at its first step.
    forgetPatchlineHandleTarget(c);
    if (deleter_ && deleter_->cordComponent() == c) deleter_.reset();
    // Listeners are told while the component still exists, so the pointer they get is valid during
    // the call, but not after this method returns.
    tellListeners([this, c](PatcherComponentListener &l) { l.patchlineRemoved(*this, c); });
    fadeAway(*c, kFadeMs);
    cordSelection.deselect(c);
    cordTable_.erase(cord);
    // The boxes at both ends are repainted now that the cord is gone from the table. An end may be
    // null or have no component left.
    for (t_object *end : {jpatchline_get_box1(cord), jpatchline_get_box2(cord)})
        if (BoxComponent *b = end ? getBoxComponent(end) : nullptr) b->repaint();
    auto it = std::find_if(cords_.begin(), cords_.end(), [c](const auto &p) { return p.get() == c; });
    // Erasing the list entry destroys the component, so this comes after the last use of c.
    if (it != cords_.end()) cords_.erase(it);
    setRelayoutPending();
}

} // namespace tessel::patcherview
