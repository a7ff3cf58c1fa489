// The box component: placement from the box's rectangle grown by the
// margin, the paint around the object's own (background layer, border,
// inlets and outlets, selection outline, editing marks), the lock and
// presentation changes, the contained component and the progress bar.
//
// The object's own paint is the box's "paint" by name through a drawing
// context over the paint's Graphics; what the component reads of the box goes
// through patcherview/box_access.h, and each mouse event on the box first
// asks the canvas (canvas_box_mouse.cpp).
//
// A whole box is drawn from a picture of its own (uikit/item_image_cache.h)
// that survives the translations a move is shown with.
#include "patcherview/box_component.h"
#include "patcherview/answering_method.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/keyboard.h"
#include "graphics/toolkit.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcherview/box_layers.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/textfield_component.h"
#include "tessel/app/jcolor.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcherview/boxlayer.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/post.h"

namespace tessel::patcherview {

namespace {

// Half a turn in radians: the arcs below run between 0 and this value, so each covers half a
// circle.
constexpr double kPi = 3.14159265358979323846;

// The same for the notices whose objects may be corrupt: that is posted.
method checkedMethod(t_object *o, const char *selector) {
    // A null object is reported like a corrupt one. Callers test the returned method, so the
    // notice is posted about once and then skipped.
    if (!o || !object::isLiveObject(o)) {
        error("zgetfn (%s): corrupt object", selector);
        return nullptr;
    }
    return answeringMethod(o, selector);
}

// A colour name carries two colours, and `second` picks the other one. Both start as the fallback,
// which is also the answer when the lookup fails, so passing the first colour as the fallback
// makes the second degrade to it.
t_jrgba colourNamed(const char *name, bool second, const t_jrgba &fallback) {
    t_jrgba on = fallback, off = fallback;
    if (jcolor_getcolor(gensym(name), &on, &off) != KERNEL_ERR_NONE) return fallback;
    return second ? off : on;
}

// Exact comparison on purpose of the layer checks below: the least change of a component, alpha
// included, counts as a new colour and has the layer drawn again.
bool sameColour(const t_jrgba &a, const t_jrgba &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// A colour made contrasting at the amount: toward black on light colours
// (r + g + b of 765 at least 384), toward white on dark ones.
t_jrgba contrasting(const t_jrgba &c, double amount) {
    // Components run from 0 to 1, so the sum is scaled to compare with 384. White gives 765 and
    // takes black ink: at 0.21 each component becomes 0.79. A grey of 0.5 gives 382.5, takes white
    // ink and becomes 0.605.
    const double sum = 255 * (c.red + c.green + c.blue);
    const double ink = sum >= 384 ? 0.0 : 1.0;
    // Alpha is passed through, so a transparent colour gives an equally transparent contrast.
    return t_jrgba{c.red + (ink - c.red) * amount, c.green + (ink - c.green) * amount,
                   c.blue + (ink - c.blue) * amount, c.alpha};
}

// Which inlets and outlets of the box some cord of the patcher meets, in
// one walk over the cords (a walk per inlet or outlet would make painting
// every box of a large patcher cost the square of its size).
struct Connections {
    std::vector<bool> inlets, outlets;
    // A number outside the counted range answers false instead of reading past the vector.
    bool inlet(t_atom_long n) const { return n >= 0 && size_t(n) < inlets.size() && inlets[size_t(n)]; }
    bool outlet(t_atom_long n) const { return n >= 0 && size_t(n) < outlets.size() && outlets[size_t(n)]; }
};

Connections connectionsOf(t_object *patcher, t_object *box, t_atom_long inlets, t_atom_long outlets) {
    Connections c;
    // A negative count is taken as zero, since converting it to size_t would ask for a huge
    // vector.
    c.inlets.assign(size_t(std::max<t_atom_long>(inlets, 0)), false);
    c.outlets.assign(size_t(std::max<t_atom_long>(outlets, 0)), false);
    for (t_object *cord = jpatcher_get_firstline(patcher); cord; cord = jpatchline_get_nextline(cord)) {
        // Both ends are tested, not one or the other: a cord from the box back to itself marks an
        // outlet and an inlet.
        if (jpatchline_get_box1(cord) == box) {
            const t_atom_long n = jpatchline_get_outletnum(cord);
            // A cord's number is checked against the count the vector was sized with. A cord
            // naming outlet 3 of a box with two outlets is ignored instead of written outside the
            // vector.
            if (n >= 0 && n < outlets) c.outlets[size_t(n)] = true;
        }
        if (jpatchline_get_box2(cord) == box) {
            const t_atom_long n = jpatchline_get_inletnum(cord);
            if (n >= 0 && n < inlets) c.inlets[size_t(n)] = true;
        }
    }
    return c;
}

// Painting and invalidation both take the layer names from here. They must agree, or an
// invalidation would miss the layer that is painted.
t_symbol *layerName(bool frame) { return gensym(frame ? "#framelayer" : "#bglayer"); }

} // namespace

// The toolkit's flags hold no caps lock, so it is added before they are translated to the bits box
// methods receive.
long modifierBitsOf(const juce::ModifierKeys &mods) {
    return graphics::translateModifiers(graphics::withCapsLock(mods.getRawFlags()));
}

// Hint tracking and the patcher's box-mouse listeners.
class BoxComponent::MouseListener : public juce::MouseListener {
public:
    // Holds only a reference: the component owns this listener and unregisters it in its
    // destructor before deleting it.
    explicit MouseListener(BoxComponent &owner) : owner_(owner) {}
    void mouseEnter(const juce::MouseEvent &) override { tell("boxmouseenter"); }
    void mouseMove(const juce::MouseEvent &) override { tell("boxmousemove"); }
    void mouseExit(const juce::MouseEvent &) override { tell("boxmouseleave"); }

private:
    void tell(const char *selector) { owner_.tellBoxMouseClients(selector); }
    BoxComponent &owner_;
};

// Reports the box's moves on the screen and its visibility to its object.
class BoxComponent::MovementWatcher : public juce::ComponentMovementWatcher {
public:
    // The toolkit's watcher also follows the component's parents, so scrolling the canvas or
    // moving a parent reaches the object as well as a move of the box.
    explicit MovementWatcher(BoxComponent &owner) : juce::ComponentMovementWatcher(&owner), owner_(owner) {}
    // What changed is not passed on. The object gets only the box and the view and has to ask for
    // the new rectangle itself.
    void componentMovedOrResized(bool, bool) override { moved(); }
    // A new peer means another native window, so the place on the screen may differ even though
    // the bounds in the parent did not change.
    void componentPeerChanged() override { moved(); }
    // The object is looked up and checked at each notice, not once at construction, because it may
    // have been freed while the component still stands.
    void componentVisibilityChanged() override {
        if (method m = checkedMethod(owner_.box(), "boxvisibilitychanged"))
            reinterpret_cast<void (*)(t_object *, t_object *, t_atom_long)>(m)(owner_.box(), owner_.view(),
                                                                             owner_.isVisible() ? 1 : 0);
    }
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    void moved() {
        if (method m = checkedMethod(owner_.box(), "boxscreenrectchanged"))
            reinterpret_cast<void (*)(t_object *, t_object *)>(m)(owner_.box(), owner_.view());
    }
    BoxComponent &owner_;
};

void BoxComponent::tellBoxMouseClients(const char *selector) {
    // The patcher's box listeners, in list order, each told (box, view).
    t_jpatcher *p = patcher::asPatcher(canvas_.patcher());
    // Without a patcher record or a listener list there is nobody to tell; hint tracking calls
    // this on each mouse move, so the usual case ends here.
    if (!p || !p->boxlisteners) return;
    for (t_object *listener : patcher::listElements(p->boxlisteners))
        object_method(listener, gensym(selector), box_, view());
}

// Builds the component from the box's flags. The text field must exist before the closing
// lockChanged call, which sets its mouse handling along with the keyboard focus.
BoxComponent::BoxComponent(PatcherComponent &canvas, t_object *box)
    : SelectableComponent(&canvas.zoom()), editing::DragRecipient(this), canvas_(canvas), box_(box) {
    if (boxOpaque(box)) setOpaque(true);
    if (boxUsesImageBuffer(box)) setCachedPicture(true);
    mouseListener_ = std::make_unique<MouseListener>(*this);
    // The false limits the listener to events on this component itself; those on its nested
    // children are not reported through it.
    addMouseListener(mouseListener_.get(), false);
    getProperties().set("BoxComponent", true);
    if (jbox_get_textfield(box)) {
        textfield_ = std::make_unique<TextfieldComponent>(*this);
        addAndMakeVisible(*textfield_);
        textfield_->updateZoomedBounds();
    }
    // A watcher is made only for objects that answer at least one of its two notices, so other
    // boxes pay nothing when the canvas moves. Liveness is tested first because the method lookup
    // reads the object.
    if (object::isLiveObject(box) &&
        (answeringMethod(box, "boxscreenrectchanged") || answeringMethod(box, "boxvisibilitychanged")))
        movementWatcher_ = std::make_unique<MovementWatcher>(*this);
    // Brings a box added to an already locked canvas into the same state as one that was there
    // when the lock changed.
    lockChanged(canvas.isLocked());
}

// Tears down in a fixed order: text editing ends first, while the box and patcher can still take
// the text, then layers and listeners go, then the object is told, and the child components are
// deleted last.
BoxComponent::~BoxComponent() {
    t_jpatcher *p = patcher::asPatcher(canvas_.patcher());
    // When the patcher is freeing itself or its contents, editing is not ended, because that would
    // call into boxes that are going away.
    if (textfield_ && !hostsView() && textfield_->editing() && p && !p->freeingcontents && !p->freeing)
        textfield_->endEditing();
    invalidateEditLayers();
    if (layers_) object_free(layers_);
    layers_ = nullptr;
    // Dropped before the children and the object notice, so that the teardown itself sends no more
    // movement or visibility notices.
    movementWatcher_.reset();
    // The toolkit keeps a plain pointer to the listener, so it has to be unregistered before it is
    // deleted.
    removeMouseListener(mouseListener_.get());
    mouseListener_.reset();
    // The box may have been freed before its component, so its liveness is tested before the
    // lookup. The notice goes out while the contained component still exists.
    if (t_object *v = view(); v && object::isLiveObject(box_))
        if (method m = answeringMethod(box_, "freepatcherview"))
            reinterpret_cast<void (*)(t_object *, t_object *)>(m)(box_, v);
    progress_.reset();
    contained_.reset();
    textfield_.reset();
}

t_object *BoxComponent::view() const { return canvas_.view(); }

// The margin in pixels at the current zoom. Painting, clipping and child layout all use this one
// rounded value, so they agree on where the box's corner falls.
int BoxComponent::marginPixels() const { return int(std::lround(kBoxMargin * getZoom()->zoom)); }

t_rect BoxComponent::currentRect() const { return boxRectForView(box_, view()); }

// Gives the cord's end in canvas coordinates: the middle of the inlet's top edge or of the
// outlet's bottom edge. With a box at (100, 50) and an outlet rectangle at (4, 18) sized 7 by 4,
// the point is (107.5, 72). On failure x and y are left as they were.
bool BoxComponent::cordPoint(int index, bool outlet, double &x, double &y) const {
    t_rect io{};
    if (jbox_getiorect(box_, index, view(), outlet ? 1 : 0, &io) != KERNEL_ERR_NONE) return false;
    const t_rect r = currentRect();
    x = r.x + io.x + io.width / 2;
    y = r.y + io.y + (outlet ? io.height : 0);
    return true;
}

t_symbol *BoxComponent::getKindSymbol() { return gensym("box"); }

// A box whose own text is being edited cannot be selected. A text field that hosts a view does not
// count as editing here.
bool BoxComponent::canSelect() { return !(textfield_ && !hostsView() && textfield_->editing()); }

// The margin is added on both sides, hence twice in the size. It leaves room for what is drawn
// outside the box's rectangle, such as the selection outline that starts at -1.
void BoxComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    const t_rect r = currentRect();
    x = r.x - kBoxMargin;
    y = r.y - kBoxMargin;
    width = r.width + 2 * kBoxMargin;
    height = r.height + 2 * kBoxMargin;
}

// Makes a context whose origin is the box's top left corner, not the component's. The margin shift
// is appended after the zoom transform and is already in pixels, so it is not scaled twice. The
// caller tests for null and destroys the context.
t_jgraphics *BoxComponent::makeContext(juce::Graphics &g, const juce::AffineTransform &t, const t_rect &r) {
    const int d = marginPixels();
    const juce::AffineTransform m = t.followedBy(juce::AffineTransform::translation(float(d), float(d)));
    const t_jmatrix matrix = graphics::matrixFromToolkit(m);
    return jgraphics_create_for_paint(&g, &matrix, r.width + 2 * kBoxMargin, r.height + 2 * kBoxMargin);
}

void BoxComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    // Must come before the rectangle is read, because validating can change it.
    boxValidateBeforeFirstPaint(box_);
    const t_rect r = currentRect();
    const BoxDrawParams params = boxDrawParams(box_);
    t_jgraphics *context = makeContext(g, t, r);
    if (!context) return;
    t_object *v = view();
    // The object's paint receives only the box and the view, so the context is hung on the view
    // while painting lasts. It is taken off again before the context is destroyed.
    patcherview_set_jgraphics(v, context);
    if (boxDrawsBackgroundLayer(box_) && params.fillcolor.alpha > 0) {
        // The kept background is thrown away only when its corner size or fill colour differs from
        // what it was drawn with. The flag covers the first paint, when there is nothing to
        // compare with.
        if (!bgParamsKnown_ || params.cornersize != bgLayerParams_.cornersize ||
            !sameColour(params.fillcolor, bgLayerParams_.fillcolor)) {
            invalidateLayer(layerName(false));
            bgLayerParams_ = params;
            bgParamsKnown_ = true;
        }
        // A null layer skips only the drawing: the layer kept from an earlier paint is still
        // painted below.
        if (t_jgraphics *layer =
                jbox_start_layer(box_, v, layerName(false), r.width + 2 * kBoxMargin, r.height + 2 * kBoxMargin)) {
            const double th = params.borderthickness;
            // The layer includes the margin, so its origin is moved in by the margin here, and it
            // is painted at minus the margin to land back in place.
            jgraphics_translate(layer, kBoxMargin, kBoxMargin);
            // Inset by half the border thickness, which puts the edge of the fill under the middle
            // of the border stroke that paintFrameAndIO draws on the same path.
            jgraphics_rectangle_rounded(layer, th / 2, th / 2, r.width - th, r.height - th, params.cornersize,
                                        params.cornersize);
            jgraphics_set_source_jrgba(layer, &params.fillcolor);
            jgraphics_fill(layer);
            jbox_end_layer(box_, v, layerName(false));
        }
        jbox_paint_layer(box_, v, layerName(false), -kBoxMargin, -kBoxMargin);
    }
    if (method paint = answeringMethod(box_, "paint")) {
        const int d = marginPixels();
        jgraphics_save(context);
        g.saveState();
        // Keeps the object from drawing into the margin, where the selection outline goes. The
        // clip allows one extra pixel at the right and bottom.
        g.reduceClipRegion(d, d, getWidth() - 2 * d + 1, getHeight() - 2 * d + 1);
        jgraphics_new_path(context);
        // The paint may free the box (a script can): nothing of it is read after.
        juce::Component::SafePointer<BoxComponent> self(this);
        reinterpret_cast<void (*)(t_object *, t_object *)>(paint)(box_, v);
        // Done before the test below: the Graphics belongs to the caller and must get its clip
        // back even if the component is gone.
        g.restoreState();
        if (!self) return;
        jgraphics_new_path(context);
        jgraphics_restore(context);
    }
    patcherview_set_jgraphics(v, nullptr);
    jgraphics_destroy(context);
}

