// How a box component takes the mouse, the wheel, the keys and focus: each
// event first goes to the canvas, which decides whether it edits the
// patcher or belongs to the box's object; only then is the object's method
// called by name with the view, the point in box coordinates and the
// modifier bits. Every press opens a user gesture that its release ends.
// A method called out may free the box and its component (a script can
// close the view): each handler watches the component and stops.
#include <algorithm>
#include <vector>

#include "box/tooltip_hit_test.h"
#include "graphics/keyboard.h"
#include "kernel/toolkit_text.h"
#include "object/liveness.h"
#include "patcherview/answering_method.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/preferences.h"
#include "tessel/app/usergesture.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/event_context_scope.h"

namespace tessel::patcherview {

namespace {

using MouseMethod = t_atom_long (*)(t_object *, t_object *, t_pt, long);

// Keys held down in boxes, each once, in the order they were pressed.
std::vector<juce::KeyPress> &heldKeys() {
    // The list lives in a function, so it is built on first use. All boxes share it: a key pressed
    // in one box is seen by the handlers of the others.
    static std::vector<juce::KeyPress> keys;
    return keys;
}

// The screen position a delta drag measures from.
juce::Point<int> deltaOrigin;

// Does nothing when no gesture is open or the current one is of another kind, so a gesture begun
// elsewhere is not closed by a mouse release.
void endMouseGesture() {
    if (t_usergesture *g = usergesture_current(); g && usergesture_kind(g) == USERGESTURE_MOUSE) usergesture_end();
}

} // namespace

// The event position goes from component pixels to canvas units, then becomes relative to the
// box's corner. The component reaches past the box, so points can be negative: a box at x 100 with
// the pointer at canvas x 95 gives -5.
void BoxComponent::getMouseEventInfo(const juce::MouseEvent &e, t_pt &point, long &modifiers) const {
    const juce::Point<double> c = getZoom()->componentToCanvas(*this, e.position);
    const t_rect r = currentRect();
    point = t_pt{c.x - r.x, c.y - r.y};
    modifiers = modifierBitsOf(e.mods);
}

// Calls the object's method for the selector and returns its answer, or 0 when it has none. The
// receiver is looked up along with the method because it need not be the box itself. The call may
// free this component, so nothing after it touches a member.
t_atom_long BoxComponent::sendMouseToObject(const juce::MouseEvent &e, t_symbol *selector) {
    t_pt point{};
    long modifiers = 0;
    getMouseEventInfo(e, point, modifiers);
    static t_symbol *const sDown = gensym("mousedown"), *const sUp = gensym("mouseup");
    if (selector == sDown) {
        // A press whose release never arrived can leave its gesture open. It is closed first so
        // that mouse gestures don't nest.
        endMouseGesture();
        usergesture_begin(USERGESTURE_MOUSE);
    }
    t_atom_long result = 0;
    method m = object_method_direct_getmethod(box_, selector);
    auto *target = static_cast<t_object *>(object_method_direct_getobject(box_, selector));
    t_object *v = view();
    if (m && target) result = reinterpret_cast<MouseMethod>(m)(target, v, point, modifiers);
    if (selector == sUp) endMouseGesture();
    return result;
}

void BoxComponent::mouseMove(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    // A false answer means the canvas keeps the event for itself and the object hears nothing. The
    // enter, exit, drag and release handlers use the same kind of answer.
    if (canvas_.boxMouseMove(e, *this)) sendMouseToObject(e, gensym("mousemove"));
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    // Runs before the canvas is asked, so the clue also appears when the canvas keeps the event.
    updateClue();
    if (canvas_.boxMouseEnter(e, *this)) sendMouseToObject(e, gensym("mouseenter"));
}

void BoxComponent::clearClue() {
    // With the flag down, textChanged no longer refreshes the clue of a box the pointer has left.
    clueShown_ = false;
    jclue_settext(-1, "", "");
}

void BoxComponent::mouseExit(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    clearClue();
    if (canvas_.boxMouseExit(e, *this)) sendMouseToObject(e, gensym("mouseleave"));
}

// In an unlocked patcher the box may first claim the press. Then the canvas decides, and what it
// lets through goes to the context menu method, the text field or a contained component. The
// object's mousedown comes last, unless one of the earlier steps ended the press.
void BoxComponent::mouseDown(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    juce::Component::SafePointer<BoxComponent> self(this);
    // Cleared first because several paths below return early. mouseUp then sends no mouseup for a
    // press the object never received.
    mouseDownOnObject_ = false;
    t_object *v = view();
    const bool locked = canvas_.isLocked();
    bool claim = false;
    int hintKind = 0, hintIndex = 0;
    if (!locked && !canvas_.hasNewPatchlines() && answeringMethod(box_, "wantsunlockedinteraction")) {
        if (sendMouseToObject(e, gensym("wantsunlockedinteraction")) != 0 && self) {
            const juce::Point<double> c = getZoom()->componentToCanvas(*this, e.position);
            int index = 0;
            const int code = boxHit(box_, v, t_pt{c.x, c.y}, modifierBitsOf(e.mods), &index);
            // A press on an inlet or outlet is never claimed, even when the object asked for it.
            // The canvas then receives it like an unclaimed press, with zero hints.
            if (code != kBoxHitInlet && code != kBoxHitOutlet) {
                claim = true;
                hintKind = code;
                hintIndex = index;
                canvas_.deselectAll();
                if (contained_) contained_->setWantsKeyboardFocus(true);
                // While this is the interacting box, mouseDoubleClick passes double clicks on
                // without Ctrl. mouseUp or focusLostHandling takes the mark away again.
                canvas_.setInteractingBox(this);
            }
        }
        if (!self) return;
    }
    if (!canvas_.boxMouseDown(e, *this, claim ? hintKind : 0, claim ? hintIndex : 0, true)) return;
    if (!self) return;
    // JUCE reports a focus change only when the box with its children gains or loses focus. A
    // claimed press on a box that already had it brings no such report, so the handling is run
    // here.
    if (claim && hasKeyboardFocus(true)) focusGainedHandling();
    if (!self) return;
    if (locked) {
        // With Alt held, the right button opens the object's menu only if the preference is off. A
        // nonzero answer ends the press. A zero answer lets it go on as an ordinary mousedown.
        if (e.mods.isRightButtonDown() && (!e.mods.isAltDown() || !preferences_getlong("helpinlockedpatchers")))
            if (answeringMethod(box_, "boxcontextmenu") && sendMouseToObject(e, gensym("boxcontextmenu")) != 0) return;
        if (!self) return;
    } else {
        // The text field sees the press first, but it does not use it up: the object still gets
        // its mousedown below. A press forwarded to a contained component, in contrast, returns
        // before that.
        if (textfield_ && !hostsView()) {
            textfield_->mouseDown(e.getEventRelativeTo(textfield_.get()));
            if (!self) return;
        } else if (contained_ && containedTakesClicks_ && !(e.mods.isShiftDown() && e.mods.isCtrlDown())) {
            // Clicks are switched on before the lookup because getComponentAt skips components
            // that don't intercept the mouse. mouseUp and focusLostHandling switch them off again
            // in an unlocked patcher.
            contained_->setInterceptsMouseClicks(containedTakesClicks_, containedChildrenTakeClicks_);
            juce::Component *deepest = contained_->getComponentAt(e.getEventRelativeTo(contained_.get()).position);
            if (deepest && deepest != this) {
                // JUCE sends the drags and the release to the component that got the press, which
                // is this one. The target is remembered so that they can be handed on, and the
                // pointer empties itself if the target is deleted.
                mouseForwardTarget_ = deepest;
                if (claim) deepest->toFront(true);
                deepest->mouseDown(e.getEventRelativeTo(deepest));
                savedCursor_ = getMouseCursor();
                if (mouseForwardTarget_) setMouseCursor(mouseForwardTarget_->getMouseCursor());
                return;
            }
        }
    }
    // Set before the call: if the release is handled while the object's method still runs, mouseUp
    // clears the flag, and the test below then leaves the cursor visible.
    mouseDownOnObject_ = true;
    savedCursor_ = getMouseCursor();
    sendMouseToObject(e, gensym("mousedown"));
    if (self && boxMouseDragDelta(box_) && mouseDownOnObject_) {
        // The two positions part from here. deltaOrigin advances with each movement, while
        // dragDeltaPosition_ stays at the press for mouseUp to return to.
        deltaOrigin = e.getScreenPosition();
        dragDeltaPosition_ = deltaOrigin;
        setMouseCursor(juce::MouseCursor::NoCursor);
    }
}

// Forwarded drags bypass the canvas. Otherwise the object gets either mousedrag with a point in
// the box or mousedragdelta with the movement since the last event.
void BoxComponent::mouseDrag(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    if (mouseForwardTarget_) {
        mouseForwardTarget_->mouseDrag(e.getEventRelativeTo(mouseForwardTarget_));
        if (mouseForwardTarget_) setMouseCursor(mouseForwardTarget_->getMouseCursor());
        return;
    }
    if (!canvas_.boxMouseDrag(e, *this)) return;
    if (!boxMouseDragDelta(box_)) {
        sendMouseToObject(e, gensym("mousedrag"));
        return;
    }
    const juce::Point<int> now = e.getScreenPosition();
    // This also swallows the event that the jump below can cause, since the pointer then lies
    // exactly on the new origin.
    if (now == deltaOrigin) return;
    // The delta is in screen units and does not depend on the zoom. From (400, 300) to (403, 298)
    // it is (3, -2).
    const t_pt delta{double(now.x - deltaOrigin.x), double(now.y - deltaOrigin.y)};
    // Advanced before the object is called, so a drag handled inside its method doesn't count the
    // same movement twice.
    deltaOrigin = now;
    juce::Component::SafePointer<BoxComponent> self(this);
    if (method m = answeringMethod(box_, "mousedragdelta"))
        reinterpret_cast<MouseMethod>(m)(box_, view(), delta, modifierBitsOf(e.mods));
    if (!self) return;
    // The pointer never reaches a screen edge: near one it jumps back to the
    // middle of the display, and the next delta counts from there.
    const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(now);
    if (!d) return;
    // On a 1920 by 1080 area at the origin, x may run from 10 to 1909. A pointer at x 1912 jumps
    // to (960, 540).
    juce::Rectangle<int> area = d->userArea.reduced(10);
    // A side this short becomes zero. An empty rectangle contains no point, so the pointer is then
    // set back after every movement.
    if (area.getWidth() < 21) area.setWidth(0);
    if (area.getHeight() < 21) area.setHeight(0);
    if (!area.contains(now)) {
        deltaOrigin = area.getCentre();
        juce::Desktop::getInstance().setMousePosition(deltaOrigin);
    }
}

void BoxComponent::mouseUp(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    juce::Component::SafePointer<BoxComponent> self(this);
    if (mouseForwardTarget_) {
        mouseForwardTarget_->mouseUp(e.getEventRelativeTo(mouseForwardTarget_));
        if (!self) return;
        // A nonzero answer keeps the target and the interaction alive after the release, until
        // focusLostHandling ends them. The code then goes on to the canvas, but the object gets no
        // mouseup because mouseDown never set mouseDownOnObject_ for a forwarded press.
        method keep = answeringMethod(box_, "unlockedinteraction_continuousfocus");
        if (!(keep && reinterpret_cast<intptr_t>(reinterpret_cast<void *(*)(t_object *)>(keep)(box_)) != 0)) {
            mouseForwardTarget_ = nullptr;
            object_attr_setlong(view(), gensym("unlockedinteraction"), 0);
            canvas_.setInteractingBox(nullptr);
            if (!canvas_.isLocked() && contained_) contained_->setInterceptsMouseClicks(false, false);
            setMouseCursor(savedCursor_);
            // The canvas still has to hear of the release it was told the press of. Its answer
            // doesn't matter here because the target already had the event.
            canvas_.boxMouseUp(e, *this);
            return;
        }
    }
    // The object gets no mouseup in this case, and that call is what normally closes the gesture,
    // so it is closed here.
    if (!canvas_.boxMouseUp(e, *this)) {
        endMouseGesture();
        return;
    }
    if (!self || !mouseDownOnObject_) return;
    mouseDownOnObject_ = false;
    if (boxMouseDragDelta(box_)) {
        // The pointer goes back where the press was, and so does the release.
        juce::Desktop::getInstance().setMousePosition(dragDeltaPosition_);
        setMouseCursor(savedCursor_);
        // A null source makes getLocalPoint convert from screen coordinates, so the object's
        // mouseup carries the point of the press in its own box.
        sendMouseToObject(e.withNewPosition(getLocalPoint(nullptr, dragDeltaPosition_).toFloat()), gensym("mouseup"));
        return;
    }
    sendMouseToObject(e, gensym("mouseup"));
}

void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    // The canvas is not asked here. A double click in an unlocked patcher without Ctrl is dropped,
    // unless this box is the interacting one.
    if (canvas_.isLocked() || e.mods.isCtrlDown() || canvas_.interactingBox() == this)
        sendMouseToObject(e, gensym("mousedoubleclick"));
}

