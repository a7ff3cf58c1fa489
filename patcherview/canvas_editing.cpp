// What the canvas of an unlocked view changes in its patcher: selecting by
// rectangle, moving and sizing the selected boxes, the edit commands
// (duplicate, clear, cut, copy, paste) and making a new object box at a
// point. Every change goes through the patcher's editing
// controller, one transaction per gesture, so that one gesture is one step.
//
// A quick double click on the background makes an object box at the point
// (snapped with "gridsnap") and starts its text; a drag near the edge of the
// patcher's "openrect" resizes it; moving a box over one whose object answers
// "testdragoverfeedback" badges it (canvas_overlays.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/box_sizing_component.h"
#include "patcherview/canvas_overlays.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patchline_component.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/transactions.h"
#include "tessel/uikit/elements.h"
#include "uikit/colour/colour_panel.h"

namespace tessel::patcherview {

namespace {

// The word of the element table "things" for a kind of thing.
std::string thingWord(const char *id) {
    // When the lookup fails or gives no text, the id itself is the word, so a transaction title
    // never ends in a blank.
    const char *text = nullptr;
    if (elements_lookup(gensym("things"), gensym(id), &text) == KERNEL_ERR_NONE && text) return text;
    return id;
}

// Moving, sizing and the badge tests all choose their rectangle here, so a gesture works on the
// layout the view is showing.
t_symbol *rectAttrOf(bool presentation) { return gensym(presentation ? "presentation_rect" : "patching_rect"); }

// False when the attribute can't be read or holds fewer than four atoms. r is then left as it was,
// and callers pass over the box. The atoms belong to this function and are freed on both ways out.
bool readRect(t_object *box, t_symbol *attr, t_rect &r) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(box, attr, &ac, &av) != KERNEL_ERR_NONE || ac < 4 || !av) {
        sysmem_freeptr(av);
        return false;
    }
    r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    sysmem_freeptr(av);
    return true;
}

// The rectangle a gesture starts from is kept on the component. Each later step is worked out from
// it and the total offset, so rounding in one step doesn't carry into the next. clearStart has to
// remove every key written here.
void setStart(BoxComponent &c, const t_rect &r) {
    auto &p = c.getProperties();
    p.set("start_x", r.x);
    p.set("start_y", r.y);
    p.set("start_width", r.width);
    p.set("start_height", r.height);
    p.set("sizing_box", true);
}

// start_fontsize goes too, though setStart doesn't write it: sizeBoxes adds it when it first
// scales a font. Left behind, it would make the next sizing gesture put back an old font size.
void clearStart(BoxComponent &c) {
    auto &p = c.getProperties();
    for (const char *k : {"sizing_box", "start_x", "start_y", "start_width", "start_height", "start_fontsize"})
        p.remove(k);
}

// The boxes whose badges the last feedback step showed for a box under
// them, in whichever canvas; shared by every canvas.
std::vector<t_object *> &badgedBoxes() {
    // These are bare pointers to boxes that may be gone by the next step, so they are compared
    // with other pointers and not called upon.
    static std::vector<t_object *> boxes;
    return boxes;
}

// The box, or the object it holds, when it answers the question itself.
t_object *respondsTo(t_object *box, t_symbol *selector) {
    // The box is asked before the object it holds, and the first one that answers is taken. A
    // method equal to method_false counts as no method, just as null does.
    for (t_object *o : {box, jbox_get_object(box)}) {
        if (!o || !object::isLiveObject(o)) continue;
        method m = object_getmethod(o, selector);
        if (m && m != reinterpret_cast<method>(method_false)) return o;
    }
    return nullptr;
}

// The question has a direction: the first box is asked about the second. updateDragoverFeedback
// asks it both ways, once for boxes lying under a moving box and once for a moving box that reacts
// itself.
bool reactsTo(t_object *box, t_object *other) {
    t_object *o = respondsTo(box, gensym("testdragoverfeedback"));
    return o && object_method(o, gensym("testdragoverfeedback"), other) != nullptr;
}

bool isBadged(const std::vector<t_object *> &v, t_object *o) { return std::find(v.begin(), v.end(), o) != v.end(); }

} // namespace

// Null while there is no patcher, in which case withControllerView doesn't run its edit.
t_object *PatcherComponent::controller() const { return patcher_ ? jpatcher_get_controller(patcher_) : nullptr; }

// Without a rectangle every eligible box counts as hit, which is how selectAll uses it. The
// selection is built whole and then replaced, so a box passed over because of its layer, a locked
// background or the presentation drops out of it.
void PatcherComponent::selectInRect(bool includeCords, const juce::Rectangle<int> *worldRect, bool toggle) {
    if (isLocked()) return;
    const bool presentation = isPresentation();
    if (presentation) includeCords = false;
    // The component's bounds are shrunk by this much before the test, so a rectangle that only
    // grazes the rim doesn't take the box. It grows with the zoom, as the bounds do: at a zoom of
    // 2 it is twice kBoxMargin.
    const int m = int(std::lround(kBoxMargin * zoom_.zoom));
    // With toggle, a hit reverses the state the thing had when the drag began, and a miss keeps
    // that state. Comparing with the stored state and not the present one matters because the
    // rectangle can pass over the same thing many times in one drag.
    auto taken = [&](SelectableComponent &c, bool hit) {
        const bool before = bool(c.getProperties().getWithDefault("selected_at_drag_start", false));
        return toggle ? hit != before : hit;
    };
    juce::Array<SelectableComponent *> boxes;
    const bool bgLocked = object_attr_getlong(patcher_, gensym("bglocked")) != 0;
    for (auto &c : boxes_) {
        t_object *box = c->box();
        // A background box depends on its own layer and on bglocked; any other box depends on the
        // box layer alone.
        if (jbox_get_background(box)) {
            if (bgLocked || !layer(kBackgroundBoxLayer).isVisible()) continue;
        } else if (!layer(kBoxLayer).isVisible()) {
            continue;
        }
        if (presentation && !jbox_get_presentation(box)) continue;
        bool hit = true;
        if (worldRect) {
            const juce::Rectangle<int> inner = c->getBoundsInParent().reduced(m);
            // Shrinking can leave nothing of a very small component, and then it isn't hit.
            hit = inner.getWidth() > 0 && inner.getHeight() > 0 && worldRect->intersects(inner);
        }
        if (taken(*c, hit)) boxes.add(c.get());
    }
    boxSelection.setSelection(boxes);
    // The cord selection is left as it stands when cords aren't asked for, so a caller that wants
    // it empty clears it first, as selectAll does.
    if (!includeCords || !layer(kCordLayer).isVisible()) return;
    juce::Array<SelectableComponent *> cords;
    for (auto &c : cords_) {
        int segment = 0;
        const bool hit = !worldRect || c->hitTestRect(*worldRect, segment);
        if (taken(*c, hit)) cords.add(c.get());
    }
    cordSelection.setSelection(cords);
}