void BoxComponent::paintSelection(t_jgraphics *g, const t_rect &r, int corner) {
    if (!selectionPathValid_ || selectionCorner_ != corner || selectionWidth_ != r.width ||
        selectionHeight_ != r.height) {
        selectionPath_.clear();
        if (corner != 0)
            selectionPath_.addRoundedRectangle(-1.0f, -1.0f, float(r.width + 2), float(r.height + 2),
                                               float(corner + 3));
        else
            selectionPath_.addRectangle(-1.0f, -1.0f, float(r.width + 2), float(r.height + 2));
        selectionPathValid_ = true;
        selectionCorner_ = corner;
        selectionWidth_ = r.width;
        selectionHeight_ = r.height;
    }
    jgraphics_new_path(g);
    // The outline runs one unit outside the box: a 100 by 20 box gets a 102 by 22 rectangle at
    // (-1, -1). Its stroke of 2 then covers from the box's edge to two units outside, leaving the
    // content free.
    if (corner != 0) jgraphics_rectangle_rounded(g, -1, -1, r.width + 2, r.height + 2, corner + 3, corner + 3);
    else jgraphics_rectangle(g, -1, -1, r.width + 2, r.height + 2);
    const t_jrgba selection = colourNamed("patcher_box_selection", false, t_jrgba{0.3, 0.6, 1.0, 1.0});
    // Only red, green and blue come from the named colour; the opacity is fixed at 0.8 whatever
    // alpha was set.
    jgraphics_set_source_rgba(g, selection.red, selection.green, selection.blue, 0.8);
    jgraphics_set_line_width(g, 2.0);
    jgraphics_stroke(g);
    jgraphics_new_path(g);
}

