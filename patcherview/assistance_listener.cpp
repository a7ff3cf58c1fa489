// The three listeners of cord making: assistance for the inlet or outlet
// under the pointer, the box marks the box component paints, and the
// highlight of the cord under the pointer.
#include "kernel/toolkit_text.h"
#include "patcherview/assistance_listener.h"

#include <cmath>
#include <cstring>

#include "graphics/toolkit.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patchline_component.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::patcherview {

namespace {

// The rest before the bubble: for a new box, and again for the same box
// soon after (within 1 s for outlets, 2 s for inlets).
constexpr int kFirstDelayMs = 750, kAgainDelayMs = 200;
// Both windows run from the previous entry, not from the moment the pointer left.
constexpr juce::uint32 kOutletAgainWindowMs = 1000, kInletAgainWindowMs = 2000;
// A pending cord this far left of the box puts the bubble on its right.
constexpr double kSideMargin = 20.0;
constexpr int kAssistanceBubbleStyle = 1030; // temporary, ignores clicks and keys
constexpr float kCornerSize = 4.0f;
constexpr float kOutlineDarker = 0.15f;

// Only the first of the two colours looked up is used; the fallback covers a failed lookup.
juce::Colour assistanceColour(const char *name, juce::Colour fallback) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (jcolor_getcolor(gensym(name), &on, &off) != KERNEL_ERR_NONE) return fallback;
    return graphics::toolkitColour(on);
}

// Null when nothing is hovered or when the hovered component is not a box, so callers test the
// result.
BoxComponent *hoveredBox(PatcherComponent &canvas) { return dynamic_cast<BoxComponent *>(canvas.hoverComponent()); }

bool controlKeyHeld() { return juce::ModifierKeys::currentModifiers.isCtrlDown(); }

void clearAssistanceClue() { jclue_settext(-1, "", ""); }

} // namespace

// buttonDown matters only while a cord is being made. The text is looked up in translation on each
// call, and the caller gets its own copy.
std::string assistanceHint(bool outlet, bool newCord, bool buttonDown) {
    const char *text = nullptr;
    if (outlet)
        text = !newCord     ? "Click and drag to connect from the outlet"
               : buttonDown ? "Release mouse button to connect to highlighted outlet"
                            : "Click and drag to connect to highlighted outlet";
    else
        text = !newCord     ? "Drag to connect from this inlet"
               : buttonDown ? "Release mouse button to connect to highlighted inlet"
                            : "Click to connect to highlighted inlet";
    return symbol_tr(gensym(text))->s_name;
}

// Back at the same box after 1500 ms, an inlet waits 200 ms, being inside its window, while an
// outlet waits the full 750 ms.
int assistanceDelayMs(bool outlet, bool sameBox, juce::uint32 sinceLastEntryMs) {
    if (!sameBox) return kFirstDelayMs;
    return sinceLastEntryMs < (outlet ? kOutletAgainWindowMs : kInletAgainWindowMs) ? kAgainDelayMs : kFirstDelayMs;
}

// --- the bubble ---

AssistanceComponent::AssistanceComponent(juce::Component &canvas) : canvas_(canvas) {
    setInterceptsMouseClicks(false, false);
    setOpaque(false);
}

// The bubble is told to disappear, not deleted, because it owns itself; the safe pointer is null
// if it has already gone. The clue is emptied only with the preference at 0, the case in which
// show() wrote the assistance text there.
AssistanceComponent::~AssistanceComponent() {
    if (auto *b = bubble_.getComponent()) b->disappear();
    if (preferences_getlong("assistance") == 0) clearAssistanceClue();
}

