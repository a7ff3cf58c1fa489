// The canvas's passing overlays: the disable screen, the palette target,
// the inspector button and the drag-over badge (what each does once the
// canvas made it), and the canvas operations that make and remove them.
#include "patcherview/canvas_overlays.h"

#include "graphics/toolkit.h"
#include "object/liveness.h"
#include "patcherview/box_component.h"
#include "patcherview/box_menus.h"
#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/jcolor.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/clue.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/svg.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcherview/boxmenu.h"

namespace tessel::patcherview {

namespace {

// Both outputs start as the fallback, so a lookup that writes nothing yields the fallback. The
// second colour is asked for only because the call takes two, and is dropped.
t_jrgba interfaceColour(const char *name, const t_jrgba &fallback) {
    t_jrgba on = fallback, off = fallback;
    jcolor_getcolor(gensym(name), &on, &off);
    return on;
}

// The drawing interface over a component's paint, in its own pixels.
struct PaintContext {
    // The identity matrix adds no transform of its own, so a painter that wants other units scales
    // the context itself. The context can be null, and the painters return early then.
    PaintContext(juce::Graphics &g, double width, double height) {
        const t_jmatrix identity{1, 0, 0, 1, 0, 0};
        context = jgraphics_create_for_paint(&g, &identity, width, height);
    }
    ~PaintContext() {
        if (context) jgraphics_destroy(context);
    }
    // A copy would destroy the same context a second time.
    PaintContext(const PaintContext &) = delete;
    PaintContext &operator=(const PaintContext &) = delete;
    t_jgraphics *context = nullptr;
};

} // namespace

// ---- the disable screen ----

PatcherComponentDisableScreen::PatcherComponentDisableScreen(juce::Component &covered) : covered_(covered) {
    setInterceptsMouseClicks(true, true);
    setAlwaysOnTop(true);
    // The origin is 0, 0 because the screen is laid out as a child of the component it covers,
    // which is how setDisabled adds it.
    setBounds(0, 0, covered.getWidth(), covered.getHeight());
    covered_.addComponentListener(this);
}

// The covered component is held by reference and used here, so it must outlive the screen.
PatcherComponentDisableScreen::~PatcherComponentDisableScreen() { covered_.removeComponentListener(this); }

void PatcherComponentDisableScreen::paint(juce::Graphics &g) {
    g.fillAll(juce::Colour::fromRGB(245, 245, 245).withAlpha(0.7f));
}

// A plain move needs nothing, since a child travels with its parent; only a new size is copied.
void PatcherComponentDisableScreen::componentMovedOrResized(juce::Component &c, bool, bool resized) {
    if (resized) setBounds(0, 0, c.getWidth(), c.getHeight());
}

// ---- the palette target ----

PaletteTargetComponent::PaletteTargetComponent(PatcherComponent &canvas, int x, int y)
    : ZoomableComponent(&canvas.zoom()), x_(x), y_(y) {
    setInterceptsMouseClicks(false, false);
    startTimer(kStepMs);
}

// The point is the top-left corner of the marker, not its centre: a target at 100, 50 covers 100
// to 120 across and 50 to 70 down. The size is in canvas units.
void PaletteTargetComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    x = x_;
    y = y_;
    width = height = kSize;
}

// From 0.2 the opacity takes six steps of 0.1 to reach 0.8 and six back, so at 200 ms a step a
// full pulse lasts about 2.4 seconds.
void PaletteTargetComponent::step() {
    opacity_ += step_;
    // The turns are tested on the value reached, so the pulse touches 0.8
    // and 0.2 before it turns.
    if (opacity_ > 0.7) step_ = -0.1;
    else if (opacity_ < 0.3) step_ = 0.1;
    repaint();
}

void PaletteTargetComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    const float w = float(getWidth()), h = float(getHeight());
    g.setColour(juce::Colour::fromRGB(255, 0, 0).withAlpha(float(opacity_)));
    // The stroke is 4 thick and straddles its path, so the inset of 2 keeps all of it inside the
    // component.
    g.drawRoundedRectangle(2, 2, w - 4, h - 4, 6, 4);
    g.fillRoundedRectangle(w / 2 - 3, h / 2 - 3, 6, 6, 2);
}

// ---- the inspector button ----

InspectorButtonComponent::InspectorButtonComponent(BoxComponent &box) : ZoomableComponent(box.getZoom()), box_(&box) {
    shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {}));
    // The component keeps a pointer to the effect and does not copy it, which is why the shadow is
    // a member.
    setComponentEffect(&shadow_);
    box.addComponentListener(this);
}

InspectorButtonComponent::~InspectorButtonComponent() {
    // The safe pointer is null once the box has been deleted, and then there is no registration
    // left to undo.
    if (box_) box_->removeComponentListener(this);
}

void InspectorButtonComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (box_) box_->getCanvasRect(bx, by, bw, bh);
    // Whatever the zoom, the button stays 16 pixels wide.
    const double zoom = getZoom()->zoom > 0 ? getZoom()->zoom : 1;
    // The right edge stays 10.5 canvas units inside the box's left edge while the size shrinks as
    // the zoom grows. At zoom 1 the button is 16 units wide and starts 5.5 left of the box; at
    // zoom 2 it is 8 wide and starts 2.5 inside it.
    x = bx + 10.5 - kPixels / zoom;
    y = by + bh / 2 - (kPixels / 2) / zoom;
    width = height = kPixels / zoom;
}