// Paints what lies over the object's drawing and the child components, from the bottom up: the
// object's own overlay, the selection outline, border with inlets and outlets, drag highlight and
// the marks shown only when unlocked.
void BoxComponent::paintOverChildrenZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    t_object *v = view();
    const bool locked = canvas_.isLocked(), presentation = canvas_.isPresentation();
    const BoxDrawParams params = boxDrawParams(box_);
    // This whole-number corner shapes the selection and the highlights, while the border uses the
    // corner size from the drawing parameters.
    const int corner = int(object_attr_getlong(box_, gensym("cornersize")));
    const t_rect r = currentRect();
    t_jgraphics *context = makeContext(g, t, r);
    if (!context) return;
    patcherview_set_jgraphics(v, context);
    if (boxPaintsOverChildren(box_))
        if (method over = answeringMethod(box_, "paintoverchildren")) {
            const int d = marginPixels();
            jgraphics_save(context);
            g.saveState();
            g.reduceClipRegion(d, d, getWidth() - 2 * d + 1, getHeight() - 2 * d + 1);
            jgraphics_new_path(context);
            // As in paintZoomed, the object's code may delete this component, so nothing of it is
            // touched until the pointer is found still set.
            juce::Component::SafePointer<BoxComponent> self(this);
            reinterpret_cast<void (*)(t_object *, t_object *)>(over)(box_, v);
            g.restoreState();
            if (!self) return;
            jgraphics_new_path(context);
            jgraphics_restore(context);
        }
    if (!presentation) {
        // An object that answers selection_aware with nonzero draws its own selection and gets no
        // outline, except while the view reports it as the format palette's target.
        bool leftToObject = false;
        if (method aware = answeringMethod(box_, "selection_aware"))
            leftToObject = reinterpret_cast<intptr_t>(reinterpret_cast<void *(*)(t_object *)>(aware)(box_)) != 0 &&
                           !object_method(v, gensym("formatpalette_istarget"), box_);
        if (isSelected() && !leftToObject) paintSelection(context, r, corner);
    }
    // Has to come before the layer is started below, or a layer with the former border would be
    // painted again.
    if (!frameParamsKnown_ || params.cornersize != frameLayerParams_.cornersize ||
        params.borderthickness != frameLayerParams_.borderthickness ||
        !sameColour(params.bordercolor, frameLayerParams_.bordercolor)) {
        invalidateEditLayers();
        frameLayerParams_ = params;
        frameParamsKnown_ = true;
    }
    // With a visible border, the border, inlets and outlets are kept in a layer. Whatever changes
    // what paintFrameAndIO draws, such as the lock, the selection or a hot inlet, shows only after
    // that layer is invalidated. Without a border they are drawn directly at each paint.
    if (params.borderthickness > 0 && params.bordercolor.alpha > 0) {
        if (t_jgraphics *layer =
                jbox_start_layer(box_, v, layerName(true), r.width + 2 * kBoxMargin, r.height + 2 * kBoxMargin)) {
            jgraphics_translate(layer, kBoxMargin, kBoxMargin);
            paintFrameAndIO(layer, params);
            jbox_end_layer(box_, v, layerName(true));
        }
        jbox_paint_layer(box_, v, layerName(true), -kBoxMargin, -kBoxMargin);
    } else {
        paintFrameAndIO(context, params);
    }
    if (boxDragHover(box_)) {
        jgraphics_new_path(context);
        // The path lies 3 units inside the box and the stroke is 6 wide, so the highlight fills a
        // band from the edge to 6 units in.
        jgraphics_rectangle_rounded(context, 3, 3, r.width - 6, r.height - 6, corner, corner);
        jgraphics_set_source_rgba(context, 0, 0, 205.0 / 255.0, 0.25);
        jgraphics_set_line_width(context, 6.0);
        jgraphics_stroke(context);
    }
    if (!locked) {
        if (canvas_.interactingBox() == this) {
            jgraphics_new_path(context);
            jgraphics_rectangle_rounded(context, 0, 0, r.width, r.height, corner, corner);
            jgraphics_set_source_rgba(context, 0.03, 0.86, 0.24, 0.15);
            jgraphics_set_line_width(context, 7.0);
            jgraphics_stroke(context);
        }
        // A null or empty annotation gets no mark. Otherwise a small square sits 3 units from the
        // top and right edges: in a box 100 wide it spans x from 91 to 97.
        if (const char *note = boxAnnotation(box_); note && *note) {
            jgraphics_new_path(context);
            jgraphics_rectangle(context, r.width - 9, 3, 6, 6);
            jgraphics_set_source_rgba(context, 238.0 / 255.0, 232.0 / 255.0, 170.0 / 255.0, 0.7);
            jgraphics_fill(context);
        }
    }
    patcherview_set_jgraphics(v, nullptr);
    jgraphics_destroy(context);
}

