// The patcher holder: its rounded floating window, the click screen that
// turns presses, double-clicks, hovers and keys into the owner's action
// messages, the prototype button, and the "jpatcherholder" object.
#include "kernel/toolkit_text.h"
#include "patcherview/patcher_holder.h"

#include <cinttypes>
#include <cstdio>

#include "graphics/font.h"
#include "graphics/keyboard.h"
#include "graphics/saturating.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"
#include "tessel/runtime/post.h"
#include "tessel/uikit/elements.h"
#include "uikit/look_and_feel.h"

namespace tessel::patcherview {

namespace {

// Both the measuring and the drawing of the count and of the caption go through this font, so the
// computed sizes fit the text that is painted.
juce::Font holderCaptionFont() { return juce::Font("Arial", 14.0f, juce::Font::bold); }

// An owner that answers "trackaction" with this symbol hands the hover to the box itself, instead
// of giving a caption to show under it.
t_symbol *trackSymbol() { return gensym("__track__"); }

// The owner's answer to an action message: one atom, empty (0) without one.
t_atom askOwner(t_object *owner, const char *selector, t_atom_long ac, t_atom *av) {
    t_atom result;
    // The value is zeroed before the type is set to nothing: holderAnswerNumber() then falls to
    // its default case and gives 0, and the object and symbol readers give null.
    atom_setlong(&result, 0);
    result.a_type = ATOMTYPE_NOTHING;
    if (!owner) return result;
    // The owner is a plain pointer that may outlive its object, so it is checked before each
    // message. A dead owner is reported and counts as having given no answer.
    if (!object::isLiveObject(owner)) {
        post("method %s called on invalid object", selector);
        return result;
    }
    // The answer is read from result alone; a method that leaves it untouched counts as no answer.
    object_method_typed(owner, gensym(selector), ac, av, &result);
    return result;
}

// The type has to match exactly: a number or symbol answer reads as null here, which lets
// keyPressed() try one meaning after the other.
t_object *holderAnswerObject(const t_atom &a) { return a.a_type == ATOMTYPE_OBJ ? a.a_w.w_obj : nullptr; }
t_symbol *holderAnswerSymbol(const t_atom &a) { return a.a_type == ATOMTYPE_SYM ? a.a_w.w_sym : nullptr; }

} // namespace

// Reads an answer as a number whatever its type. An empty answer or an object gives 0, which the
// callers take as "do nothing".
t_atom_long holderAnswerNumber(const t_atom &a, t_symbol *selector) {
    switch (a.a_type) {
    case ATOMTYPE_LONG: return a.a_w.w_long;
    case ATOMTYPE_FLOAT: return t_atom_long(tessel::graphics::saturatingLong(a.a_w.w_float));
    case ATOMTYPE_SYM: {
        long long n = 0;
        char tail = 0;
        // The extra %c catches trailing characters: "12" fills one field and gives 12, while "12x"
        // fills two and "abc" none, so both are reported as bad and give 0.
        if (a.a_w.w_sym && std::sscanf(a.a_w.w_sym->s_name, "%lld%c", &n, &tail) == 1) return t_atom_long(n);
        // The message quotes the bad text itself; the selector's name stands in only where the
        // atom carries a null symbol.
        object_error(nullptr, "%s: bad number", a.a_w.w_sym ? a.a_w.w_sym->s_name : (selector ? selector->s_name : ""));
        return 0;
    }
    default: return 0;
    }
}

// ---- the rounded window ----

RoundedResizableWindow::RoundedResizableWindow(const juce::String &name, juce::Colour background)
    : juce::ResizableWindow(name, background, false) {
    if (auto *lf = uikit::programLookAndFeel()) setLookAndFeel(lf);
}

void RoundedResizableWindow::paint(juce::Graphics &g) {
    // The base class's paint is not called, since it would fill the whole rectangle and the
    // corners would no longer look round. A full-screen window gets no border.
    g.setColour(bodyColour());
    g.fillRoundedRectangle(getLocalBounds().toFloat(), kCornerSize);
    if (!isFullScreen())
        getLookAndFeel().drawResizableWindowBorder(g, getWidth(), getHeight(), getBorderThickness(), *this);
}

void RoundedResizableWindow::resized() {
    // The base class goes first because it places the resize corner itself; the loop then moves
    // the corner inwards. In a window of 300 by 200 it lands at 276, 176 with a size of 18, which
    // leaves 6 pixels to the right and bottom edges.
    juce::ResizableWindow::resized();
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto *corner = dynamic_cast<juce::ResizableCornerComponent *>(getChildComponent(i)))
            corner->setBounds(getWidth() - 24, getHeight() - 24, 18, 18);
}