// With no box selected nothing starts: no transaction is opened and moving_ stays false, so a
// moveBoxes that follows returns at once.
void PatcherComponent::beginMovingSelection(int byMouse) {
    std::vector<BoxComponent *> boxes;
    for (SelectableComponent *s : boxSelection)
        if (auto *b = dynamic_cast<BoxComponent *>(s)) boxes.push_back(b);
    if (boxes.empty()) return;
    beginMovingBoxes(boxes, symbol_tr(gensym("Move"))->s_name, byMouse);
}

// Sets up all that moveBoxes relies on: the open transaction, the start rectangles and
// movingArray_. endMovingBoxes has to follow, as it closes the transaction. Called during a move,
// this ends that move and begins no new one.
void PatcherComponent::beginMovingBoxes(const std::vector<BoxComponent *> &boxes, const char *name, int byMouse) {
    if (moving_) {
        endMovingBoxes();
        return;
    }
    // If a transaction is already open the move joins it, and endBoxDrag closes it all the same.
    if (!transactionOpen_) {
        char title[256];
        std::snprintf(title, sizeof title, "%s %s", name, thingWord(boxes.size() == 1 ? "box" : "boxes").c_str());
        jpatchercontroller_begintransaction_tr(controller(), title);
        transactionOpen_ = true;
    }
    t_symbol *attr = rectAttrOf(isPresentation());
    // The order is reversed, so the last selected box comes first in movingArray_, and moveBoxes
    // measures the cords' step on that first one. A box whose rectangle can't be read isn't added
    // and so doesn't move. Entries can turn null later when a component is deleted, hence the
    // tests in the loops over the array.
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        t_rect r{};
        if (!*it || !readRect((*it)->box(), attr, r)) continue;
        setStart(**it, r);
        movingArray_.push_back(*it);
    }
    findDragoverResponders();
    moving_ = true;
    // This needs movingArray_ to be complete, since the cords that go along are found from the
    // boxes in it.
    translateWhileMoving(true);
    firstMoveStep_ = true;
    lastMoveDx_ = lastMoveDy_ = 0;
    tellListeners([this, byMouse](PatcherComponentListener &l) { l.boxesMoveStarted(*this, byMouse); });
    notifyView("startmoveboxes");
    dragFlag_ = true;
}