// Draws in box coordinates and works the same on the frame layer or straight on the paint's
// context; both callers have set the origin to the box's corner.
void BoxComponent::paintFrameAndIO(t_jgraphics *g, const BoxDrawParams &params) {
    const t_rect r = currentRect();
    const double th = params.borderthickness;
    if (th > 0 && params.bordercolor.alpha > 0) {
        jgraphics_new_path(g);
        // Half the thickness of inset keeps the whole stroke within the box: at thickness 2 and
        // width 100 the path runs from 1 to 99 and the ink from 0 to 100.
        jgraphics_rectangle_rounded(g, th / 2, th / 2, r.width - th, r.height - th, params.cornersize,
                                    params.cornersize);
        jgraphics_set_source_jrgba(g, &params.bordercolor);
        jgraphics_set_line_width(g, th);
        jgraphics_stroke(g);
    }
    // The border above is drawn in both modes; inlets, outlets and the presentation frame belong
    // to patching mode only.
    if (canvas_.isPresentation()) return;
    const t_jrgba grey{0.5, 0.5, 0.5, 1.0};
    // Missing names degrade in a chain: a second colour falls back to its first, the outlet colour
    // to the hot inlet's, and the rest to grey.
    const t_jrgba hotFirst = colourNamed("patcher_hot_inlet", false, grey);
    const t_jrgba hotSecond = colourNamed("patcher_hot_inlet", true, hotFirst);
    const t_jrgba coolFirst = colourNamed("patcher_cool_inlet", false, grey);
    const t_jrgba coolSecond = colourNamed("patcher_cool_inlet", true, coolFirst);
    const t_jrgba outFirst = colourNamed("patcher_outlet", false, hotFirst);
    const t_jrgba outSecond = colourNamed("patcher_outlet", true, outFirst);
    const t_jrgba unconnected = colourNamed("patcher_io_unconnected", false, grey);
    const t_jrgba dot = colourNamed("toolbar_background_active", false, t_jrgba{0.2, 0.2, 0.2, 1.0});
    t_jrgba bg{1, 1, 1, 1};
    object_attr_getcolor(box_, gensym("bgcolor"), &bg);
    const t_jrgba faint = contrasting(bg, 0.21);
    // A hot inlet or outlet expands them all to full discs. The ioExpanded request alone is
    // ignored while boxes are dragged or new cords are being made.
    const bool expanded = (ioExpanded && !canvas_.draggingBoxes() && !canvas_.hasNewPatchlines()) ||
                          hotInlet != -1 || hotOutlet != -1;
    const bool locked = canvas_.isLocked();
    const bool drawWhenLocked = boxDrawsInletsWhenLocked(box_);
    // A locked box normally shows none of them, but a hot inlet or outlet lets the drawing go on;
    // then the connected ones appear and the unconnected stay hidden.
    if (locked && !drawWhenLocked && hotInlet == -1 && hotOutlet == -1) return;
    t_object *patcher = canvas_.patcher();

    // Fills the current path and empties it, so the next shape does not join the one just filled.
    auto fillShape = [g](const t_jrgba &c) {
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_fill(g);
        jgraphics_new_path(g);
    };
    // The outer shape of an inlet (top half disc) or outlet (bottom half).
    auto outer = [g, expanded](double x, double y, bool outlet) {
        jgraphics_new_path(g);
        if (expanded) {
            jgraphics_ellipse(g, x, y, 7, 7);
        } else if (!outlet) {
            jgraphics_arc(g, x + 3.5, y + 3.5, 3.5, 0, kPi);
            jgraphics_move_to(g, x, y + 2.5);
            jgraphics_line_to(g, x + 7, y + 2.5);
        } else {
            jgraphics_arc(g, x + 3.5, y + 3.5, 3.5, kPi, 0);
            jgraphics_move_to(g, x, y);
            jgraphics_line_to(g, x + 7, y);
        }
    };
    // The outer shape drawn one unit smaller on each side. Filled with the dot colour over it, it
    // leaves a ring in the connection colour.
    auto inner = [g, expanded](double x, double y, bool outlet) {
        jgraphics_new_path(g);
        if (expanded) {
            jgraphics_ellipse(g, x + 1, y + 1, 5, 5);
        } else if (!outlet) {
            jgraphics_arc(g, x + 3.5, y + 3.5, 2.5, 0, kPi);
            jgraphics_move_to(g, x + 1, y + 3.5);
            jgraphics_line_to(g, x + 6, y + 3.5);
        } else {
            jgraphics_arc(g, x + 3.5, y + 3.5, 2.5, kPi, 0);
            jgraphics_move_to(g, x + 1, y + 1);
            jgraphics_line_to(g, x + 6, y + 1);
        }
    };
    // The hot mark is two discs around one centre, (x + 3.5, y + 4): 11 wide in the given colour,
    // then 7 wide in the dot colour, leaving a ring of 2. It adds the half unit to y itself, so it
    // takes the unshifted rectangle.
    auto mark = [&](double x, double y, const t_jrgba &c) {
        jgraphics_new_path(g);
        jgraphics_ellipse(g, x - 2, y - 1.5, 11, 11);
        fillShape(c);
        jgraphics_ellipse(g, x, y + 0.5, 7, 7);
        fillShape(dot);
    };

    const t_atom_long inlets = jbox_countinlets(box_), outlets = jbox_countoutlets(box_);
    const Connections connections = connectionsOf(patcher, box_, inlets, outlets);
    t_object *held = boxHeldObject(box_);
    for (t_atom_long n = 0; n < inlets; ++n) {
        bool cold = false;
        // Inlets count as hot unless the held object says otherwise, and inletinfo is asked only
        // of objects that also answer assist. The flag starts at 0, so a method that leaves it
        // alone means hot.
        if (held && answeringMethod(held, "assist"))
            if (method info = answeringMethod(held, "inletinfo")) {
                char flag = 0;
                reinterpret_cast<void (*)(t_object *, t_object *, t_atom_long, char *)>(info)(held, box_, n, &flag);
                cold = flag != 0;
            }
        t_rect io{0, 0, 0, 0};
        // An inlet without a rectangle in this view is skipped, and the ones after it are still
        // drawn.
        if (jbox_getiorect(box_, n, view(), 0, &io) != KERNEL_ERR_NONE) continue;
        if (n == hotInlet) {
            mark(io.x, io.y, cold ? coolSecond : hotSecond);
            continue;
        }
        const double y = io.y + 0.5;
        if (connections.inlet(n)) {
            outer(io.x, y, false);
            fillShape(cold ? coolFirst : hotFirst);
            inner(io.x, y, false);
            fillShape(dot);
        } else if (!locked || drawWhenLocked) {
            outer(io.x, y, false);
            // Unconnected ones are a single plain shape without a dot. They are faint, close to
            // the box's background, unless expanded or drawn when locked.
            fillShape(expanded || drawWhenLocked ? unconnected : faint);
        }
    }
    // Same steps as for the inlets, but there is no hot or cold kind, so one pair of colours
    // serves all outlets.
    for (t_atom_long n = 0; n < outlets; ++n) {
        t_rect io{0, 0, 0, 0};
        if (jbox_getiorect(box_, n, view(), 1, &io) != KERNEL_ERR_NONE) continue;
        if (n == hotOutlet) {
            mark(io.x, io.y, outSecond);
            continue;
        }
        const double y = io.y + 0.5;
        if (connections.outlet(n)) {
            outer(io.x, y, true);
            fillShape(outFirst);
            inner(io.x, y, true);
            fillShape(dot);
        } else if (!locked || drawWhenLocked) {
            outer(io.x, y, true);
            fillShape(expanded || drawWhenLocked ? unconnected : faint);
        }
    }
    // Marks, while patching unlocked, the boxes that are also in the presentation. A selected box
    // is left out, as it has the selection outline. The 5 wide stroke is centred on the edge, half
    // of it falling in the margin.
    if (!locked && !isSelected() && jbox_get_presentation(box_)) {
        jgraphics_new_path(g);
        jgraphics_rectangle_rounded(g, 0, 0, r.width, r.height, params.cornersize, params.cornersize);
        const t_jrgba frame = colourNamed("presentation_frame", false, t_jrgba{1.0, 0.5, 0.0, 0.5});
        jgraphics_set_source_jrgba(g, &frame);
        jgraphics_set_line_width(g, 5.0);
        jgraphics_stroke(g);
    }
}