// ---- the prototype button ----

PrototypeButtonComponent::PrototypeButtonComponent(BoxComponent &box, PatcherClickScreen &screen, long count)
    : uikit::ZoomableComponent(&box.canvas().zoom()), box_(&box), screen_(screen), count_(count) {
    // The count stays fixed for the button's life, so its text is measured once. getCanvasRect()
    // needs these sizes, hence the measuring before the button is placed.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", count_);
    const juce::Font font = holderCaptionFont();
    textWidth_ = juce::roundToInt(font.getStringWidthFloat(text));
    textHeight_ = juce::roundToInt(font.getHeight());
    box.addComponentListener(this);
    // The button becomes a child of the canvas's world, not of the click screen, although the
    // click screen owns it.
    box.canvas().world().addAndMakeVisible(this);
    updateZoomedBounds();
    toFront(false);
}

// The button hangs on two components it doesn't own, as listener of the box and as child of the
// world, and has to leave both before it goes.
PrototypeButtonComponent::~PrototypeButtonComponent() {
    if (box_) box_->removeComponentListener(this);
    if (juce::Component *parent = getParentComponent()) parent->removeChildComponent(this);
}

juce::Colour PrototypeButtonComponent::colour() const {
    const juce::Colour base = juce::Colour::fromRGB(102, 124, 46);
    return hot_ ? uikit::TesselLookAndFeel::darkened(base, 0.4f) : base;
}

// Centres the button on the middle of the box's top edge. A text of 8 by 17 makes a button of 22
// by 23; over a box at 100, 50 that is 60 wide it lies at x = 100 + 30 - 11 = 119 and y = 50 -
// 11.5 = 38.5.
void PrototypeButtonComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    width = textWidth_ + 14;
    height = textHeight_ + 6;
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (box_) box_->getCanvasRect(bx, by, bw, bh);
    x = bx + bw / 2 - width / 2;
    y = by - height / 2;
}

void PrototypeButtonComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    juce::Rectangle<float> r = getLocalBounds().toFloat();
    // While pressed, the button is drawn one pixel down and to the right; its bounds stay as they
    // are, so the hit area doesn't move.
    if (pressed_) r = r.translated(1, 1);
    g.setColour(colour());
    g.fillEllipse(r);
    g.setColour(juce::Colours::white);
    g.setFont(holderCaptionFont());
    char text[32];
    std::snprintf(text, sizeof text, "%ld", count_);
    g.drawText(text, r, juce::Justification::centred, false);
}

void PrototypeButtonComponent::mouseEnter(const juce::MouseEvent &) {
    hot_ = true;
    repaint();
    const char *text = nullptr;
    // The lookup may leave text null, and the clue then gets an empty string.
    elements_lookup(gensym("objectpalette"), gensym("protobutton"), &text);
    jclue_settext(0, "", text ? text : "");
}

void PrototypeButtonComponent::mouseExit(const juce::MouseEvent &) {
    hot_ = false;
    repaint();
    jclue_settext(-1, "", "");
}

void PrototypeButtonComponent::mouseDown(const juce::MouseEvent &) {
    pressed_ = true;
    repaint();
}

void PrototypeButtonComponent::mouseUp(const juce::MouseEvent &e) {
    pressed_ = false;
    repaint();
    // A press that turned into a drag or ended outside the button does nothing. specialClick()
    // deletes this button, so the call has to stay last: no member may be touched after it.
    if (e.mouseWasClicked() && contains(e.getPosition())) screen_.specialClick();
}

// ---- the click screen ----