// The canvas is stored as a plain component but cast here without a check, so the constructor must
// be given a PatcherComponent. An early return leaves no new bubble.
void AssistanceComponent::show() {
    auto &canvas = static_cast<PatcherComponent &>(canvas_);
    const int kind = canvas.hoverKind();
    BoxComponent *box = hoveredBox(canvas);
    if ((kind != kHitInlet && kind != kHitOutlet) || !box || !object::isLiveObject(box->box())) return;
    const bool outlet = kind == kHitOutlet;
    const int n = canvas.hoverIndex();
    t_object *b = box->box();
    uikit::PatcherZoom &zoom = canvas.zoom();
    juce::Component &world = canvas.world();

    t_rect r{};
    jbox_get_patching_rect(b, &r);
    // Canvas units go through the zoom to the world component's coordinates and from there to the
    // screen.
    const juce::Point<int> topLeft = world.localPointToGlobal(zoom.canvasToReference(r.x, r.y));
    const juce::Point<int> bottomRight = world.localPointToGlobal(zoom.canvasToReference(r.x + r.width, r.y + r.height));
    const juce::Rectangle<int> boxOnScreen(topLeft, bottomRight);
    t_rect io{};
    if (jbox_getiorect(b, n, canvas.view(), outlet ? 1 : 0, &io) != KERNEL_ERR_NONE) return;
    // The inlet or outlet rectangle is relative to the box, so the box's corner is added to bring
    // it into canvas units like r.
    io.x += r.x;
    io.y += r.y;

    int side = 0;
    // With the box at x 100, a pending cord whose left edge is at 60 gives 1, since 60 is below
    // 80. A cord from 90 to 150 gives -1, and one from 90 to 100 leaves 0.
    if (canvas.hasNewPatchlines()) {
        const juce::Rectangle<int> pending = canvas.newCordBounds();
        const juce::Point<double> a = zoom.referenceToCanvas(pending.getTopLeft().toFloat());
        const juce::Point<double> z = zoom.referenceToCanvas(pending.getBottomRight().toFloat());
        if (a.x < r.x - kSideMargin) side = 1;
        else if (r.x < z.x) side = -1;
    }

    char text[ASSIST_STRING_MAXSIZE];
    // An inlet counts as hot unless the object sets this, and the empty first character keeps the
    // text valid if the object writes none.
    char cold = 0;
    text[0] = 0;
    box_assiststring(b, outlet ? ASSIST_OUTLET : ASSIST_INLET, n, text, &cold, jbox_get_object(b));
    text_ = tessel::kernel::toolkitText(text);

    const juce::Colour ioColour = assistanceColour(
        outlet ? "patcher_outlet" : (cold ? "patcher_cool_inlet" : "patcher_hot_inlet"), juce::Colours::grey);
    const juce::Colour fill = assistanceColour("assistance_background", juce::Colour(0xfff0f0b0));
    const juce::Colour ink = assistanceColour("assistance_text", juce::Colours::black);

    const juce::Point<int> anchor =
        world.localPointToGlobal(zoom.canvasToReference(io.x + io.width / 2, io.y + io.height / 2));
    const int half = int(std::lround(zoom.zoom * io.width));

    // The bubble lies in the patcher's window, over the canvas. A bubble of
    // its own on the desktop would take the press meant for the inlet under
    // its arrow: the toolkit counts any visible window kept above another as
    // covering it, whatever clicks the upper one ignores. Without a window
    // (a canvas not yet shown) it goes on the desktop.
    juce::Component *window = canvas.getTopLevelComponent();
    // A component without a parent is its own top level, so getting the canvas back means a real
    // window only if the canvas is on the desktop.
    if (window == &canvas && !canvas.isOnDesktop()) window = nullptr;
    // A bubble left from an earlier call is reused and set up again below; one that has deleted
    // itself reads as null and is replaced.
    auto *bubble = bubble_.getComponent();
    if (!bubble) {
        bubble = new uikit::MyBubbleMessageComponent(); // owns itself
        if (window) window->addChildComponent(bubble);
        else bubble->addToDesktop(kAssistanceBubbleStyle);
        bubble->setAlwaysOnTop(true);
        bubble_ = bubble;
    }
    bubble->setFadeTimes(0, 0);
    bubble->setHasArrow(true);
    bubble->setArrowTarget(float(half), 3.0f * float(zoom.zoom), !outlet && cold);
    // With the preference at 0 the bubble stays hidden and the text goes to the clue window with
    // the object's class name, empty if there is none. The matching test at the end skips
    // appear().
    if (preferences_getlong("assistance") == 0) {
        bubble->disablePaint();
        bubble->setVisible(false);
        jclue_settext(0, object_classname(b) ? object_classname(b)->s_name : "", text);
    }
    bubble->setPreferredSide(side);
    bubble->setColours(fill, fill, fill.darker(kOutlineDarker));
    bubble->startActivityIndicator(juce::Colour(40, 40, 40), ioColour, false);
    bubble->setTextColour(ink);
    bubble->setCornerSize(kCornerSize);
    bubble->setText(text_);
    bubble->setPositionAt(anchor.x, anchor.y, boxOnScreen);
    // Placed in screen coordinates; inside the window, in the window's.
    if (juce::Component *parent = bubble->getParentComponent())
        bubble->setTopLeftPosition(parent->getLocalPoint(nullptr, bubble->getPosition()));
    if (preferences_getlong("assistance") != 0) bubble->appear();
}