// A resize matters as much as a move, because the button is centred on the box's height.
void InspectorButtonComponent::componentMovedOrResized(juce::Component &, bool, bool) { updateZoomedBounds(); }

// True while the canvas is editing the text of this very box and the box is a "newobj". Symbols
// are unique per name, so comparing pointers compares names.
bool InspectorButtonComponent::editedObjectBox() const {
    return box_ && box_->canvas().editingBox() == box_.getComponent() &&
           object_classname(box_->box()) == gensym("newobj");
}

void InspectorButtonComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    PaintContext paint(g, getWidth(), getHeight());
    if (!paint.context) return;
    // The painter draws in a 14-unit square.
    jgraphics_scale(paint.context, getWidth() / 14.0, getHeight() / 14.0);
    circleButtonPaint(paint.context, isMouseOver(), pressed_);
}

void InspectorButtonComponent::mouseEnter(const juce::MouseEvent &) {
    // Painting reads isMouseOver at that moment, so entering and leaving only have to ask for a
    // repaint.
    repaint();
    jclue_showentry(gensym("jpatcher"), gensym(editedObjectBox() ? "objectlistbutton" : "inspectorbutton"));
}

void InspectorButtonComponent::mouseExit(const juce::MouseEvent &) {
    repaint();
    jclue_clear();
}

void InspectorButtonComponent::mouseDown(const juce::MouseEvent &) {
    pressed_ = true;
    repaint();
    // The answer is fixed at the press and kept for objectList(), so it still holds if the editing
    // ends before the release.
    objectList_ = editedObjectBox();
    if (objectList_ || !box_ || !jpatcher_is_boxnamespace(box_->canvas().patcher())) return;
    // The canvas removes this button once the menu is done.
    juce::Component::SafePointer<InspectorButtonComponent> self(this);
    box_->canvas().showBoxModifyMenu(*box_);
    // showBoxModifyMenu resets the canvas's button before it returns, which can delete this object
    // during its own handler. Members may be touched after the call only if the safe pointer still
    // holds.
    if (self) {
        pressed_ = false;
        repaint();
    }
}

// The pressed look follows the pointer: dragging off the button releases it and coming back
// presses it again. The repaint happens only on a change.
void InspectorButtonComponent::mouseDrag(const juce::MouseEvent &e) {
    const bool over = contains(e.getPosition());
    if (over != pressed_) {
        pressed_ = over;
        repaint();
    }
}

// The release only clears the look; a modify menu was already opened by the press.
void InspectorButtonComponent::mouseUp(const juce::MouseEvent &) {
    pressed_ = false;
    repaint();
}

// ---- the drag-over badge ----

DragoverFeedbackBadgeComponent::DragoverFeedbackBadgeComponent(BoxComponent &box, t_object *object)
    : ZoomableComponent(box.getZoom()), box_(&box), object_(object) {
    setInterceptsMouseClicks(false, false);
    shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 1, {}));
    setComponentEffect(&shadow_);
}

void DragoverFeedbackBadgeComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    double bx = 0, by = 0, bw = 0, bh = 0;
    if (box_) box_->getCanvasRect(bx, by, bw, bh);
    // The badge lies inside the corner: for a box at x 100 that is 80 wide it covers 164 to 180.
    // Its size is in canvas units, so unlike the inspector button it scales with the zoom.
    x = bx + bw - kSize;
    y = by;
    width = height = kSize;
}

void DragoverFeedbackBadgeComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    // The object is a plain pointer that may be freed while the badge is up, so it is checked
    // before every paint that could send it a message.
    if (!object_ || !object::isLiveObject(object_)) return;
    if (!asked_) {
        // Set before the message goes out, so the object is asked once per badge even when it
        // names no file; later paints then find no picture and draw nothing.
        asked_ = true;
        const char *file = nullptr;
        object_method(object_, gensym("drawdragoverfeedback"), &file);
        if (file && *file) jsvg_load_cached(gensym(file), &picture_);
    }
    if (!picture_) return;
    PaintContext paint(g, getWidth(), getHeight());
    if (!paint.context) return;
    jgraphics_scale(paint.context, getWidth() / kSize, getHeight() / kSize);
    // The white ring is drawn first because the picture, inset by half a unit, then covers most of
    // the ring's inner half.
    jgraphics_ellipse(paint.context, 0, 0, kSize, kSize);
    jgraphics_set_source_rgba(paint.context, 1, 1, 1, 1);
    jgraphics_set_line_width(paint.context, 3);
    jgraphics_stroke(paint.context);
    t_rect r{0.5, 0.5, kSize - 1, kSize - 1};
    jgraphics_draw_jsvg(paint.context, picture_, &r, 0, 1.0);
}

// ---- the canvas's overlays ----