void BoxComponent::lockChanged(bool locked) {
    // In a locked canvas only boxes that can be highlighted take the keyboard; unlocked, every box
    // does.
    const bool focus = !locked || boxCanHilite(box_);
    setWantsKeyboardFocus(focus);
    setMouseClickGrabsKeyboardFocus(focus);
    invalidateEditLayers();
    if (method m = checkedMethod(box_, "patcherview_notify_locked"))
        reinterpret_cast<void (*)(t_object *, t_object *)>(m)(box_, view());
    // The contained component gets clicks only while locked, and then only as it asked for when it
    // was set. Unlocked, clicks pass to the box so that it can be selected and moved.
    if (contained_)
        contained_->setInterceptsMouseClicks(locked && containedTakesClicks_, locked && containedChildrenTakeClicks_);
    if (textfield_ && !hostsView()) {
        // Editing is ended before the mouse handling is updated, so the text field settles on the
        // state it has after the edit.
        if (locked && textfield_->editing()) textfield_->endEditing();
        textfield_->updateInterceptsMouse();
    }
}

void BoxComponent::presentationChanged() {
    if (method m = checkedMethod(box_, "patcherview_notify_presentation"))
        reinterpret_cast<void (*)(t_object *, t_object *)>(m)(box_, view());
    // Visibility follows the new mode, since a box can be hidden in one and shown in the other.
    // The object has already been told of the change by then.
    setVisible(jbox_hiddeninview(box_, view()) == 0);
    invalidateEditLayers();
    repaint();
}