PatcherClickScreen::PatcherClickScreen(JPatcherHolderComponent &window, t_object *owner, t_object *heldView,
                                       t_object *target, juce::Component *heldCanvas)
    : window_(window), owner_(owner), heldView_(heldView), target_(target), heldCanvas_(heldCanvas) {
    setWantsKeyboardFocus(true);
    // Listening to the canvas lets componentMovedOrResized() keep this screen exactly over it.
    if (heldCanvas) heldCanvas->addComponentListener(this);
}

PatcherClickScreen::~PatcherClickScreen() {
    // The button refers to this screen and sits in the canvas's world, so it goes before anything
    // else is taken apart.
    prototype_.reset();
    if (heldCanvas_) heldCanvas_->removeComponentListener(this);
}

// Sends the owner the target, the held view and the box, in that order, with one optional atom
// behind them. The box may be null, as in "keyaction" while no box is hot.
t_atom PatcherClickScreen::ask(const char *selector, t_object *box, const t_atom *extra) {
    t_atom av[4];
    atom_setobj(av, target_);
    atom_setobj(av + 1, heldView_);
    atom_setobj(av + 2, box);
    t_atom_long ac = 3;
    if (extra) av[ac++] = *extra;
    return askOwner(owner_, selector, ac, av);
}

BoxComponent *PatcherClickScreen::boxComponentAt(juce::Point<int> screen) {
    if (!heldCanvas_) return nullptr;
    // The screen lies over the canvas: it steps aside while it looks.
    setInterceptsMouseClicks(false, false);
    // A null source means that the point is in screen coordinates.
    juce::Component *hit = heldCanvas_->getComponentAt(heldCanvas_->getLocalPoint(nullptr, screen));
    setInterceptsMouseClicks(true, true);
    auto *box = dynamic_cast<BoxComponent *>(hit);
    // The hit may be a component inside a box, such as an editor, so the search climbs to the box
    // around it. On empty canvas the result is null.
    if (!box && hit) box = hit->findParentComponentOfClass<BoxComponent>();
    return box;
}

// Closes the holder after an action succeeded. The owner hears of it first, while the window still
// shows; "showtarget" comes last, when the window is gone. A single click sends it to the held
// view, a double-click or a key to the target.
void PatcherClickScreen::hideForResult(bool targetGetsShowtarget) {
    askOwner(owner_, "invisaction", 0, nullptr);
    object_attr_setlong(heldView_, gensym("visible"), 0);
    window_.hideHolder();
    t_object *told = targetGetsShowtarget ? target_ : heldView_;
    if (told) object_method(told, gensym("showtarget"));
}

void PatcherClickScreen::mouseDown(const juce::MouseEvent &e) {
    BoxComponent *box = boxComponentAt(e.getScreenPosition());
    // A press beside the boxes grabs the window itself, which has no title bar of its own to drag;
    // the owner isn't asked.
    if (!box) {
        if (!window_.isActiveWindow()) window_.toFront(true);
        dragger_.startDraggingComponent(&window_, e.getEventRelativeTo(&window_));
        dragging_ = true;
        return;
    }
    // The owner decides what a press does: 1 closes the holder, -1 passes the press to the box as
    // if no screen lay over it, and anything else, no answer included, swallows it.
    const t_atom_long r = holderAnswerNumber(ask("clickaction", box->box()), gensym("clickaction"));
    if (r == 1) {
        hideForResult(false);
    } else if (r == -1) {
        // Remembering the box sends the following drags and the release to it, even when the mouse
        // has left it by then.
        pressed_ = box;
        static_cast<juce::Component *>(box)->mouseDown(e.getEventRelativeTo(box));
        if (!window_.isActiveWindow()) window_.toFront(true);
    }
}

// Both presses have already gone through mouseDown() when this runs, so the owner has been asked
// "clickaction" before it gets "doubleclickaction".
void PatcherClickScreen::mouseDoubleClick(const juce::MouseEvent &e) {
    BoxComponent *box = boxComponentAt(e.getScreenPosition());
    if (!box) {
        if (!window_.isActiveWindow()) window_.toFront(true);
        return;
    }
    const t_atom_long r = holderAnswerNumber(ask("doubleclickaction", box->box()), gensym("doubleclickaction"));
    if (r == 1) hideForResult(true);
    else if (r == -1) static_cast<juce::Component *>(box)->mouseDoubleClick(e.getEventRelativeTo(box));
}