// dx and dy are totals in canvas units since the gesture began, not steps since the last call.
// Each box goes to its start position plus the total, so a second call with the same values leaves
// it in place.
void PatcherComponent::moveBoxes(double dx, double dy) {
    if (!moving_ || movingArray_.empty()) return;
    const bool presentation = isPresentation();
    const bool both = object_attr_getlong(view_, gensym("movebothrects")) != 0;
    const bool patching = both || !presentation, presenting = both || presentation;
    // Shift holds the smaller offset at zero until it reaches 10 units: 40, 6 becomes 40, 0, while
    // 40, 12 passes unchanged. Equal offsets take the second branch, so 5, 5 becomes 5, 0.
    if (juce::ModifierKeys::currentModifiers.isShiftDown()) {
        if (std::abs(dy) > std::abs(dx)) {
            if (std::abs(dx) < 10) dx = 0;
        } else if (std::abs(dy) < 10) {
            dy = 0;
        }
    }
    // One rectangle over the moving boxes' old and new places first: the
    // toolkit then folds each box's own repaint into it instead of keeping
    // a list of rectangles that grows (and is searched) with every box.
    const double z = zoom_.zoom;
    // The step since the last call, in pixels: a total going from 10 to 14 at a zoom of 1.5 gives
    // 6. It comes after the Shift test so that it matches what the boxes really do.
    const juce::Point<int> step(int(std::lround((dx - lastMoveDx_) * z)), int(std::lround((dy - lastMoveDy_) * z)));
    juce::Rectangle<int> span;
    for (auto &c : movingArray_)
        if (c) span = span.isEmpty() ? c->getBoundsInParent() : span.getUnion(c->getBoundsInParent());
    if (!span.isEmpty()) world_->repaint(span.getUnion(span + step));
    lastMoveDx_ = dx;
    lastMoveDy_ = dy;
    t_object *ctl = controller();
    // The cords' bends go with the boxes, by the first box's step.
    t_rect firstBefore{}, firstAfter{};
    t_object *first = movingArray_.front() ? movingArray_.front()->box() : nullptr;
    // The step for the bends is measured on the box before and after the edit, so it is what the
    // controller really did and not what was asked. Bends belong to the patching layout: when only
    // the presentation rectangle moves, none are shifted.
    const bool trackFirst = patching && first && readRect(first, rectAttrOf(false), firstBefore);
    // The line updates wait until all the boxes have their new places, so a cord between two of
    // them isn't worked out with one old end and one new. Begin and end have to stay paired, which
    // is why the loop between them skips boxes but never returns.
    jpatcher_deferlineupdates_begin(patcher_);
    for (auto &c : movingArray_) {
        if (!c) continue;
        auto &p = c->getProperties();
        const double x = double(p.getWithDefault("start_x", 0.0)) + dx;
        const double y = double(p.getWithDefault("start_y", 0.0)) + dy;
        // Pass 0 writes the patching rectangle, pass 1 the presentation one. With movebothrects
        // both get the same x and y, taken from the start of the shown rectangle, while each keeps
        // its own width and height.
        for (int which = 0; which < 2; ++which) {
            if ((which == 0 && !patching) || (which == 1 && !presenting)) continue;
            t_symbol *attr = rectAttrOf(which == 1);
            t_rect now{};
            if (!readRect(c->box(), attr, now)) continue;
            // setboxrect reads its atoms by position: attribute, mode, box, x, y, width, height.
            // sizeBoxes fills the same seven places with another mode.
            t_atom av[7];
            atom_setsym(av, attr);
            atom_setlong(av + 1, 1);
            atom_setobj(av + 2, c->box());
            atom_setfloat(av + 3, x);
            atom_setfloat(av + 4, y);
            atom_setfloat(av + 5, now.width);
            atom_setfloat(av + 6, now.height);
            jpatchercontroller_setboxrect(ctl, 7, av);
        }
    }
    jpatcher_deferlineupdates_end(patcher_);
    tellListeners([this](PatcherComponentListener &l) { l.boxesMoved(*this); });
    if (trackFirst && readRect(first, rectAttrOf(false), firstAfter) &&
        (firstAfter.x != firstBefore.x || firstAfter.y != firstBefore.y)) {
        std::vector<t_atom> moved = movingBoxAtoms();
        // The cords between moved boxes; a cord to a box that stays keeps
        // its bends.
        std::vector<t_object *> bent;
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (jpatcher_linesconnectedto(patcher_, t_atom_long(moved.size()), moved.data(), &ac, &av) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < ac; ++i)
                if (auto *cord = static_cast<t_object *>(atom_getobj(av + i)); cord && jpatchline_get_nummidpoints(cord) > 0)
                    bent.push_back(cord);
            sysmem_freeptr(av);
        }
        // Unlike dx and dy, this is the step since the previous call, because firstBefore is read
        // anew each time. For totals of 10 and then 14 the bends shift by 10 and then by 4. The
        // flag is 1 on the first step of a move and 0 after it.
        for (t_object *cord : bent)
            jpatchercontroller_offsetmidpoints(ctl, firstMoveStep_ ? 1 : 0, cord, firstAfter.x - firstBefore.x,
                                             firstAfter.y - firstBefore.y);
    }
    firstMoveStep_ = false;
    updateDragoverFeedback(false);
}

// The order matters: listeners hear of the end while movingArray_ is still filled, the badges are
// taken off by walking that array, and endBoxDrag empties it last.
void PatcherComponent::endMovingBoxes() {
    if (moving_) {
        tellListeners([this](PatcherComponentListener &l) { l.boxesMoveEnded(*this); });
        moving_ = false;
    }
    notifyView("endmoveboxes");
    updateDragoverFeedback(true);
    endBoxDrag();
}

// The common end of moving and sizing. It may be called with nothing in progress: it then clears
// the state, and closes a transaction only if one is open.
void PatcherComponent::endBoxDrag() {
    const bool had = !movingArray_.empty();
    t_rect span{0, 0, 0, 0};
    if (had) {
        std::vector<t_atom> boxes = movingBoxAtoms();
        // The span has to be taken now, because the array it comes from is emptied below, while
        // the scrolling that uses it comes last.
        if (!boxes.empty()) jpatcher_boxspan(patcher_, view_, t_atom_long(boxes.size()), boxes.data(), &span);
    }
    for (auto it = movingArray_.rbegin(); it != movingArray_.rend(); ++it)
        if (*it) {
            clearStart(**it);
            (*it)->repaint();
        }
    translateWhileMoving(false);
    movingArray_.clear();
    dragoverResponders_.clear();
    if (transactionOpen_) {
        jpatchercontroller_endtransaction(controller());
        transactionOpen_ = false;
    }
    dragFlag_ = false;
    // With no boxes in the gesture there is nothing to bring into view, so the canvas is neither
    // laid out nor scrolled.
    if (!had) return;
    // Boxes taken out of sight (the arrow keys go on past the edge) are
    // scrolled back into view.
    const t_rect visible = visibleCanvasArea();
    // Any overlap counts as in sight, but edges that merely touch don't. If the visible part runs
    // from x 0 to 800, a span from 790 to 850 is in sight and one starting at 800 isn't.
    const bool inSight = span.width > 0 && span.height > 0 && span.x < visible.x + visible.width &&
                         visible.x < span.x + span.width && span.y < visible.y + visible.height &&
                         visible.y < span.y + span.height;
    if (inSight) layoutCanvas();
    else scrollToShowRect(span, true);
}

