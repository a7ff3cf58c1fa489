// Box layers: the "boxlayer" objects, one cached picture each, kept per box
// component (so per box and view), and the exported functions a box's paint
// uses them through. Above zoom 4 a picture is made at zoom 4 and scaled up
// when painted, which keeps the surfaces small.
#include "patcherview/box_layers.h"

#include <cmath>
#include <initializer_list>

#include "graphics/saturating.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcherview/boxlayer.h"
#include "tessel/patcherview/patcherview.h"

namespace tessel::patcherview {

namespace {

constexpr double kMostLayerZoom = 4.0;

// The object owns its surface and context. A layer starts stale (invalid 1, no surface), is being
// drawn while the context is open, and is finished once the context is null again and the surface
// is kept for painting.
struct t_boxlayer {
    t_object ob;
    t_symbol *name;
    double width, height;   // canvas units of the last drawing
    // Both are refreshed by a start even when the old picture is kept. Zoom 6 and zoom 8 both cap
    // at 4 and need the same surface, yet painting must still know that the picture has to be
    // scaled.
    double zoom, cappedZoom; // the view's zoom at the last start, and at most 4
    t_jsurface *surface;
    t_jgraphics *context; // open between start and end
    int32_t invalid;
};

t_class *theClass = nullptr;

// Turns a pointer from a view or a caller into a layer, or null. Liveness is tested before
// object_class so that the class is not read from a freed object, and nothing passes until
// boxlayerInitClass has set theClass.
t_boxlayer *asLayer(void *x) {
    if (!theClass || !x || !object::isLiveObject(x) || object_class(x) != theClass) return nullptr;
    return static_cast<t_boxlayer *>(x);
}

void *boxlayerMake(t_symbol *name) {
    auto *x = static_cast<t_boxlayer *>(object_alloc(theClass));
    if (!x) return nullptr;
    x->name = name;
    x->width = x->height = x->zoom = x->cappedZoom = 0;
    x->surface = nullptr;
    x->context = nullptr;
    x->invalid = 1;
    return x;
}

// The context draws on the surface, so it goes first. It is still open here when the object is
// freed between a start and its end.
void boxlayerFree(t_boxlayer *x) {
    if (x->context) jgraphics_destroy(x->context);
    if (x->surface) jgraphics_surface_destroy(x->surface);
    x->context = nullptr;
    x->surface = nullptr;
}

void *invalidateMethod(t_boxlayer *x) {
    x->invalid = 1;
    return nullptr;
}

t_boxlayer *layerOf(t_object *box, t_object *view, t_symbol *name) {
    if (!box || !view || !name) return nullptr;
    return asLayer(object_method(view, gensym("getboxlayer"), box, name));
}

// The view writes the factor through the pointer. If it writes nothing, or zero, a negative number
// or NaN, the factor is 1, so the pixel sizes multiplied by it do not vanish.
double deviceScale(t_object *view) {
    double s = 1.0;
    object_method(view, gensym("getdevicescalefactor"), &s);
    return s > 0 ? s : 1.0;
}

// The views a layer call goes to: the given one, else every view of the
// box's patcher.
template <class F> t_max_err eachView(t_object *box, t_object *view, F &&ask) {
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    if (view) return ask(view);
    if (!patcher) return t_max_err(KERNEL_ERR_GENERIC);
    // The answer is that of the last view asked; a patcher without views gives the generic error.
    t_max_err last = KERNEL_ERR_GENERIC;
    for (t_object *v = jpatcher_get_firstview(patcher); v; v = patcherview_get_nextview(v)) last = ask(v);
    return last;
}

t_max_err answerOf(void *r) { return t_max_err(reinterpret_cast<intptr_t>(r)); }

} // namespace

void boxlayerInitClass() {
    // A second call keeps the class already registered.
    if (theClass) return;
    t_class *c = class_new("boxlayer", reinterpret_cast<method>(boxlayerMake), reinterpret_cast<method>(boxlayerFree),
                           int32_t(sizeof(t_boxlayer)), nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(invalidateMethod), "invalidate", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    theClass = c;
    for (const char *s : {"invalidateboxlayer", "invalidateallboxlayers", "removeboxlayer", "getboxlayer"}) gensym(s);
}

t_object *boxlayerNew(t_symbol *name) {
    if (!class_findbyname(gensym("nobox"), gensym("boxlayer"))) return nullptr;
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("boxlayer"), name));
}