// A locked box takes the wheel through mousewheel, an unlocked one through mousewheeldirect once
// it has asked for interaction. Whatever neither takes goes to JUCE's default, which passes it up
// to the parent.
void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
    uikit::EventContextScope context(uikit::kMouseEvent, this);
    t_pt point{};
    long modifiers = 0;
    getMouseEventInfo(e, point, modifiers);
    using Wheel = t_atom_long (*)(t_object *, t_object *, t_pt, long, double, double);
    using Direct = t_atom_long (*)(t_object *, t_object *, const juce::MouseEvent *, double, double);
    if (canvas_.isLocked()) {
        if (method m = answeringMethod(box_, "mousewheel")) {
            // The answer is ignored: having the method is enough to keep the wheel from the
            // parent.
            reinterpret_cast<Wheel>(m)(box_, view(), point, modifiers, wheel.deltaX, wheel.deltaY);
            return;
        }
    } else if (!canvas_.hasNewPatchlines() && answeringMethod(box_, "wantsunlockedinteraction") &&
               sendMouseToObject(e, gensym("wantsunlockedinteraction")) != 0) {
        if (method m = answeringMethod(box_, "mousewheeldirect")) {
            reinterpret_cast<Direct>(m)(box_, view(), &e, wheel.deltaX, wheel.deltaY);
            return;
        }
    }
    juce::Component::mouseWheelMove(e, wheel);
}