// Turning it on records every component it touches, and turning it off undoes just those. The
// boxes, handles or cords could have changed in between, so the set isn't worked out a second
// time. A null entry is a component deleted meanwhile.
void PatcherComponent::translateWhileMoving(bool on) {
    if (!on) {
        for (auto &c : translated_)
            if (c) c->setTranslatingMoves(false);
        for (auto &c : picturedCords_)
            if (c) c->setCachedPicture(false);
        translated_.clear();
        picturedCords_.clear();
        return;
    }
    std::vector<t_atom> boxes;
    std::unordered_set<t_object *> moving;
    for (auto &c : movingArray_) {
        if (!c) continue;
        moving.insert(c->box());
        translated_.emplace_back(c.getComponent());
        // The sizing handles are components of their own in another layer, so they have to be
        // listed beside their box to move with it.
        auto handles = sizingHandles_.find(c.getComponent());
        if (handles != sizingHandles_.end())
            for (auto &h : handles->second) translated_.emplace_back(h.get());
        t_atom a;
        atom_setobj(&a, c->box());
        boxes.push_back(a);
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (!boxes.empty() &&
        jpatcher_linestouching(patcher_, t_atom_long(boxes.size()), boxes.data(), &ac, &av) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < ac; ++i)
            if (PatchlineComponent *cord = getPatchlineComponent(static_cast<t_object *>(atom_getobj(av + i)))) {
                translated_.emplace_back(cord);
                // A cord between two moving boxes only moves: it is drawn
                // from a picture until the move ends, rather than stroked
                // again at every step. A long cord's picture would cost more
                // memory than it saves.
                const bool onlyMoves = moving.count(jpatchline_get_box1(cord->cord())) != 0 &&
                                       moving.count(jpatchline_get_box2(cord->cord())) != 0;
                // A cord that already has a picture isn't recorded, so the end of the move doesn't
                // take away a picture that the move didn't make.
                if (onlyMoves && cord->getWidth() * cord->getHeight() <= kMovedCordPictureArea &&
                    !cord->hasCachedPicture()) {
                    cord->setCachedPicture(true);
                    picturedCords_.emplace_back(cord);
                }
            }
        sysmem_freeptr(av);
    }
    for (auto &c : translated_)
        if (c) c->setTranslatingMoves(true);
}

// Run once as a gesture begins, so that each step asks these few boxes and not the whole patcher.
// The pointers can outlive their boxes, so updateDragoverFeedback checks that each is live before
// using it.
void PatcherComponent::findDragoverResponders() {
    dragoverResponders_.clear();
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
        if (respondsTo(b, gensym("testdragoverfeedback"))) dragoverResponders_.push_back(b);
}

// The name comes from the box's address, so two boxes that exist together can't share one: a box
// at 0x1A2B gives "1a2b_dofbadge".
juce::String PatcherComponent::dragoverBadgeName(t_object *box) {
    return juce::String::toHexString(juce::pointer_sized_int(box)).toLowerCase() + "_dofbadge";
}

// The list keeps ownership of the badge, so the pointer holds only until removeDragoverBadge is
// called for the same box.
DragoverFeedbackBadgeComponent *PatcherComponent::dragoverBadge(t_object *box) const {
    for (auto &b : dragoverBadges_)
        if (b.box == box) return b.badge.get();
    return nullptr;
}

// The badge sits on box, while other, or the object it holds, supplies the drawing. A box has at
// most one badge: when one is there already, it is only fitted to the box's present place.
void PatcherComponent::showDragoverBadge(BoxComponent &box, t_object *other) {
    if (DragoverFeedbackBadgeComponent *badge = dragoverBadge(box.box())) {
        badge->updateZoomedBounds();
        return;
    }
    auto badge = std::make_unique<DragoverFeedbackBadgeComponent>(box, respondsTo(other, gensym("drawdragoverfeedback")));
    badge->setName(dragoverBadgeName(box.box()));
    layer(kPatchingOverlayLayer).addAndMakeVisible(*badge);
    badge->updateZoomedBounds();
    badge->repaint();
    dragoverBadges_.push_back({box.box(), std::move(badge)});
}

// Erasing the entry destroys the badge, and a JUCE component leaves its parent when destroyed, so
// the layer needs no call of its own. A box without a badge is passed over.
void PatcherComponent::removeDragoverBadge(t_object *box) {
    auto it = std::find_if(dragoverBadges_.begin(), dragoverBadges_.end(), [box](auto &b) { return b.box == box; });
    if (it != dragoverBadges_.end()) dragoverBadges_.erase(it);
}

// Works in two passes. The first badges a moving box when a reacting box under it says yes; the
// second lets a moving box that reacts itself badge the boxes under it. When ending, the first
// pass only removes and the second has nothing to go through, so the badges of both go.
void PatcherComponent::updateDragoverFeedback(bool ending) {
    if (!ending && !moving_ && !resizing_) return;
    // Without a box that reacts there is nothing to ask, and a badge left
    // from before goes.
    if (!ending && dragoverResponders_.empty() && dragoverBadges_.empty()) return;
    t_symbol *attr = rectAttrOf(isPresentation());
    std::vector<t_object *> remembered, badged;
    for (auto &c : movingArray_) {
        if (!c) continue;
        t_object *d = c->box();
        bool answered = false;
        t_rect dr{};
        if (!ending && readRect(d, attr, dr))
            for (t_object *m : dragoverResponders_) {
                if (!object::isLiveObject(m) || !jbox_intersectsrect(m, attr, dr)) continue;
                // A moving box that reacts is in the responder list as well and meets its own
                // rectangle here. That is how the second pass learns of it; it isn't asked about
                // itself.
                if (m == d) {
                    remembered.push_back(d);
                } else if (reactsTo(m, d)) {
                    showDragoverBadge(*c, m);
                    answered = true;
                }
            }
        if (ending || !answered) removeDragoverBadge(d);
    }
    // A moved box that reacts itself marks the boxes it now lies on.
    for (t_object *r : remembered) {
        t_rect rr{};
        if (!readRect(r, attr, rr)) continue;
        for (t_object *q : dragoverResponders_) {
            if (q == r || !object::isLiveObject(q) || !jbox_intersectsrect(q, attr, rr) || !reactsTo(r, q)) continue;
            if (BoxComponent *qc = getBoxComponent(q)) {
                showDragoverBadge(*qc, r);
                badged.push_back(q);
            }
        }
    }
    // Only second-pass badges are in this list: a box marked in the last step and not in this one
    // loses its badge. The first pass has already cleared its own.
    for (t_object *b : badgedBoxes())
        if (!isBadged(badged, b)) removeDragoverBadge(b);
    badgedBoxes() = badged;
}

