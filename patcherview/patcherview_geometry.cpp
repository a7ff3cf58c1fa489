// Where a view is and what it shows, in canvas coordinates (the patcher's
// own units), toolkit component coordinates and screen coordinates: its
// rectangle in its window, the window's rectangle on the screen, the
// visible part of the canvas, the conversions between screen and canvas,
// and scrolling to a canvas point.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

#include "patcherview/attribute_output.h"
#include "patcherview/jwind.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/top_level_window.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// Answers and sets a view's rectangles as four numbers in the order x, y, width, height, and
// converts points between canvas, component and screen. The view and window rectangles are first
// offered to the view's owner; if it declines, the frame, component, window object or patcher at
// hand supplies or takes the value. Canvas conversions go through the component's zoom, so without
// a component they answer zeros or leave the caller's variables untouched. The scrolling messages
// only check their pointers and pass the request to the component.
t_max_err answerRect(t_atom_long *ac, t_atom **av, const t_rect &r) {
    const double v[4] = {r.x, r.y, r.width, r.height};
    return answerDoubles(ac, av, v, 4);
}

// Reads x, y, width and height from the first four atoms and ignores further ones. With fewer than
// four it leaves the rectangle alone, so the setters can refuse before they change anything.
bool rectFrom(t_atom_long ac, t_atom *av, t_rect &r) {
    if (ac < 4 || !av) return false;
    r = t_rect{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return true;
}

// The owner's answer to a rectangle question, when it gives one.
bool ownerAnswers(t_patcherview *v, const char *selector, t_rect *r) {
    // The method is looked up first, so an owner that does not know the selector is not called at
    // all. A zero result means that the owner declines, and the caller goes on to its own answer.
    if (!v->owner || !object_getmethod(v->owner, gensym(selector))) return false;
    return reinterpret_cast<intptr_t>(object_method(v->owner, gensym(selector), v, r)) != 0;
}

// The frame stands for the view when there is one, because it holds the canvas together with its
// bars. The result is null when the view has neither, so callers must check it.
juce::Component *shown(t_patcherview *v) {
    return v->frame ? v->frame : static_cast<juce::Component *>(v->component);
}

// The window of a view's window object, or null.
TesselTopLevelWindow *windowOf(t_patcherview *v) {
    t_jwind *w = v->wind ? asJwind(v->wind) : nullptr;
    return w ? w->window : nullptr;
}

// A rectangle of the content component in canvas coordinates.
t_rect canvasRectOf(t_patcherview *v, juce::Rectangle<int> area) {
    // Both corners are converted and the size is their difference, so origin and zoom are both
    // accounted for. Where one canvas unit takes two pixels, an area 200 pixels wide becomes 100
    // units. The component must exist; the callers check that beforehand.
    PatcherContentComponent &content = v->component->content();
    const juce::Point<double> a = v->component->zoom().componentToCanvas(content, area.getTopLeft().toFloat());
    const juce::Point<double> b = v->component->zoom().componentToCanvas(content, area.getBottomRight().toFloat());
    return t_rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

t_rect visibleCanvasRect(t_patcherview *v) {
    if (!v->component) return t_rect{0, 0, 0, 0};
    // The viewport gives its view area in the coordinates of the component it scrolls, which is
    // what canvasRectOf expects.
    return canvasRectOf(v, v->component->viewport().getViewArea());
}

void *getvisiblecanvasrectMethod(t_patcherview *v, t_rect *out) {
    if (out) *out = visibleCanvasRect(v);
    return nullptr;
}

// Changes nothing itself: it announces the view's own attribute object as modified, so that
// listeners read the rectangle again. resizenotify does the same for "rect".
void *visiblecanvasrectnotifyMethod(t_patcherview *v) {
    if (t_object *attr = object_attr_get(&v->ob, gensym("visiblecanvasrect")))
        object_notify(&v->ob, gensym("attr_modified"), attr);
    return nullptr;
}

void *resizenotifyMethod(t_patcherview *v) {
    if (t_object *attr = object_attr_get(&v->ob, gensym("rect"))) object_notify(&v->ob, gensym("attr_modified"), attr);
    return nullptr;
}

void *canvastoscreenMethod(t_patcherview *v, double x, double y, int32_t *sx, int32_t *sy) {
    if (!v->component) return nullptr;
    juce::Component &world = v->component->world();
    // Two steps: canvas to the world component's coordinates, then to the screen. The result is in
    // whole pixels, so a point sent there and back through screentocanvas can come back slightly
    // moved. Either out pointer may be null.
    const juce::Point<int> p = world.localPointToGlobal(v->component->zoom().canvasToReference(x, y));
    if (sx) *sx = p.x;
    if (sy) *sy = p.y;
    return nullptr;
}

void *screentocanvasMethod(t_patcherview *v, int32_t sx, int32_t sy, double *x, double *y) {
    if (!v->component) return nullptr;
    juce::Component &world = v->component->world();
    // A null source component tells the toolkit that the point is in screen coordinates.
    const juce::Point<double> c =
        v->component->zoom().referenceToCanvas(world.getLocalPoint(nullptr, juce::Point<int>(sx, sy)).toFloat());
    if (x) *x = c.x;
    if (y) *y = c.y;
    return nullptr;
}

// Scrolls so that the canvas point is at the top left of the visible area.
void *scrolltoMethod(t_patcherview *v, t_pt *point, t_atom_long animate) {
    if (point && v->component) v->component->scrollToPoint(point->x, point->y, animate != 0);
    return nullptr;
}

void *scrollviewtoshowMethod(t_patcherview *v, t_rect *r, t_atom_long animate) {
    if (r && v->component) v->component->scrollToShowRect(*r, animate != 0);
    return nullptr;
}

void *scrollselectedobjectsintoviewMethod(t_patcherview *v, t_atom_long animate) {
    if (v->component) v->component->scrollToShowSelection(animate != 0);
    return nullptr;
}

void *updateoffsetMethod(t_patcherview *v, double x, double y) {
    if (v->component) v->component->setViewOrigin(x, y);
    return nullptr;
}

// The scale stays 1.0 while the component is in no native window, and a scale of zero or less is
// replaced by 1.0, so the number written is always positive and callers can divide by it.
void *getdevicescalefactorMethod(t_patcherview *v, double *out) {
    double scale = 1.0;
    if (v->component)
        if (juce::ComponentPeer *peer = v->component->getPeer()) scale = peer->getPlatformScaleFactor();
    if (out) *out = scale > 0 ? scale : 1.0;
    return nullptr;
}

void *moveifoffdisplayMethod(t_patcherview *v) {
    if (v->wind) object_method(v->wind, gensym("moveifoffdisplay"));
    return nullptr;
}

// The view's lock: the canvas changes mode at once.
void *setlockedMethod(t_patcherview *v, t_atom_long on) {
    setViewLocked(v, on != 0);
    return nullptr;
}

} // namespace

t_max_err getViewRect(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    t_rect r{0, 0, 0, 0};
    // The sources are tried in order: the owner, the frame's main component, the bounds of
    // whatever is shown, the patcher's defrect, and last the rectangle as it stands.
    if (ownerAnswers(v, "getrect", &r)) return answerRect(ac, av, r);
    // With a frame, the canvas (or the tabs in its place) without the
    // toolbars and bars, where it lies in the frame's parent. In a window
    // of its own the frame stands below the window's menu bar; it counts as
    // standing where the window stands on the screen, which is where the
    // setter puts the frame again: what the getter answers, the setter turns
    // back into the same window.
    if (auto *frame = dynamic_cast<PatcherFrameComponent *>(v->frame))
        if (juce::Component *main = frame->mainComponent()) {
            TesselTopLevelWindow *window = windowOf(v);
            // Adding a point moves the rectangle and keeps its size. A main component at (0, 30)
            // measuring 600 by 400, in a window at (100, 80), is answered as 100, 110, 600, 400.
            const juce::Rectangle<int> b = main->getBounds() + (window ? window->getPosition() : frame->getPosition());
            return answerRect(ac, av, t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())});
        }
    // Reached by a view without a frame, or with a frame that has no main component; the position
    // is then relative to the component's parent.
    if (juce::Component *c = shown(v)) {
        const juce::Rectangle<int> b = c->getBounds();
        return answerRect(ac, av, t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())});
    }
    if (t_jpatcher *p = patcher::asPatcher(v->patcher))
        return answerRect(ac, av, t_rect{p->defrect[0], p->defrect[1], p->defrect[2], p->defrect[3]});
    return answerRect(ac, av, r);
}