// Returning false lets the mouse through to whatever lies behind, which matters in the margin
// around the box. The pixel test of the base class comes first unless the tooltip hit test is on,
// and boxHit then decides in canvas units.
bool BoxComponent::hitTest(int x, int y) {
    if (!box::jbox_tooltiphittest && !juce::Component::hitTest(x, y)) return false;
    const juce::Point<double> c = getZoom()->componentToCanvas(*this, juce::Point<float>(float(x), float(y)));
    // Alt inverts the preference for cords over boxes.
    const long flags = juce::ModifierKeys::currentModifiers.isAltDown() ? 8 : 0;
    return boxHit(box_, view(), t_pt{c.x, c.y}, flags, nullptr) != kBoxHitNothing;
}

juce::MouseCursor BoxComponent::getMouseCursor() {
    // While the patcher is being edited, a cursor set for the object is hidden behind the normal
    // one.
    if (canvas_.isLocked() || canvas_.getUnlockedInteraction()) return juce::Component::getMouseCursor();
    return juce::MouseCursor::NormalCursor;
}

bool BoxComponent::keyPressed(const juce::KeyPress &key) {
    uikit::EventContextScope context(uikit::kKeyEvent, this);
    // False hands the key on to the parent components, so during editing the object doesn't see
    // it.
    if (!canvas_.isLocked() && !canvas_.getUnlockedInteraction()) return false;
    auto &keys = heldKeys();
    // Key repeat calls this again for a key still held. Without the check the object would get
    // several keyups for one key.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    juce::Component::SafePointer<BoxComponent> self(this);
    if (canvas_.sendKeyToObject(box_, key, gensym("key"))) return true;
    // An Escape the object didn't use moves focus out of the box to the canvas. The component is
    // checked first because the key method may have freed it.
    if (self && key.getKeyCode() == juce::KeyPress::escapeKey) canvas_.grabKeyboardFocus();
    return false;
}