// --- assistance ---

AssistancePatcherComponentListener::~AssistancePatcherComponentListener() { stopTimer(); }

// The AssistanceComponent holds a plain reference to the canvas, so it must not outlive it. The
// timer stops first, so no later callback makes another.
void AssistancePatcherComponentListener::release(PatcherComponent &) {
    stopTimer();
    current_.reset();
    target_ = nullptr;
}

// The component's destructor also sends its bubble away, so callers need no separate hiding step.
void AssistancePatcherComponentListener::deleteCurrent() { current_.reset(); }

// With the control key held nothing changes, not even the remembered box and time. Otherwise the
// timer is started or restarted, and the hint appears at once without waiting for it.
void AssistancePatcherComponentListener::entered(PatcherComponent &canvas, bool outlet) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (controlKeyHeld()) return;
    BoxComponent *box = hoveredBox(canvas);
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    // Compared before lastBox_ and lastTime_ are overwritten below. A deleted box reads as null
    // and cannot match.
    const bool same = everEntered_ && box && box == lastBox_.getComponent();
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967290 to
    // 10 it gives 16.
    startTimer(assistanceDelayMs(outlet, same, now - lastTime_));
    target_ = &canvas;
    lastBox_ = box;
    lastTime_ = now;
    everEntered_ = true;
    const bool button = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    jclue_settext(0, "connect", assistanceHint(outlet, newCord_, button).c_str());
}

void AssistancePatcherComponentListener::outletTargetEntered(PatcherComponent &canvas) { entered(canvas, true); }
void AssistancePatcherComponentListener::inletTargetEntered(PatcherComponent &canvas) { entered(canvas, false); }

void AssistancePatcherComponentListener::outletTargetExited(PatcherComponent &) {
    deleteCurrent();
    clearAssistanceClue();
}

void AssistancePatcherComponentListener::inletTargetExited(PatcherComponent &) {
    // A timer still running then finds no canvas and makes no bubble.
    target_ = nullptr;
    deleteCurrent();
    clearAssistanceClue();
}

// The flag switches the hints of later entries to the wording for a cord in progress; the hint
// already shown stays as it is.
void AssistancePatcherComponentListener::newCordStarted(PatcherComponent &) {
    newCord_ = true;
    deleteCurrent();
}

void AssistancePatcherComponentListener::newCordsEnded(PatcherComponent &) {
    newCord_ = false;
    deleteCurrent();
}

void AssistancePatcherComponentListener::timerCallback() {
    // The timer would repeat otherwise; one rest gives one bubble.
    stopTimer();
    PatcherComponent *canvas = target_.getComponent();
    if (!canvas) return;
    deleteCurrent();
    if (canvas->isPresentation()) return;
    current_ = std::make_unique<AssistanceComponent>(*canvas);
    // Added as a child but left invisible: show() raises the bubble, not this component.
    canvas->addChildComponent(*current_);
    current_->show();
}

// --- box marks ---

void BoxIOComponentListener::boxHoverEntered(PatcherComponent &canvas) {
    BoxComponent *box = hoveredBox(canvas);
    if (!box || controlKeyHeld()) return;
    box->ioExpanded = true;
    box->repaint();
    // Remembered because the canvas may already hover something else when the exit arrives.
    hovered_ = box;
}

void BoxIOComponentListener::boxHoverExited(PatcherComponent &) {
    if (BoxComponent *box = hovered_.getComponent()) {
        box->ioExpanded = false;
        box->repaint();
    }
    hovered_ = nullptr;
}

// The member pointer selects the inlet or the outlet mark, and -1 means none. An exit clears the
// box last marked, falling back to the hovered one if that box is gone. The control key blocks
// only entries, so pressing it midway cannot leave a mark behind.
void BoxIOComponentListener::mark(PatcherComponent &canvas, int BoxComponent::*which, bool entered) {
    BoxComponent *box = entered ? hoveredBox(canvas) : marked_.getComponent();
    if (!entered && !box) box = hoveredBox(canvas);
    if (!box || (entered && controlKeyHeld())) return;
    box->*which = entered ? canvas.hoverIndex() : -1;
    box->repaint();
    if (entered) marked_ = box;
}