void BoxComponent::invalidateLayers() {
    invalidateEditLayers();
    updateZoomedBounds();
}

// Drops only the two layers this component draws; those made under other names through getLayer
// stay valid. Before any layer exists it does nothing.
void BoxComponent::invalidateEditLayers() {
    invalidateLayer(layerName(true));
    invalidateLayer(layerName(false));
}

void BoxComponent::repaintInterior(double margin) {
    // The margin comes in canvas units, so it is scaled by the zoom and cut to whole pixels, then
    // added to the component's own margin. At zoom 2 a margin of 3 leaves out 6 pixels inside the
    // box's edge.
    const int a = int(margin * getZoom()->zoom) + marginPixels();
    repaint(getLocalBounds().reduced(a));
}

void BoxComponent::layOutChildren() {
    const int d = marginPixels();
    const juce::Rectangle<int> area(d, d, getWidth() - 2 * d, getHeight() - 2 * d);
    if (contained_) contained_->setBounds(area);
    if (progress_) progress_->setBounds(area);
}

void BoxComponent::resized() {
    // Above a zoom of 4 the box gives up its picture even if its flag asks for one; it takes it
    // again when resized at a lower zoom.
    setCachedPicture(boxUsesImageBuffer(box_) && getZoom()->zoom <= 4);
    // The layers were drawn for the former size, so they cannot be painted again as they are.
    invalidateEditLayers();
    layOutChildren();
    if (textfield_) textfield_->updateZoomedBounds();
}