bool BoxComponent::keyStateChanged(bool) {
    uikit::EventContextScope context(uikit::kKeyEvent, this);
    auto &keys = heldKeys();
    for (size_t i = keys.size(); i-- > 0;) {
        // The keyup call below can shorten the shared list, for example by a focus loss that
        // empties it. The index is therefore tested against the current size on each round.
        if (i >= keys.size() || keys[i].isCurrentlyDown()) continue;
        const juce::KeyPress released = keys[i];
        // Removed before the object is told, so a nested call cannot send the same keyup again.
        keys.erase(keys.begin() + std::ptrdiff_t(i));
        canvas_.sendKeyToObject(box_, released, gensym("keyup"));
    }
    return false;
}

// Without focus the box gets no more key state changes, so the keyups are sent now, latest key
// first. Each key is taken off the list before its call, and the list is read afresh each round.
void BoxComponent::releaseHeldKeys() {
    auto &keys = heldKeys();
    while (!keys.empty()) {
        const juce::KeyPress released = keys.back();
        keys.pop_back();
        canvas_.sendKeyToObject(box_, released, gensym("keyup"));
    }
}

void BoxComponent::focusLost(FocusChangeType) { releaseHeldKeys(); }

void BoxComponent::focusOfChildComponentChanged(FocusChangeType) {
    // The argument counts the children too. Focus that moves between the box and its text editor
    // is therefore not a loss.
    if (hasKeyboardFocus(true)) focusGainedHandling();
    else focusLostHandling();
}