// One call is a whole gesture with its own transaction. During a move it does nothing, because
// beginMovingSelection would end that move.
void PatcherComponent::nudgeSelection(double dx, double dy) {
    if (boxSelection.getNumSelected() == 0 || moving_) return;
    beginMovingSelection(0);
    moveBoxes(dx, dy);
    endMovingBoxes();
}

void PatcherComponent::deleteSelection() {
    std::vector<t_atom> boxes = selectedBoxAtoms(), cords;
    for (SelectableComponent *c : cordSelection) {
        t_atom a;
        atom_setobj(&a, c->getObject());
        cords.push_back(a);
    }
    if (boxes.empty() && cords.empty()) return;
    // Both lists are filled before this, since it empties the selections they are read from.
    deselectAll();
    t_object *ctl = controller();
    const bool both = !boxes.empty() && !cords.empty();
    // Two removals need a transaction around them to count as one step; a single removal is left
    // to the controller's own call.
    if (both) jpatchercontroller_begintransaction_tr(ctl, "delete");
    // Cords go first, while the boxes at their ends are still there.
    if (!cords.empty()) jpatchercontroller_removelines(ctl, t_atom_long(cords.size()), cords.data());
    if (!boxes.empty()) jpatchercontroller_removeobjects(ctl, t_atom_long(boxes.size()), boxes.data());
    if (both) jpatchercontroller_endtransaction(ctl);
}

// x and y are canvas coordinates, and 0, 0 means that no point was given: the box then goes to the
// middle of the visible part. Null comes back when the description can't be parsed or nothing is
// made.
t_object *PatcherComponent::newObjectAtPoint(double x, double y, long modifiers) {
    if (editingBox_) editingBox_->endTextEditing();
    if (x == 0 && y == 0) {
        double visible[4] = {0, 0, 0, 0};
        object_method(view_, gensym("getvisiblecanvasrect"), visible);
        // The four values are x, y, width and height, so a visible area of 100, 50, 800, 600 gives
        // the point 500, 350.
        x = visible[0] + visible[2] / 2;
        y = visible[1] + visible[3] / 2;
    }
    char text[160];
    std::snprintf(text, sizeof text, "@patching_position %.2f %.2f @tesselclass newobj @orderfront 1", x, y);
    t_dictionary *box = dictionary_sprintf("%s", text);
    if (!box) return nullptr;
    const bool mechanics = preferences_getlong("patchingmechanics") != 0;
    // The two values differ only in the bit 0x400. It is added when the preference is on, the view
    // isn't a presentation and modifiers contains the value 2.
    const t_atom_long flags = mechanics && !isPresentation() && (modifiers & 2) ? 0x451 : 0x51;
    juce::Component::SafePointer<PatcherComponent> self(this);
    // Told the view, the controller puts a box made in the presentation
    // into it, and connects one made with Shift to the view's selection.
    t_object *ctl = controller();
    jpatchercontroller_setpatcherview(ctl, view_);
    t_object *made = jpatchercontroller_createobject(ctl, box, flags);
    if (self) jpatchercontroller_setpatcherview(ctl, nullptr);
    // The description is freed here whether or not an object came of it.
    object_free(box);
    // Making the object can delete this canvas, so self is tested before any member is used again.
    // The new object is still handed back.
    if (!self || !made) return made;
    if (BoxComponent *c = getBoxComponent(made)) {
        boxSelection.deselectAll();
        c->beginTextEditing(nullptr);
    }
    return made;
}

// The handles are rebuilt from nothing each time, so the same call serves a box that was selected
// and one that was deselected. Items that aren't boxes are passed over.
void PatcherComponent::updateSizingHandles(SelectableComponent *item) {
    auto *box = dynamic_cast<BoxComponent *>(item);
    if (!box) return;
    auto &handles = sizingHandles_[box];
    handles.clear();
    // The scaling tool's own handles stand in for the grow handles.
    if (!box->isSelected() || isLocked() || scalingTool_) {
        sizingHandles_.erase(box);
        return;
    }
    t_object *b = box->box();
    // Handles are numbered clockwise from the top left: 0, 2, 4 and 6 are corners, 1, 3, 5 and 7
    // the top, right, bottom and left edges. sizeBoxes reads the same numbers to tell which edges
    // to move.
    const bool growy = jbox_get_growy(b) != 0, growboth = jbox_get_growboth(b) != 0;
    std::vector<int> kinds;
    if (isPresentation()) {
        if (!growy) kinds.insert(kinds.end(), {3, 7});
        if (growboth) kinds.insert(kinds.end(), {1, 5});
        if (growy || growboth) kinds.insert(kinds.end(), {0, 2, 4, 6});
    } else if (growy || growboth) {
        kinds = {0, 2, 4, 6};
    } else {
        // Width only: the corner places move the side edges.
        kinds = {7, 3, 3, 7};
    }
    // Where the handle stands and what it does differ only for width-only boxes in the patching
    // layout. Places 0, 2, 4, 6 pair with kinds 7, 3, 3, 7, so both left corners move the left
    // edge and both right corners the right edge.
    const int places[] = {0, 2, 4, 6};
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int place = isPresentation() || growy || growboth ? kinds[i] : places[i];
        auto handle = std::make_unique<BoxSizingComponent>(*box, kinds[i], place);
        layer(kEditingAidLayer).addAndMakeVisible(*handle);
        handle->updateZoomedBounds();
        handles.push_back(std::move(handle));
    }
}