void BoxComponent::moved() { layOutChildren(); }

// Takes ownership: the component held before is deleted, and null just removes it.
void BoxComponent::setContainedComponent(juce::Component *c) {
    contained_.reset(c);
    if (!c) return;
    bool self = true, children = true;
    // Its own click settings are read before the unlocked state overrides them below; lockChanged
    // needs them to give the clicks back.
    c->getInterceptsMouseClicks(self, children);
    containedTakesClicks_ = self;
    containedChildrenTakeClicks_ = children;
    addAndMakeVisible(c);
    if (!canvas_.isLocked()) c->setInterceptsMouseClicks(false, false);
    layOutChildren();
    // The watcher ignores the two flags. The call is there to send boxscreenrectchanged once the
    // contained component has its place.
    if (movementWatcher_) movementWatcher_->componentMovedOrResized(true, true);
}

// The bar keeps a reference to the caller's number and reads it as it runs, so that number must
// stay valid until stopProgress or the component's end. A second start while a bar is shown is
// ignored.
void BoxComponent::startProgress(double *progress) {
    if (progress_ || !progress) return;
    progress_ = std::make_unique<juce::ProgressBar>(*progress);
    progress_->setPercentageDisplay(false);
    t_jrgba bg{1, 1, 1, 1};
    object_attr_getcolor(box_, gensym("bgcolor"), &bg);
    // The same threshold as in contrasting: a half transparent black bar on light backgrounds, a
    // white one on dark.
    const bool light = 255 * (bg.red + bg.green + bg.blue) >= 384;
    progress_->setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0x00FFFFFF));
    progress_->setColour(juce::ProgressBar::foregroundColourId,
                         (light ? juce::Colours::black : juce::Colours::white).withAlpha(0.5f));
    addAndMakeVisible(*progress_);
    layOutChildren();
}