void PatcherClickScreen::mouseDrag(const juce::MouseEvent &e) {
    if (pressed_) {
        static_cast<juce::Component *>(pressed_.getComponent())->mouseDrag(e.getEventRelativeTo(pressed_.getComponent()));
        // The mouse is over this screen, not the box, so the box's cursor has to be copied here to
        // be seen.
        setMouseCursor(pressed_->getMouseCursor());
    } else if (dragging_) {
        // Without a constrainer the window may be dragged anywhere.
        dragger_.dragComponent(&window_, e.getEventRelativeTo(&window_), nullptr);
    }
}

void PatcherClickScreen::mouseUp(const juce::MouseEvent &e) {
    if (pressed_) static_cast<juce::Component *>(pressed_.getComponent())->mouseUp(e.getEventRelativeTo(pressed_.getComponent()));
    // Both states end with the release, whichever of them the press began. After a swallowed press
    // neither was set and nothing is forwarded.
    pressed_ = nullptr;
    dragging_ = false;
}

void PatcherClickScreen::mouseMove(const juce::MouseEvent &e) {
    const juce::Point<int> at = e.getScreenPosition();
    // JUCE can report moves although the mouse stood still, for instance when components change
    // beneath it. Such a report must not take the hot box away from the keyboard.
    if (at == lastMouse_) return;
    lastMouse_ = at;
    // For kKeyQuietMs after a key the mouse is ignored, so a small nudge doesn't undo a choice
    // made with the keys. The position was stored already, so a further movement is needed before
    // the hover is looked at again.
    if (juce::Time::getMillisecondCounter() - lastKeyTime_ < juce::uint32(kKeyQuietMs)) return;
    BoxComponent *box = boxComponentAt(at);
    t_symbol *caption = nullptr;
    if (box) {
        caption = holderAnswerSymbol(ask("trackaction", box->box()));
        // A tracked box handles the hover itself: it gets the mouseEnter and is noted in tracked_,
        // and with the caption cleared it gets neither frame nor button.
        if (caption == trackSymbol()) {
            static_cast<juce::Component *>(box)->mouseEnter(e.getEventRelativeTo(box));
            tracked_ = box;
            caption = nullptr;
        }
        setMouseCursor(box->getMouseCursor());
    } else {
        setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    // The mouse has left the tracked box, so the mouseExit that belongs to its mouseEnter is sent
    // and the clue is cleared.
    if (tracked_ && tracked_.getComponent() != box) {
        static_cast<juce::Component *>(tracked_.getComponent())->mouseExit(e.getEventRelativeTo(tracked_.getComponent()));
        tracked_ = nullptr;
        jclue_settext(-1, "", "");
    }
    caption_ = caption;
    // A box becomes hot only with a caption; one for which the owner gives none stays unframed.
    t_object *hot = caption && box ? box->box() : nullptr;
    if (hot != hotBox_) {
        setHotBox(hot);
        repaint();
    }
}

// Makes a box hot, or none with null, and gives it a button if the owner reports a count other
// than 0. It doesn't repaint; the callers do that once their caption is set.
void PatcherClickScreen::setHotBox(t_object *box) {
    // The old button belongs to the previous box, so it goes even if the new box gets none.
    prototype_.reset();
    hotBox_ = box;
    auto *canvas = dynamic_cast<PatcherComponent *>(heldCanvas_.getComponent());
    // hotBox_ is set by now, so paint() still draws the frame when no button can be made.
    if (!canvas || !box) return;
    BoxComponent *c = canvas->getBoxComponent(box);
    if (!c) return;
    const t_atom_long count = holderAnswerNumber(ask("specialcount", box), gensym("specialcount"));
    if (count != 0) prototype_ = std::make_unique<PrototypeButtonComponent>(*c, *this, long(count));
}

// Forgets the hover without sending a mouseExit. showHolder() calls this so that the holder opens
// with no box marked.
void PatcherClickScreen::reset() {
    prototype_.reset();
    hotBox_ = nullptr;
    caption_ = nullptr;
    tracked_ = nullptr;
}

void PatcherClickScreen::specialClick() {
    // The box is copied first because the hover state is cleared before the owner is asked, and
    // the owner still needs to know which box was meant.
    t_object *box = hotBox_;
    hotBox_ = nullptr;
    caption_ = nullptr;
    prototype_.reset();
    if (holderAnswerNumber(ask("specialclick", box), gensym("specialclick")) != 0) repaint();
}

// The owner may answer a key with an object, which becomes the hot box, or with a number, where 1
// closes the holder. With any other answer the key counts as unused, though Tab still clears the
// hover.
bool PatcherClickScreen::keyPressed(const juce::KeyPress &key) {
    lastKeyTime_ = juce::Time::getMillisecondCounter();
    const bool tab = key.getKeyCode() == juce::KeyPress::tabKey;
    if (tab) prototype_.reset();
    t_atom code;
    // The owner gets the key in the toolkit's own code, not in JUCE's.
    atom_setlong(&code, jkeyboard_keycode_to_key(key.getKeyCode()));
    const t_atom result = ask("keyaction", hotBox_, &code);
    if (t_object *next = holderAnswerObject(result)) {
        // The box is hot already, so nothing changes and the key is left to others.
        if (next == hotBox_) return false;
        setHotBox(next);
        tracked_ = nullptr;
        // A hover gets its caption from "trackaction"; a box reached by key has to be asked for
        // separately, and may come back with none.
        caption_ = holderAnswerSymbol(ask("caption", next));
        repaint();
        return true;
    }
    // The integer 1, the float 1.0 and the symbol "1" all close the holder. The type test keeps an
    // empty answer out of the number reading.
    if ((result.a_type == ATOMTYPE_LONG || result.a_type == ATOMTYPE_FLOAT || result.a_type == ATOMTYPE_SYM) &&
        holderAnswerNumber(result, gensym("keyaction")) == 1) {
        hideForResult(true);
        return true;
    }
    if (tab) {
        hotBox_ = nullptr;
        tracked_ = nullptr;
        caption_ = nullptr;
        repaint();
    }
    return false;
}

void PatcherClickScreen::componentMovedOrResized(juce::Component &c, bool, bool wasResized) {
    if (!wasResized) return;
    const juce::Rectangle<int> before = getBounds();
    // Canvas and screen are both children of the window, so the bounds can be taken over
    // unchanged.
    setBounds(c.getBounds());
    // The owner is told only of a real change in size, not when the screen already had the
    // canvas's size.
    if (before.getWidth() == getWidth() && before.getHeight() == getHeight()) return;
    t_atom av[2];
    atom_setfloat(av, getWidth());
    atom_setfloat(av + 1, getHeight());
    askOwner(owner_, "resizeaction", 2, av);
}

void PatcherClickScreen::paint(juce::Graphics &g) {
    if (!hotBox_) return;
    t_rect r{0, 0, 0, 0};
    object_attr_get_rect(hotBox_, gensym("patching_rect"), &r);
    // The rectangle in this screen's pixels, through the canvas's zoom.
    if (auto *canvas = dynamic_cast<PatcherComponent *>(heldCanvas_.getComponent())) {
        // Both corners are converted, so position and size follow the zoom. At a zoom of 2 without
        // scrolling, a box at 10, 20 of 30 by 40 gives corners 20, 40 and 80, 120, hence a size of
        // 60 by 80.
        const juce::Point<int> a = canvas->zoom().canvasToComponent(*this, r.x, r.y);
        const juce::Point<int> b = canvas->zoom().canvasToComponent(*this, r.x + r.width, r.y + r.height);
        r = t_rect{double(a.x), double(a.y), double(b.x - a.x), double(b.y - a.y)};
    }
    g.setColour(juce::Colours::white);
    // The frame stands 4 pixels off the box on every side, at any zoom, because the margin is
    // added after the conversion.
    g.drawRoundedRectangle(float(r.x - 4), float(r.y - 4), float(r.width + 8), float(r.height + 8), 4.0f, 2.0f);
    // Without a caption, or with an empty one, the frame stands alone.
    if (!caption_ || !*caption_->s_name) return;
    const juce::Font font = holderCaptionFont();
    const juce::String caption = tessel::kernel::toolkitText(caption_->s_name);
    const float tw = font.getStringWidthFloat(caption), fh = font.getHeight();
    // For a box at 100 that is 60 wide and a text of 50, the plate starts at 130 - 25 - 3 = 102
    // and is 60 wide; the text starts at 107, which leaves 5 pixels on either side.
    const float x = float(r.x + r.width / 2) - tw / 2 - 3;
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.fillRoundedRectangle(x, float(r.y + r.height + 6), tw + 10, fh + 3, 4.0f);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(caption, juce::Rectangle<float>(x + 5, float(r.y + r.height + 8), tw + 4, fh),
               juce::Justification::centredLeft, false);
}

// ---- the window ----

JPatcherHolderComponent::JPatcherHolderComponent(t_object *heldView, t_object *target, t_object *owner)
    : RoundedResizableWindow("PatcherHolder", juce::Colours::white.withAlpha(0.4f)), heldView_(heldView),
      target_(target), owner_(owner) {
    TESSEL_ASSERT_MAIN_THREAD();
    juce::Component *canvas = nullptr;
    // The held view writes its canvas into the pointer; if it has none to give, the pointer stays
    // null and the window opens without content.
    object_method(heldView_, gensym("patchercomponent"), &canvas);
    // The canvas is not owned by the window, which takes on the canvas's size. This already
    // triggers resized(), before screen_ exists.
    if (canvas) setContentNonOwned(canvas, true);
    screen_ = std::make_unique<PatcherClickScreen>(*this, owner_, heldView_, target_, canvas);
    if (canvas) screen_->setBounds(canvas->getBounds());
    // Added after the canvas, the screen lies on top of it and gets the mouse first.
    addAndMakeVisible(*screen_);
    setAlwaysOnTop(true);
    // The answer is a set of bits that are tested one by one; an owner without an answer gets a
    // window of fixed size and free aspect.
    const t_atom_long options = holderAnswerNumber(askOwner(owner_, "holderoptions", 0, nullptr), gensym("holderoptions"));
    if (options & kFixedAspect) constrainer_ = std::make_unique<juce::ComponentBoundsConstrainer>();
    if (options & kResizable) setResizable(true, true);
    if (constrainer_) setConstrainer(constrainer_.get());
    // Minimum width and height, maximum width and height; the first -1
    // when the owner gives none.
    double limits[4] = {-1, 0, 0, 0};
    // The owner writes its limits straight into the array. If it has no such method the -1 stays
    // and no limits are set.
    if (owner_ && object::isLiveObject(owner_)) object_method(owner_, gensym("resizelimits"), limits);
    if (limits[0] != -1) {
        const int a = juce::roundToInt(limits[0]), b = juce::roundToInt(limits[1]), c = juce::roundToInt(limits[2]),
                  d = juce::roundToInt(limits[3]);
        // setResizeLimits() works on the window's built-in constrainer and has no effect on one
        // set from outside, so the limits must go to whichever is in use.
        if (constrainer_) constrainer_->setSizeLimits(a, b, c, d);
        else setResizeLimits(a, b, c, d);
    }
    addToDesktop(getDesktopWindowStyleFlags());
    // The window is made hidden and waits for showHolder().
    setVisible(false);
}

JPatcherHolderComponent::~JPatcherHolderComponent() {
    if (isCurrentlyModal()) exitModalState(0);
    // The screen listens to the canvas and goes while the canvas is still in place. Clearing the
    // content afterwards only detaches the canvas, which isn't deleted.
    screen_.reset();
    clearContentComponent();
}

// The body takes the patcher's locked background colour: three values give an opaque colour, a
// fourth sets the alpha. It is white if the attribute can't be read, and half-transparent black
// without a patcher.
juce::Colour JPatcherHolderComponent::bodyColour() const {
    t_object *patcher = heldView_ ? static_cast<t_object *>(object_attr_getobj(heldView_, gensym("patcher"))) : nullptr;
    if (!patcher) return juce::Colours::black.withAlpha(0.5f);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    juce::Colour c = juce::Colours::white;
    if (object_attr_getvalueof(patcher, gensym("locked_bgcolor"), &n, &av) == KERNEL_ERR_NONE && n >= 3)
        c = juce::Colour::fromFloatRGBA(float(atom_getfloat(av)), float(atom_getfloat(av + 1)), float(atom_getfloat(av + 2)),
                                        n >= 4 ? float(atom_getfloat(av + 3)) : 1.0f);
    // The values were allocated for the caller, so they are freed here whether they were used or
    // not.
    sysmem_freeptr(av);
    return c;
}

int JPatcherHolderComponent::getDesktopWindowStyleFlags() const {
    return RoundedResizableWindow::getDesktopWindowStyleFlags() & ~(juce::ComponentPeer::windowAppearsOnTaskbar |
                                                                    juce::ComponentPeer::windowHasDropShadow);
}

// Opens the holder as a modal window. hideHolder() takes it off the desktop, so it has to be added
// again before it can come to the front and take the focus.
void JPatcherHolderComponent::showHolder() {
    screen_->reset();
    setVisible(true);
    addToDesktop(getDesktopWindowStyleFlags());
    toFront(true);
    grabKeyboardFocus();
    enterModalState(false);
}

// Steps that may have been done before are tested or harmless to repeat, so this can follow
// hideForResult(), which has already set "visible" to 0, or run on a hidden window.
void JPatcherHolderComponent::hideHolder() {
    if (heldView_) object_attr_setlong(heldView_, gensym("visible"), 0);
    if (isCurrentlyModal()) exitModalState(0);
    setVisible(false);
    if (isOnDesktop()) removeFromDesktop();
}

// Closes the holder without a choice having been made. The target gets "showtarget" in either
// case; the owner gets "invisaction" only if asked for.
void JPatcherHolderComponent::dismiss(bool tellOwner) {
    if (tellOwner) askOwner(owner_, "invisaction", 0, nullptr);
    hideHolder();
    if (target_) object_method(target_, gensym("showtarget"));
}

// Keys that arrive at the window instead of the screen are handled the same way.
bool JPatcherHolderComponent::keyPressed(const juce::KeyPress &key) { return screen_->keyPressed(key); }

void JPatcherHolderComponent::focusOfChildComponentChanged(FocusChangeType) {
    // Hiding the window makes it lose the focus as well; closing_ and the visibility test keep
    // that from starting a second dismissal. Focus that merely moves to a child is no reason to
    // close.
    if (closing_ || !isVisible() || hasKeyboardFocus(true)) return;
    dismiss(true);
}

void JPatcherHolderComponent::inputAttemptWhenModal() {
    // A click outside the modal window ends up here. The guard holds through the whole dismissal,
    // so the loss of focus it causes doesn't send the owner "invisaction" after all.
    const juce::ScopedValueSetter<bool> guard(closing_, true);
    dismiss(false);
}

void JPatcherHolderComponent::resized() {
    // The base class resizes the canvas first, and the screen then takes the new bounds. screen_
    // is still null when the constructor puts the canvas in.
    RoundedResizableWindow::resized();
    if (juce::Component *c = getContentComponent())
        if (screen_) screen_->setBounds(c->getBounds());
}

// The window's bounds without its border, in screen coordinates. With a border of 4, a window at
// 100, 100 of 208 by 158 gives 104, 104 and 200 by 150; setContentRect() turns that back into the
// same window.
juce::Rectangle<int> JPatcherHolderComponent::contentRect() {
    return getBorderThickness().subtractedFrom(getBounds());
}

void JPatcherHolderComponent::setContentRect(juce::Rectangle<double> r) {
    const juce::BorderSize<int> b = getBorderThickness();
    setBounds(juce::roundToInt(r.getX() - b.getLeft()), juce::roundToInt(r.getY() - b.getTop()),
              juce::roundToInt(r.getWidth() + b.getLeftAndRight()), juce::roundToInt(r.getHeight() + b.getTopAndBottom()));
    // The ratio kept while the user resizes is that of the whole window, border included, and is
    // taken anew from each rectangle set here. The height test avoids a division by zero.
    if (constrainer_ && getHeight() > 0) constrainer_->setFixedAspectRatio(double(getWidth()) / double(getHeight()));
}

// ---- the "jpatcherholder" object ----

namespace {

struct PatcherHolder {
    // The object header has to come first, since the kernel addresses this memory as a t_object.
    t_object ob;
    t_object *heldView;
    t_object *target;
    JPatcherHolderComponent *window; // owned
};

t_class *holderClass = nullptr;

void *holderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // Expects the held view, the target and the owner, in that order; further arguments are
    // ignored. Everything is checked before the allocation, so a refusal leaves nothing to clean
    // up.
    if (argc < 3 || !argv) return nullptr;
    for (int i = 0; i < 3; ++i)
        if (argv[i].a_type != ATOMTYPE_OBJ || !argv[i].a_w.w_obj) return nullptr;
    // Without JUCE's message manager no window can exist, so no object is made.
    if (!juce::MessageManager::getInstanceWithoutCreating()) return nullptr;
    auto *x = static_cast<PatcherHolder *>(object_alloc(holderClass));
    if (!x) return nullptr;
    x->heldView = argv[0].a_w.w_obj;
    x->target = argv[1].a_w.w_obj;
    x->window = new JPatcherHolderComponent(x->heldView, x->target, argv[2].a_w.w_obj);
    t_rect r{0, 0, 0, 0};
    // If the view gives no rectangle, the window keeps the size it took from the canvas.
    if (object_attr_get_rect(x->heldView, gensym("rect"), &r) == KERNEL_ERR_NONE)
        x->window->setContentRect({r.x, r.y, r.width, r.height});
    return x;
}

void holderFree(PatcherHolder *x) {
    delete x->window;
    // A message that still comes in finds no window and does nothing.
    x->window = nullptr;
}

void *holderVis(PatcherHolder *x) {
    if (x->window) x->window->showHolder();
    return nullptr;
}

void *holderInvis(PatcherHolder *x) {
    if (x->window) x->window->hideHolder();
    return nullptr;
}

// Accepts the message and ignores the title.
void *holderSettitle(PatcherHolder *) { return nullptr; }

void *holderGetrect(PatcherHolder *x, t_rect *r) {
    if (!x->window || !r) return nullptr;
    // Reports the content without the border, the same rectangle that holderSetrect() takes, so a
    // value read can be set again without the window growing.
    const juce::Rectangle<int> b = x->window->contentRect();
    *r = t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
    return nullptr;
}

void *holderSetrect(PatcherHolder *x, t_rect *r) {
    if (x->window && r) x->window->setContentRect({r->x, r->y, r->width, r->height});
    return nullptr;
}

// Without a window there is no component to focus: the caller's pointer
// keeps what it held.
void *holderGetdefaultfocuscomponent(PatcherHolder *x, void **out) {
    // The cast comes before the conversion to void, because a reader that takes the pointer as a
    // juce::Component needs the address of that base.
    if (out && x->window) *out = static_cast<juce::Component *>(x->window);
    return x->window;
}

t_atom_long holderPaintsbackground(PatcherHolder *) { return 1; }

void *holderGetcomponentpeer(PatcherHolder *x, void **out) {
    juce::ComponentPeer *peer = x->window ? x->window->getPeer() : nullptr;
    // Unlike the focus component, this is written in any case: null without a window, or while the
    // window is off the desktop.
    if (out) *out = peer;
    return peer;
}

} // namespace