void BoxIOComponentListener::inletTargetEntered(PatcherComponent &canvas) { mark(canvas, &BoxComponent::hotInlet, true); }
void BoxIOComponentListener::inletTargetExited(PatcherComponent &canvas) { mark(canvas, &BoxComponent::hotInlet, false); }
void BoxIOComponentListener::outletTargetEntered(PatcherComponent &canvas) {
    mark(canvas, &BoxComponent::hotOutlet, true);
}
void BoxIOComponentListener::outletTargetExited(PatcherComponent &canvas) {
    mark(canvas, &BoxComponent::hotOutlet, false);
}

// --- the hovered cord ---

PatchlinePatcherComponentListener::~PatchlinePatcherComponentListener() { stopTimer(); }

void PatchlinePatcherComponentListener::patchlineHoverEntered(PatcherComponent &canvas) {
    // Clears a previous cord that may still be lingering, and its timer, which would otherwise
    // switch off the new highlight.
    reset();
    auto *cord = dynamic_cast<PatchlineComponent *>(canvas.hoverComponent());
    if (!cord || !object::isLiveObject(cord->cord())) return;
    canvas_ = &canvas;
    cord_ = cord;
    cord->showShadow();
    cord->hilite = true;
    cord->updateBadge();
    cord->repaint();
    // Over a segment between two bends the cursor says which way it moves.
    const t_atom_long bends = jpatchline_get_nummidpoints(cord->cord());
    const int s = canvas.hoverIndex();
    // Segment s runs from bend s - 1 to bend s, counted from 0. With three bends, segments 1 and 2
    // qualify; 0 and 3 each have a bend at one end only.
    if (s <= 0 || s >= bends) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // The bends come as a flat list of x and y. Segment 1 reads atoms 0 to 3 and so needs 4 of
    // them.
    if (object_attr_getvalueof(cord->cord(), gensym("midpoints"), &ac, &av) == KERNEL_ERR_NONE && av &&
        ac >= 2 * (s + 1)) {
        const double xa = atom_getfloat(av + 2 * (s - 1)), ya = atom_getfloat(av + 2 * (s - 1) + 1);
        const double xb = atom_getfloat(av + 2 * s), yb = atom_getfloat(av + 2 * s + 1);
        // Equal x means a vertical segment, which moves sideways; equal y a horizontal one, which
        // moves up and down; a slanted one moves both ways.
        canvas.content().setMouseCursor(xa == xb   ? juce::MouseCursor::LeftRightResizeCursor
                                        : ya != yb ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                                   : juce::MouseCursor::UpDownResizeCursor);
    }
    // The attribute call hands over the atom array, so it is freed whether or not a cursor was
    // chosen.
    sysmem_freeptr(av);
}

// The highlight outlasts the pointer by kLingerMs, then the timer calls reset(). Entering a box,
// an inlet, an outlet or another cord ends it sooner.
void PatchlinePatcherComponentListener::patchlineHoverExited(PatcherComponent &) {
    if (cord_) startTimer(kLingerMs);
}

void PatchlinePatcherComponentListener::patchlineRemoved(PatcherComponent &, juce::Component *cord) {
    // Only the addresses are compared; removing some other cord leaves the highlight alone.
    if (cord && cord == cord_.getComponent()) reset();
}

// May be called at any time, with or without a highlight. The cursor is restored only if canvas_
// is set, so a call with nothing highlighted leaves it untouched. A cord already deleted is
// skipped, but the cursor still goes back to normal.
void PatchlinePatcherComponentListener::reset() {
    stopTimer();
    if (PatchlineComponent *cord = cord_.getComponent()) {
        cord->hideShadow();
        cord->hilite = false;
        cord->updateBadge();
        cord->repaint();
    }
    cord_ = nullptr;
    if (PatcherComponent *canvas = canvas_.getComponent()) canvas->content().setMouseCursor(juce::MouseCursor::NormalCursor);
    canvas_ = nullptr;
}

} // namespace tessel::patcherview