// Unlike a second beginMovingBoxes, which only ends the move, a call during sizing ends the old
// gesture and goes on to begin a new one.
void PatcherComponent::beginSizingSelection(int handle) {
    std::vector<BoxComponent *> boxes;
    for (SelectableComponent *s : boxSelection)
        if (auto *b = dynamic_cast<BoxComponent *>(s)) boxes.push_back(b);
    if (boxes.empty()) return;
    if (resizing_) endSizingBoxes();
    if (!transactionOpen_) {
        jpatchercontroller_begintransaction_tr(controller(), boxes.size() == 1 ? "sizebox" : "sizeboxes");
        transactionOpen_ = true;
    }
    t_symbol *attr = rectAttrOf(isPresentation());
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
        t_rect r{};
        if (!readRect((*it)->box(), attr, r)) continue;
        setStart(**it, r);
        movingArray_.push_back(*it);
    }
    findDragoverResponders();
    resizing_ = true;
    sizingHandle_ = handle;
    dragFlag_ = true;
    tellListeners([this, handle](PatcherComponentListener &l) { l.boxesSizeStarted(*this, handle); });
}

// Adjusts the edges to the ratio of width to height in start. An edge handle spreads the change
// evenly to both sides; a corner handle changes a dragged edge only, so the opposite corner stays
// put. A start without a positive width and height has no ratio, and the edges are left alone.
void PatcherComponent::constrainProportions(int handle, double &left, double &top, double &right, double &bottom,
                                            const t_rect &start) {
    const double x0 = start.x, y0 = start.y, w0 = start.width, h0 = start.height;
    if (w0 <= 0 || h0 <= 0) return;
    switch (handle) {
    case 1:
    case 5: {
        // A box of 100 by 50 pulled to a height of 80 should be 160 wide. That is 60 more, so half
        // is 30 and each side moves out by 30.
        const double half = ((bottom - top) * w0 / h0 - w0) / 2;
        left = x0 - half;
        right = x0 + w0 + half;
        break;
    }
    case 3:
    case 7: {
        // The same with the width leading: 100 by 50 pulled to 140 wide should be 70 high, so top
        // and bottom each move out by 10.
        const double half = ((right - left) * h0 / w0 - h0) / 2;
        top = y0 - half;
        bottom = y0 + h0 + half;
        break;
    }
    case 4:
        // The side that has grown more in proportion leads. For 100 by 50 at the origin with right
        // at 120 and bottom at 80, the sum is 8000 - 6000, above zero, so the height leads and
        // right becomes 160. With right at 200 and bottom at 60 it is negative, and bottom becomes
        // 100.
        if (w0 * (bottom - y0) + h0 * (x0 - right) > 0) right = left + (bottom - top) * w0 / h0;
        else bottom = top + (right - left) * h0 / w0;
        break;
    // The remaining corners ask the same question, measured from their own fixed corner, so the
    // signs change but the leading side is chosen alike.
    case 2:
        if (w0 * (top - y0 - h0) + h0 * (right - x0) < 0) right = left + (bottom - top) * w0 / h0;
        else top = bottom - (right - left) * h0 / w0;
        break;
    case 6:
        if (w0 * (bottom - y0 - h0) + h0 * (left - x0) > 0) left = right - (bottom - top) * w0 / h0;
        else bottom = top + (right - left) * h0 / w0;
        break;
    case 0:
        if (w0 * (top - y0) + h0 * (x0 - left) < 0) left = right - (bottom - top) * w0 / h0;
        else top = bottom - (right - left) * h0 / w0;
        break;
    default: break;
    }
}