t_max_err setViewRect(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r{};
    if (!rectFrom(ac, av, r)) return KERNEL_ERR_GENERIC;
    // A non-zero result from the owner means that it placed the view itself, and nothing below may
    // move it again.
    if (v->owner && object_getmethod(v->owner, gensym("setrect")) &&
        reinterpret_cast<intptr_t>(object_method(v->owner, gensym("setrect"), v, &r)) != 0)
        return KERNEL_ERR_NONE;
    if (v->wind) {
        juce::Rectangle<int> b(roundHalfUpToInt(r.x), roundHalfUpToInt(r.y), roundHalfUpToInt(r.width),
                               roundHalfUpToInt(r.height));
        // The window holds the content with the toolbars and bars around it,
        // and the frame below its own menu bar: the content keeps the size
        // asked for, as the getter reports it.
        if (auto *frame = dynamic_cast<PatcherFrameComponent *>(v->frame)) {
            // The order goes from the inside out: first the space for the toolbars and bars is
            // added, then the window works out the bounds that hold this larger content.
            b = frame->getBoundsWithToolbars(b);
            if (TesselTopLevelWindow *window = windowOf(v)) b = window->boundsHoldingContent(b);
        }
        t_rect rounded{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
        object_method(v->wind, gensym("setrect"), &rounded);
    } else if (v->component) {
        v->component->setBounds(roundHalfUpToInt(r.x), roundHalfUpToInt(r.y), roundHalfUpToInt(r.width),
                                roundHalfUpToInt(r.height));
    }
    return KERNEL_ERR_NONE;
}

t_max_err getViewWindowrect(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    t_rect r{0, 0, 0, 0};
    if (ownerAnswers(v, "getwindowrect", &r)) return answerRect(ac, av, r);
    juce::Component *c = shown(v);
    if (!c) return answerRect(ac, av, r);
    juce::Rectangle<int> b;
    // A native window answers for the whole window, even when the component fills only part of it.
    // Without one, the component's own place on the screen is used.
    if (juce::ComponentPeer *peer = c->getPeer()) b = peer->getBounds();
    else b = c->getScreenBounds();
    return answerRect(ac, av, t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())});
}