void boxlayerInvalidate(t_object *layer) {
    if (t_boxlayer *x = asLayer(layer)) x->invalid = 1;
}

bool boxlayerValid(t_object *layer) {
    t_boxlayer *x = asLayer(layer);
    return x && !x->invalid && x->surface;
}

} // namespace tessel::patcherview

using namespace tessel::patcherview;

t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_boxlayer *x = layerOf(box, view, name);
    if (!x) return nullptr;
    const double s = deviceScale(view);
    // Zero stands for the box's own size in this view. Each side is filled in separately, so a
    // caller may give just one of them.
    if (width == 0 || height == 0) {
        t_rect r{0, 0, 0, 0};
        jbox_get_rect_for_view(box, view, &r);
        if (width == 0) width = r.width;
        if (height == 0) height = r.height;
    }
    x->zoom = x->cappedZoom = patcherview_get_zoomfactor(view);
    if (x->cappedZoom > kMostLayerZoom) x->cappedZoom = kMostLayerZoom;
    // A plug-in's size may be any double: held to the int range (NaN to 0),
    // so a picture too large simply fails to be made.
    const int pw = tessel::graphics::saturatingInt(x->cappedZoom * width * s),
              ph = tessel::graphics::saturatingInt(x->cappedZoom * height * s);
    // Null here tells the caller that the picture still fits and needs no drawing, only painting.
    // A change of size, of device scale or of zoom below the cap shows as a different pixel size
    // and makes the layer stale.
    if (!x->invalid) {
        if (x->surface && jgraphics_image_surface_get_width(x->surface) == pw &&
            jgraphics_image_surface_get_height(x->surface) == ph)
            return nullptr;
        x->invalid = 1;
    }
    // A context left open by a start without an end is closed before the surface under it goes.
    if (x->context) {
        jgraphics_destroy(x->context);
        x->context = nullptr;
    }
    if (x->surface) jgraphics_surface_destroy(x->surface);
    x->surface = pw > 0 && ph > 0 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, pw, ph) : nullptr;
    if (!x->surface) return nullptr;
    x->width = width;
    x->height = height;
    // Cleared before the caller draws, not at the end: an invalidate that arrives between start
    // and end then survives and the next start draws again.
    x->invalid = 0;
    x->context = jgraphics_create_zoomed(x->surface, s * x->cappedZoom);
    return x->context;
}

t_max_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_boxlayer *x = layerOf(box, view, name);
    // This is also the answer after a start that returned null, so a caller ends a layer only when
    // it was given a context.
    if (!x || !x->context) return KERNEL_ERR_GENERIC;
    jgraphics_destroy(x->context);
    x->context = nullptr;
    return KERNEL_ERR_NONE;
}

t_max_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y) {
    t_boxlayer *layer = layerOf(box, view, name);
    if (!layer || !layer->surface) return KERNEL_ERR_GENERIC;
    t_jgraphics *target = patcherview_get_jgraphics(view);
    if (!target) return KERNEL_ERR_GENERIC;
    const double s = deviceScale(view);
    // The picture's pixels differ from canvas units times the view's zoom here, so the whole
    // picture is stretched to the layer's size. At zoom 6 and scale 1, a layer 100 wide has 400
    // pixels, drawn into 100 canvas units.
    if (layer->cappedZoom != layer->zoom || s != 1) {
        const t_rect from{0, 0, layer->width * s * layer->cappedZoom, layer->height * s * layer->cappedZoom};
        const t_rect to{x, y, layer->width, layer->height};
        jgraphics_image_surface_draw(target, layer->surface, from, to);
    } else {
        // The picture is in pixels of the paint: drawn unscaled in device space.
        jgraphics_translate(target, x, y);
        jgraphics_image_surface_draw_fast(target, layer->surface);
        // The target is the view's own context, so the shift is undone for whatever is drawn after
        // this layer.
        jgraphics_translate(target, -x, -y);
    }
    return KERNEL_ERR_NONE;
}

t_max_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name) {
    // A null name asks for all layers of the box, a null view for every view of its patcher.
    return eachView(box, view, [box, name](t_object *v) {
        return name ? answerOf(object_method(v, gensym("invalidateboxlayer"), box, name))
                    : answerOf(object_method(v, gensym("invalidateallboxlayers"), box));
    });
}

t_max_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    return eachView(box, view,
                    [box, name](t_object *v) { return answerOf(object_method(v, gensym("removeboxlayer"), box, name)); });
}