// As in moveBoxes, dx and dy are totals since the gesture began. For each box the handle's edges
// are moved, the proportions applied if wanted, and the result put to the box, which may answer
// with another size.
void PatcherComponent::sizeBoxes(double dx, double dy) {
    if (!resizing_) return;
    const int h = sizingHandle_;
    const bool leftEdge = h == 0 || h == 6 || h == 7, rightEdge = h == 2 || h == 3 || h == 4;
    const bool topEdge = h == 0 || h == 1 || h == 2, bottomEdge = h == 4 || h == 5 || h == 6;
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();
    t_symbol *attr = rectAttrOf(isPresentation());
    t_object *ctl = controller();
    jpatcher_deferlineupdates_begin(patcher_);
    for (auto &c : movingArray_) {
        if (!c) continue;
        t_object *box = c->box();
        if (jbox_get_nogrow(box)) continue;
        const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
        // A box with growy but not growboth keeps its proportions even without Shift.
        const bool proportional = shift || (growy && !growboth);
        // A box that only grows wide scales as a whole, its font with it,
        // while Shift is held.
        const bool widthOnly = !growy && !growboth;
        const bool scalesFont = widthOnly && shift && object_attr_get(box, gensym("fontsize")) != nullptr;
        auto &p = c->getProperties();
        const double startFont = p.getWithDefault("start_fontsize", 0.0);
        // start_fontsize exists only once a step has scaled the font, and it is removed here, so
        // this runs a single time after Shift is let go.
        if (!scalesFont && startFont > 0) {
            // Shift let go: the font is as it was when the gesture began,
            // before the box measures what it needs.
            t_atom size, self;
            atom_setfloat(&size, startFont);
            atom_setobj(&self, box);
            jpatchercontroller_setattrforobjects(ctl, 1, &self, gensym("fontsize"), 0, 1, &size);
            p.remove("start_fontsize");
        }
        const t_rect start{double(p.getWithDefault("start_x", 0.0)), double(p.getWithDefault("start_y", 0.0)),
                           double(p.getWithDefault("start_width", 0.0)), double(p.getWithDefault("start_height", 0.0))};
        double moveL = leftEdge ? dx : 0, moveR = rightEdge ? dx : 0;
        double moveT = topEdge ? dy : 0, moveB = bottomEdge ? dy : 0;
        t_rect out = start;
        // The second pass repeats the sum with the edges corrected by what the box allowed. A box
        // 100 wide that needs at least 60, with its right edge pulled in by 60, wants 40 and gets
        // 60; moveR goes from -60 to -40, and the second pass wants 60 and stops.
        for (int pass = 0; pass < 2; ++pass) {
            double left = start.x + moveL, top = start.y + moveT;
            double right = start.x + start.width + moveR, bottom = start.y + start.height + moveB;
            if (proportional) constrainProportions(h, left, top, right, bottom, start);
            t_rect want{left, top, right - left, bottom - top};
            // The box isn't asked here, as its answer would be for the font it has now and not for
            // the scaled one.
            if (scalesFont) {
                out = want;
                break;
            }
            if (widthOnly) {
                // The pointer's vertical movement is dropped, so any change in height is the box's
                // own answer.
                want.y = start.y;
                want.height = start.height;
            }
            jbox_constrainrect(box, attr, &want, &out);
            // Positive when the box came out larger than wanted. A right or bottom edge then moves
            // out by adding it, a left or top edge by subtracting it.
            const double dw = out.width - want.width, dh = out.height - want.height;
            if (dw == 0 && dh == 0) break;
            // The anchored edge stays where it was.
            if (rightEdge) moveR += dw;
            else if (leftEdge) moveL -= dw;
            if (bottomEdge) moveB += dh;
            else if (topEdge) moveT -= dh;
            // With the left edge dragged, x is counted back from the right edge. A box from 0 to
            // 100 that won't go below 60 gets x 40, so its right side doesn't drift.
            if (leftEdge && dw != 0) out.x = start.x + start.width + moveR - out.width;
        }
        t_atom_long mode = kSetBoxRect;
        if (scalesFont) {
            // Only the first scaling step stores the size, before the controller changes it.
            // Stored again later, it would be an already scaled size and could no longer restore
            // the font.
            if (startFont <= 0) p.set("start_fontsize", object_attr_getfloat(box, gensym("fontsize")));
            mode = kSetBoxRectScalingFont;
        }
        t_atom av[7];
        atom_setsym(av, attr);
        atom_setlong(av + 1, mode);
        atom_setobj(av + 2, box);
        atom_setfloat(av + 3, out.x);
        atom_setfloat(av + 4, out.y);
        atom_setfloat(av + 5, out.width);
        atom_setfloat(av + 6, out.height);
        jpatchercontroller_setboxrect(ctl, 7, av);
    }
    jpatcher_deferlineupdates_end(patcher_);
    tellListeners([this](PatcherComponentListener &l) { l.boxesSized(*this); });
    updateDragoverFeedback(false);
}

void PatcherComponent::endSizingBoxes() {
    if (resizing_) {
        tellListeners([this](PatcherComponentListener &l) { l.boxesSizeEnded(*this); });
        resizing_ = false;
        // 9 lies outside the handle numbers 0 to 7, so it stands for no edge at all.
        sizingHandle_ = 9;
    }
    updateDragoverFeedback(true);
    endBoxDrag();
}

// Components deleted during the gesture are left out, so the result can be shorter than
// movingArray_, or empty.
std::vector<t_atom> PatcherComponent::movingBoxAtoms() const {
    std::vector<t_atom> atoms;
    for (auto &c : movingArray_)
        if (c) {
            t_atom a;
            atom_setobj(&a, c->box());
            atoms.push_back(a);
        }
    return atoms;
}

// A copy as of this moment: callers that deselect take it first and can still pass the boxes on.
std::vector<t_atom> PatcherComponent::selectedBoxAtoms() {
    std::vector<t_atom> atoms;
    for (SelectableComponent *c : boxSelection) {
        t_atom a;
        atom_setobj(&a, c->getObject());
        atoms.push_back(a);
    }
    return atoms;
}

// The focus may be deep inside a box, so the search climbs to the nearest box. If that box belongs
// to another canvas the answer is null, and the climb doesn't go on to a box further out.
BoxComponent *PatcherComponent::getFocusedBoxComponent() {
    for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c; c = c->getParentComponent())
        if (auto *b = dynamic_cast<BoxComponent *>(c)) return &b->canvas() == this ? b : nullptr;
    return nullptr;
}

// In a locked view the focused box takes the command; while a box's text is
// edited its editor does. True when one of them took it.
bool PatcherComponent::routeEditCommand(const char *boxSelector, int editorCommand) {
    if (editingBox_) {
        TextfieldComponent *field = editingBox_->textfieldComponent();
        if (TextfieldTextEditor *editor = field ? field->editor() : nullptr) {
            // The numbers are the ones the callers pass along with their selectors: 0 with bclear,
            // 1 with bpaste, 2 with bcopy and 3 with bcut.
            switch (editorCommand) {
            case 0: editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)); break;
            case 1: editor->paste(); break;
            case 2: editor->copy(); break;
            default: editor->cut(); break;
            }
        }
        // The command counts as taken even when no editor is open, so the canvas never edits its
        // selection while a box is being edited.
        return true;
    }
    if (!isLocked()) return false;
    if (BoxComponent *b = getFocusedBoxComponent()) object_method(b->box(), gensym(boxSelector), view_);
    // True even without a focused box, which keeps the callers from going on to change a locked
    // patcher.
    return true;
}