void BoxComponent::focusGainedHandling() {
    // During editing the object isn't told, and hasFocus_ stays false so that focusLostHandling
    // won't send a focuslost without its focusgained.
    if (!canvas_.isLocked() && !canvas_.getUnlockedInteraction()) {
        repaint();
        return;
    }
    if (method m = answeringMethod(box_, "focusgained")) reinterpret_cast<void (*)(t_object *, t_object *)>(m)(box_, view());
    hasFocus_ = true;
    if (textfield_ && !hostsView()) {
        t_object *field = jbox_get_textfield(box_);
        // Focus opens the editor by itself unless the field's noactivate attribute is set.
        if (!field || !object_attr_getlong(field, gensym("noactivate"))) textfield_->beginEditing(nullptr);
    }
}

void BoxComponent::focusLostHandling() {
    juce::Component::SafePointer<BoxComponent> self(this);
    // Still set when the release left the interaction running, or when focus goes away in the
    // middle of a press. The same state is undone as in mouseUp.
    if (mouseForwardTarget_) {
        if (!canvas_.isLocked() && contained_) contained_->setInterceptsMouseClicks(false, false);
        mouseForwardTarget_ = nullptr;
        object_attr_setlong(view(), gensym("unlockedinteraction"), 0);
        canvas_.setInteractingBox(nullptr);
    }
    if (!self) return;
    repaint();
    if (hasFocus_) {
        // Cleared before the call, so a further focus change inside the object's method doesn't
        // report the loss twice.
        hasFocus_ = false;
        if (method m = answeringMethod(box_, "focuslost")) reinterpret_cast<void (*)(t_object *, t_object *)>(m)(box_, view());
    }
}

juce::String BoxComponent::getTooltip() {
    // JUCE shows no tip for an empty string.
    if (!canvas_.isLocked() || object_attr_getlong(box_, gensym("hint_disabled"))) return {};
    const char *hint = boxHint(box_);
    return tessel::kernel::toolkitText(hint ? hint : "");
}

bool BoxComponent::leftEdgeStripContains(const juce::MouseEvent &e) const {
    const t_rect r = currentRect();
    // The inset at top and bottom is a tenth of the height including both margins. A box 20 high
    // gives 34, so the strip runs from 3.4 to 16.6 below its top. At a height of 3.5 or less no
    // strip is left.
    const double h = r.height + 2 * kBoxMargin;
    if (h < 8) return false;
    const juce::Point<double> c = getZoom()->componentToCanvas(*this, e.position);
    return c.x >= r.x && c.x < r.x + 6 && c.y >= r.y + 0.1 * h && c.y < r.y + r.height - 0.1 * h;
}

void BoxComponent::updateClue() {
    // Set even when there is no annotation to show, so that a later textChanged tries again while
    // the pointer is still inside.
    clueShown_ = true;
    const char *text = boxAnnotation(box_);
    if (!text || !*text) return;
    // The headline is the annotation name if there is one, else the description for a box without
    // a scripting name, else the class name with the scripting name in brackets, as in "dial
    // (volume)".
    t_symbol *name = object_attr_getsym(box_, gensym("annotation_name"));
    if (name && *name->s_name) {
        jclue_settext(1, name->s_name, text);
        return;
    }
    t_symbol *varname = jbox_get_varname(box_);
    if (!varname || !*varname->s_name) {
        t_symbol *description = object_attr_getsym(box_, gensym("description"));
        jclue_settext(1, description ? description->s_name : "", text);
        return;
    }
    char headline[1024];
    t_object *held = boxHeldObject(box_) ? boxHeldObject(box_) : box_;
    std::snprintf(headline, sizeof headline, "%s (%s)", object_classname(held)->s_name, varname->s_name);
    jclue_settext(1, headline, text);
}

bool BoxComponent::beginTextEditing(const juce::KeyPress *key) {
    if (!textfield_ || hostsView()) return false;
    if (!canvas_.isLocked() && !textfield_->editWhenUnlocked) return false;
    // The box gives up focus for itself while its editor is open, so a click on it doesn't pull
    // the keyboard away from the text. endTextEditing sets both again.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    textfield_->beginEditing(key);
    repaint();
    MouseHider::instance().hide();
    return true;
}