void BoxComponent::stopProgress() { progress_.reset(); }

// Finds a layer by name, making it only when asked. The table itself is made at the first call,
// and a layer that could not be made is not stored, so a later call tries again.
t_object *BoxComponent::getLayer(t_symbol *name, bool create) {
    if (!name) return nullptr;
    if (!layers_) layers_ = hashtab_new(0);
    t_object *layer = nullptr;
    if (hashtab_lookup(layers_, name, &layer) == KERNEL_ERR_NONE) return layer;
    if (!create) return nullptr;
    layer = boxlayerNew(name);
    if (layer) hashtab_store(layers_, name, layer);
    return layer;
}

t_max_err BoxComponent::invalidateLayer(t_symbol *name) {
    // Tests the table first, so invalidating a box that has no layers does not create one. An
    // unknown name answers the generic error, which the callers here ignore.
    t_object *layer = layers_ ? getLayer(name, false) : nullptr;
    if (!layer) return KERNEL_ERR_GENERIC;
    boxlayerInvalidate(layer);
    return KERNEL_ERR_NONE;
}

void BoxComponent::invalidateAllLayers() {
    if (!layers_) return;
    t_symbol **keys = nullptr;
    int32_t count = 0;
    // The table hands back an allocated array of its keys, which is freed below; the names in it
    // are symbols and are not freed.
    hashtab_getkeys(layers_, &count, &keys);
    for (int32_t i = 0; i < count; ++i) invalidateLayer(keys[i]);
    sysmem_freeptr(keys);
}

// Once removed, the name is unknown to getLayer, which makes a new empty layer if asked to create
// it.
t_max_err BoxComponent::removeLayer(t_symbol *name) {
    if (!layers_ || !name) return KERNEL_ERR_GENERIC;
    return hashtab_delete(layers_, name);
}

// A drop lands in this box's own coordinates, whichever component the
// toolkit found first.
void BoxComponent::itemDropped(const juce::String &description, juce::Component *source, int x, int y) {
    setComponent(this);
    editing::DragRecipient::itemDropped(description, source, x, y);
}

} // namespace tessel::patcherview