BoxComponent *PatcherComponent::endEditingBox() {
    if (!editingBox_) return nullptr;
    // Ending can replace the box (a retyped object box): the reference
    // names whichever box stands there afterwards.
    t_dictionary *ref = jpatcher_makeref(patcher_, editingBox_->box());
    juce::Component::SafePointer<PatcherComponent> self(this);
    editingBox_->endTextEditing();
    // Ending the edit can delete this canvas, so self is tested before patcher_ is read. The
    // component is looked up afresh because the old one may have gone with its box.
    auto *box = ref && self ? static_cast<t_object *>(jpatcher_resolveref(patcher_, ref)) : nullptr;
    if (ref) object_free(ref);
    return box && self ? getBoxComponent(box) : nullptr;
}

void PatcherComponent::duplicateSelection() {
    if (isLocked()) return;
    // The box whose text was being edited joins the selection, so it is duplicated with its
    // finished text.
    if (editingBox_)
        if (BoxComponent *c = endEditingBox()) boxSelection.addToSelection(c);
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (atoms.empty()) return;
    cordSelection.deselectAll();
    withControllerView([&](t_object *ctl) {
        jpatchercontroller_duplicateselection(ctl, t_atom_long(atoms.size()), atoms.data());
    });
}

// While a text editor is open the command belongs to its text, even before the lock is considered.
// Otherwise it takes boxes only, and cords end up deselected.
void PatcherComponent::selectAll() {
    TextfieldComponent *field = editingBox_ ? editingBox_->textfieldComponent() : nullptr;
    if (field && field->editor()) {
        field->editor()->selectAll();
        return;
    }
    if (isLocked()) return;
    cordSelection.deselectAll();
    selectInRect(false, nullptr, false);
}

void PatcherComponent::duplicateSelectionInPlace() {
    if (isLocked()) return;
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (atoms.empty()) return;
    cordSelection.deselectAll();
    // With the offset disabled (and the paste point at 0, 0) the copies
    // stand on the boxes, ready to be dragged away.
    withControllerView([&](t_object *ctl) {
        // The call returns the setting it replaces, which is put back after the edit so that later
        // duplicates are offset as before.
        const t_atom_long was = t_atom_long(reinterpret_cast<intptr_t>(object_method(ctl, gensym("disableoffset"), t_atom_long(1))));
        jpatchercontroller_duplicateselection(ctl, t_atom_long(atoms.size()), atoms.data());
        object_method(ctl, gensym("disableoffset"), was);
    });
}

void PatcherComponent::clearSelection() {
    if (routeEditCommand("bclear", 0)) return;
    deleteSelection();
}

// The controller makes the edit in this view: the boxes it makes are
// selected here, and kept in this view's visible part.
void PatcherComponent::withControllerView(const std::function<void(t_object *)> &edit) {
    // The controller is kept in a local because the edit may delete this canvas; the view is then
    // taken back only if the canvas is still there.
    t_object *ctl = controller();
    if (!ctl) return;
    juce::Component::SafePointer<PatcherComponent> self(this);
    jpatchercontroller_setpatcherview(ctl, view_);
    edit(ctl);
    if (self) jpatchercontroller_setpatcherview(ctl, nullptr);
}

void PatcherComponent::pasteClipboard() {
    if (routeEditCommand("bpaste", 1)) return;
    cordSelection.deselectAll();
    withControllerView([](t_object *ctl) {
        t_atom flags;
        atom_setlong(&flags, NEWOBJECTS_BRINGTOFRONT | NEWOBJECTS_SCROLL | NEWOBJECTS_SELECT | NEWOBJECTS_KEEPVISIBLE);
        jpatchercontroller_paste(ctl, gensym("paste"), 1, &flags);
    });
}

void PatcherComponent::contextualPasteClipboard() {
    if (routeEditCommand("bpaste", 1)) return;
    cordSelection.deselectAll();
    // The paste goes where the pointer was last pressed, turned into canvas coordinates, and not
    // where it is now.
    const juce::Point<double> at = zoom_.referenceToCanvas(downPoint_.toFloat());
    withControllerView([&](t_object *ctl) { jpatchercontroller_pasteat(ctl, at.x, at.y); });
}

void PatcherComponent::copySelection() {
    if (routeEditCommand("bcopy", 2)) return;
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (!atoms.empty()) jpatchercontroller_copyselection(controller(), t_atom_long(atoms.size()), atoms.data(), 0);
}

// Unlike copySelection, this isn't passed on to a text editor or a focused box: in a locked view
// it does nothing.
void PatcherComponent::copySelectionCompressed() {
    if (isLocked()) return;
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (!atoms.empty()) jpatchercontroller_copyselection(controller(), t_atom_long(atoms.size()), atoms.data(), 1);
}

void PatcherComponent::cutSelection() {
    if (routeEditCommand("bcut", 3)) return;
    std::vector<t_atom> atoms = selectedBoxAtoms();
    if (atoms.empty()) return;
    // The boxes are already in atoms, so they can be deselected before the controller removes
    // them.
    deselectAll();
    withControllerView([&](t_object *ctl) {
        jpatchercontroller_cutselection(ctl, t_atom_long(atoms.size()), atoms.data());
    });
}

// Anything that isn't a cord is treated as a box here. The view's attribute is reported as
// modified so that whatever watches selectedboxes or selectedlines hears of the change.
void PatcherComponent::selectionChanged(SelectableComponent *item) {
    auto *cord = dynamic_cast<PatchlineComponent *>(item);
    // A selected cord is drawn over the others.
    if (cord) cord->toFront(false);
    if (view_)
        if (t_object *attr = object_attr_get(view_, gensym(cord ? "selectedlines" : "selectedboxes")))
            object_notify(view_, gensym("attr_modified"), attr);
    updateSizingHandles(item);
    // A qelem that is set several times before it runs still runs once, so selecting many cords
    // brings a single refresh.
    if (cord && handleRefresh_) qelem_set(handleRefresh_);
    // A shown colour panel without a client shows the selection's colour.
    if (view_) uikit::colour::colorpanel_followselection(view_);
}

} // namespace tessel::patcherview