t_max_err setViewWindowrect(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r{};
    if (!rectFrom(ac, av, r)) return KERNEL_ERR_GENERIC;
    if (v->owner && object_getmethod(v->owner, gensym("setwindowrect")) &&
        reinterpret_cast<intptr_t>(object_method(v->owner, gensym("setwindowrect"), v, &r)) != 0)
        return KERNEL_ERR_NONE;
    const juce::Rectangle<int> b(roundHalfUpToInt(r.x), roundHalfUpToInt(r.y), roundHalfUpToInt(r.width),
                                 roundHalfUpToInt(r.height));
    juce::Component *c = shown(v);
    // The same preference as in the getter: the native window if there is one, then the window
    // object, then the bare component. The false tells the toolkit that the window is not going
    // full screen.
    if (juce::ComponentPeer *peer = c ? c->getPeer() : nullptr) {
        peer->setBounds(b, false);
    } else if (v->wind) {
        t_rect rounded{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
        object_method(v->wind, gensym("setrect"), &rounded);
    } else if (c) {
        c->setBounds(b);
    }
    return KERNEL_ERR_NONE;
}

t_max_err getViewspan(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    if (!v->component) return answerRect(ac, av, t_rect{0, 0, 0, 0});
    // Covers the whole content component, whereas visiblecanvasrect covers only the part inside
    // the viewport.
    return answerRect(ac, av, canvasRectOf(v, v->component->content().getLocalBounds()));
}

t_max_err getVisiblecanvasrect(t_patcherview *v, t_object *, t_atom_long *ac, t_atom **av) {
    return answerRect(ac, av, visibleCanvasRect(v));
}

t_max_err setVisiblecanvasrect(t_patcherview *v, t_object *, t_atom_long ac, t_atom *av) {
    t_rect r{};
    // Empty sizes are refused here because the fits below divide by width and height.
    if (!rectFrom(ac, av, r) || !v->component || r.width <= 0 || r.height <= 0) return KERNEL_ERR_GENERIC;
    PatcherViewport &viewport = v->component->viewport();
    double width = viewport.getWidth(), height = viewport.getHeight();
    // The largest zoom at which the rectangle fits if no scroll bar takes space: a viewport of 800
    // by 600 and a rectangle of 400 by 300 give 2.
    const double fitWithout = std::min(width / r.width, height / r.height);
    const double bar = viewport.getScrollBarThickness();
    t_rect span = canvasRectOf(v, v->component->content().getLocalBounds());
    // Content to the left or right of the rectangle calls for the horizontal bar, and that bar
    // costs height; the vertical one costs width. With both bars 10 thick, the example above drops
    // to min(790 / 400, 590 / 300), about 1.97.
    if (v->enablehscroll && (r.x > span.x || span.x + span.width > r.x + r.width)) height -= bar;
    if (v->enablevscroll && (r.y > span.y || span.y + span.height > r.y + r.height)) width -= bar;
    double zoom = std::min(width / r.width, height / r.height);
    // Keeps the bars alone from pushing the view just below full size. A rectangle of 396 by 296
    // in a viewport of 400 by 300 fits at 1.01 without bars and at 0.986 with bars of 8, so 1 is
    // used.
    if (zoom < 1 && fitWithout > 1) zoom = 1;
    object_attr_setfloat(&v->ob, gensym("zoomfactor"), zoom);
    // Must come after the zoom is set, since the same canvas point lies at another component
    // position under another zoom.
    const juce::Point<int> at = v->component->zoom().canvasToComponent(v->component->content(), r.x, r.y);
    viewport.setViewPosition(at);
    return KERNEL_ERR_NONE;
}

void addGeometryMessages(t_class *c) {
    struct Row {
        method fn;
        const char *name;
    };
    // The cast to a plain method pointer hides each signature from the compiler, so a changed
    // parameter list here must be matched by hand at every place that sends the message.
    const Row rows[] = {
        {M(getvisiblecanvasrectMethod), "getvisiblecanvasrect"},
        {M(visiblecanvasrectnotifyMethod), "visiblecanvasrectnotify"},
        {M(resizenotifyMethod), "resizenotify"},
        {M(canvastoscreenMethod), "canvastoscreen"},
        {M(screentocanvasMethod), "screentocanvas"},
        {M(scrolltoMethod), "scrollto"},
        {M(scrollviewtoshowMethod), "scrollviewtoshow"},
        {M(scrollselectedobjectsintoviewMethod), "scrollselectedobjectsintoview"},
        {M(updateoffsetMethod), "updateoffset"},
        {M(getdevicescalefactorMethod), "getdevicescalefactor"},
        {M(moveifoffdisplayMethod), "moveifoffdisplay"},
        {M(setlockedMethod), "setlocked"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