void PatcherComponent::setDisabled(bool on) {
    // Any earlier screen goes first, so switching on twice leaves one screen and switching off is
    // just this reset.
    disableScreen_.reset();
    if (!on) return;
    disableScreen_ = std::make_unique<PatcherComponentDisableScreen>(*this);
    addAndMakeVisible(*disableScreen_);
    disableScreen_->toFront(false);
}

void PatcherComponent::showPaletteTarget(int x, int y) {
    paletteTarget_ = std::make_unique<PaletteTargetComponent>(*this, x, y);
    layer(kEditingAidLayer).addAndMakeVisible(*paletteTarget_);
    // Asked for after construction, since a base class constructor cannot reach this class's
    // getCanvasRect.
    paletteTarget_->updateZoomedBounds();
}

// Deleting the marker also stops its timer.
void PatcherComponent::removePaletteTarget() { paletteTarget_.reset(); }

// Offered on a box that holds an object (or takes drags), in a patching
// view, while the pointer is on the box's left edge with no key held and
// at most one box selected; a box whose object text is being typed has
// its editor there instead.
void PatcherComponent::updateInspectorButton(const juce::MouseEvent &e, BoxComponent &box, int hitKind) {
    t_object *b = box.box();
    // The "dragtarget" message is sent only if the box has such a method, and a null answer counts
    // as not taking drags.
    const bool holdsObject = jbox_get_object(b) || (object_getmethod(b, gensym("dragtarget")) &&
                                                    object_method(b, gensym("dragtarget")) != nullptr);
    const bool typing = editingBox_ == &box && object_classname(b) == gensym("newobj");
    const bool offered = holdsObject && !isPresentation() && !typing && hitKind == kHitBox &&
                         !e.mods.isCtrlDown() && !e.mods.isShiftDown() && !e.mods.isAltDown() &&
                         box.leftEdgeStripContains(e) && boxSelection.getNumSelected() < 2;
    if (!offered) {
        // This is where a dismissal ends: the first move that fails any of the conditions forgets
        // it, and the next visit to the edge brings the button back.
        inspectorDismissed_ = nullptr;
        removeInspectorButton();
        return;
    }
    // Dismissed with Escape, it stays away until the pointer leaves the edge
    // (its removal moves the pointer over the box again, in the toolkit's eyes).
    if (inspectorDismissed_.getComponent() == &box) return;
    // Keeping the button already on this box preserves its pressed state across mouse moves. A
    // button whose box was deleted reports null, so it never matches and is replaced.
    if (inspectorButton_ && inspectorButton_->box() == &box) return;
    inspectorButton_ = std::make_unique<InspectorButtonComponent>(box);
    layer(kEditingAidLayer).addAndMakeVisible(*inspectorButton_);
    inspectorButton_->toFront(false);
    inspectorButton_->updateZoomedBounds();
}

void PatcherComponent::removeInspectorButton() { inspectorButton_.reset(); }

void PatcherComponent::dismissInspectorButton() {
    // The box must be read before the removal, because the button is what knows it. With no button
    // up, this clears an earlier dismissal.
    inspectorDismissed_ = inspectorButton_ ? inspectorButton_->box() : nullptr;
    removeInspectorButton();
}

void PatcherComponent::showBoxModifyMenu(BoxComponent &box) {
    // The canvas may be deleted while the menu runs, so no member is used afterwards until this
    // pointer is checked. The box is not used again either.
    juce::Component::SafePointer<PatcherComponent> self(this);
    popupModifyMenu(box, *this);
    if (!self) return;
    removeInspectorButton();
    // What lies under the pointer changed with the button gone.
    if (!juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        juce::Desktop::getInstance().getMainMouseSource().triggerFakeMove();
}

// Draws in a square of 14 units from the origin; the caller scales the context to its own size.
void circleButtonPaint(t_jgraphics *g, bool mouseOver, bool down) {
    if (!g) return;
    const t_jrgba fill = interfaceColour("patcher_circle_fill", t_jrgba{0.33, 0.55, 0.75, 1});
    t_jrgba outline = interfaceColour("patcher_circle_outline", t_jrgba{1, 1, 1, 1});
    if (mouseOver || down) {
        // Only the colour channels are divided, not the alpha: the default white drops from 1 to
        // about 0.59. Despite its name, this colour fills the triangle and no outline is stroked.
        outline.red /= 1.7;
        outline.green /= 1.7;
        outline.blue /= 1.7;
    }
    jgraphics_ellipse(g, 0, 0, 14, 14);
    jgraphics_set_source_jrgba(g, &fill);
    jgraphics_fill(g);
    // The triangle points right and is centred on the height of 7.
    jgraphics_move_to(g, 4.9, 3.5);
    jgraphics_line_to(g, 10.5, 7.0);
    jgraphics_line_to(g, 4.9, 10.5);
    jgraphics_close_path(g);
    jgraphics_set_source_jrgba(g, &outline);
    jgraphics_fill(g);
}

} // namespace tessel::patcherview

// Any nonzero flag counts as true, and a null context draws nothing.
void circlebutton_paint(t_jgraphics *g, long mouseover, long buttondown) {
    tessel::patcherview::circleButtonPaint(g, mouseover != 0, buttondown != 0);
}