void patcherholderInitClass() {
    // A second call must not register the class again.
    if (holderClass) return;
    t_class *c = class_new("jpatcherholder", M(holderNew), M(holderFree), int32_t(sizeof(PatcherHolder)), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c) return;
    struct Row {
        method fn;
        const char *name;
        int type;
    };
    // The type has to agree with the function's real parameters, because the cast to method hides
    // them from the compiler.
    const Row rows[] = {
        {M(holderVis), "vis", ATOMTYPE_CANT},
        {M(holderInvis), "invis", ATOMTYPE_CANT},
        {M(holderSettitle), "settitle", ATOMTYPE_GIMME},
        {M(holderGetrect), "getrect", ATOMTYPE_CANT},
        {M(holderSetrect), "setrect", ATOMTYPE_CANT},
        {M(holderGetdefaultfocuscomponent), "getdefaultfocuscomponent", ATOMTYPE_CANT},
        {M(holderPaintsbackground), "paintsbackground", ATOMTYPE_CANT},
        {M(holderGetcomponentpeer), "getcomponentpeer", ATOMTYPE_CANT},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, r.type, 0);
    class_register(gensym("nobox"), c);
    // Set last, so that after a failed class_new() a later call can try again.
    holderClass = c;
}

} // namespace tessel::patcherview