void BoxComponent::endTextEditing() {
    if (!textfield_ || hostsView()) return;
    // An unlocked box takes focus again; a locked one only if it can be highlighted.
    const bool focus = !canvas_.isLocked() || boxCanHilite(box_);
    setWantsKeyboardFocus(focus);
    setMouseClickGrabsKeyboardFocus(focus);
    // Read before the editor closes, since closing it may take the focus along. The box then takes
    // the focus back so that keys still reach it.
    const bool hadFocus = hasKeyboardFocus(true);
    juce::Component::SafePointer<BoxComponent> self(this);
    textfield_->endEditing();
    if (!self) return;
    if (hadFocus && getWantsKeyboardFocus()) grabKeyboardFocus();
}

// Replaces the whole text and leaves the caret at its end. Without an open editor nothing happens.
void BoxComponent::insertEditorText(const juce::String &text) {
    TextfieldTextEditor *editor = textfield_ ? textfield_->editor() : nullptr;
    if (!editor) return;
    editor->clear();
    editor->insertTextAtCaret(text);
    editor->setCaretPosition(text.length());
}

void BoxComponent::setTextSelection(int start, int length) {
    TextfieldTextEditor *editor = textfield_ ? textfield_->editor() : nullptr;
    if (!editor) return;
    // A negative length selects to the end of the text. Start 2 with length 3 covers the
    // characters 2 to 4, since the end is exclusive.
    const int end = length < 0 ? editor->getTotalNumChars() : start + length;
    editor->setHighlightedRegion({start, end});
}

bool BoxComponent::hasTextSelection() const {
    TextfieldTextEditor *editor = textfield_ ? textfield_->editor() : nullptr;
    return editor && !editor->getHighlightedRegion().isEmpty();
}

// Hands the text to the object, measures it through the text field, writes the enlarged rectangle
// to the box's attribute and finally moves the field to fit.
void BoxComponent::textChanged(const juce::String &text) {
    juce::Component::SafePointer<BoxComponent> self(this);
    // A box takes its new text as a symbol.
    if (method m = answeringMethod(box_, "settext"))
        reinterpret_cast<void (*)(t_object *, t_symbol *)>(m)(box_, gensym(text.toRawUTF8()));
    if (!self) return;
    t_object *field = jbox_get_textfield(box_);
    if (field && object_attr_getlong(field, gensym("editwhenunlocked"))) {
        t_rect r = currentRect();
        // Without width fitting the box's own width is the limit, so only the height can grow.
        double limit = r.width;
        const bool fit = preferences_getlong("autofixwidth") && object_attr_getlong(field, gensym("autofixwidth"));
        if (fit) {
            double visible[4] = {0, 0, 0, 0};
            object_method(view(), gensym("getvisiblecanvasrect"), visible);
            // With the visible canvas running from 0 to 800, a box at x 300 may use 495 units, and
            // one at x 100 is held to 600.
            limit = std::min(600.0, visible[0] + visible[2] - r.x - 5);
        }
        double w = limit, h = r.height;
        t_atom_long lines = 0;
        object_method(field, gensym("getlayoutinfo"), reinterpret_cast<void *>(1), &w, &h, &lines);
        double width = r.width;
        // The box is widened but never narrowed. A box 100 wide whose text measures 180 becomes
        // 183. The second measurement updates the height for the text's own width.
        if (w > width) {
            double again = w;
            object_method(field, gensym("getlayoutinfo"), reinterpret_cast<void *>(1), &again, &h, &lines);
            // Wide enough for the text and the caret after it, never past
            // the limit: a box taken out to the limit would reach across
            // the window while a short text is typed.
            width = std::min(w, limit) + 3;
        }
        const double height = std::max(h, r.height);
        t_atom av[4];
        atom_setfloat(av, r.x);
        atom_setfloat(av + 1, r.y);
        atom_setfloat(av + 2, width);
        atom_setfloat(av + 3, height);
        // Only the rectangle of the mode in use is changed. A box that isn't part of the
        // presentation gets its patching rectangle even while the canvas is presenting.
        object_attr_setvalueof(box_, gensym(canvas_.isPresentation() && jbox_get_presentation(box_) ? "presentation_rect"
                                                                                                  : "patching_rect"),
                               4, av);
    }
    if (textfield_) textfield_->updateZoomedBounds();
    if (clueShown_) updateClue();
}

} // namespace tessel::patcherview
