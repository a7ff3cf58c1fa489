// Drawing from an object's fill attribute: its value (the object's own fill
// dictionary or the one its style gives) read into a fill record under the
// style value lock, then set as a context's source or filled into a
// rectangle. An attribute that gives no value draws solid opaque black.
#include "graphics/style_value_lock.h"
#include "object/attribute.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

using tessel::graphics::StyleValueGuard;

namespace {

constexpr double kDefaultAngle = 270.0;
constexpr double kEvenProportion = 0.5;

// What a fill that gives no value reads as.
t_jfill opaqueBlack() {
    t_jfill f{};
    f.color = f.color1 = f.color2 = t_jrgba{0, 0, 0, 1};
    f.angle = kDefaultAngle;
    f.proportion = kEvenProportion;
    jgraphics_fill_pointsfromangle(f.angle, &f.pt1, &f.pt2);
    return f;
}

// The fill the attribute gives, or opaque black.
t_jfill fillOf(t_object *x, t_symbol *attrname) {
    t_jfill f = opaqueBlack();
    jgraphics_fill_fromattr(x, attrname, &f);
    return f;
}

} // namespace

t_max_err jgraphics_fill_fromattr(t_object *x, t_symbol *attrname, t_jfill *fill) {
    if (!x || !attrname || !fill) return KERNEL_ERR_GENERIC;
    t_object *attr = object_attr_get(x, attrname);
    if (!attr) return KERNEL_ERR_GENERIC;
    // The dictionary is read while nothing can free it.
    StyleValueGuard hold;
    t_atom value;
    if (!tessel::object::attributeFirstValueOf(x, attr, attrname, &value)) return KERNEL_ERR_GENERIC;
    jgraphics_fill_fromdictionary(atomisdictionary(&value) ? static_cast<t_dictionary *>(atom_getobj(&value)) : nullptr,
                                  fill);
    return KERNEL_ERR_NONE;
}

t_jpattern *jgraphics_attr_setfill(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area) {
    if (!g) return nullptr;
    t_jfill f = fillOf(x, attrname);
    return jgraphics_attr_setfill_impl(g, &f, area);
}

t_jpattern *jgraphics_attr_setfill_transformed(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area,
                                               t_dictionary *transform) {
    if (!g) return nullptr;
    t_jfill f = fillOf(x, attrname);
    jgraphics_fill_transform(&f, transform);
    return jgraphics_attr_setfill_impl(g, &f, area);
}

void jgraphics_attr_fillrect(t_object *x, t_jgraphics *g, t_symbol *attrname, t_rect *area) {
    if (!g || !area) return;
    jgraphics_translate(g, area->x, area->y);
    t_rect local{0, 0, area->width, area->height};
    if (t_jpattern *gradient = jgraphics_attr_setfill(x, g, attrname, &local)) {
        jgraphics_rectangle(g, 0, 0, local.width, local.height);
        jgraphics_fill_preserve(g);
        jgraphics_new_path(g);
        jgraphics_pattern_destroy(gradient);
    } else {
        jgraphics_rectangle_fill_fast(g, 0, 0, local.width, local.height);
    }
    jgraphics_translate(g, -area->x, -area->y);
}

t_max_err object_attr_getfillcolor_atposition(t_object *x, const char *attrname, double pos, t_jrgba *color) {
    if (!color) return KERNEL_ERR_GENERIC;
    t_jfill f = fillOf(x, attrname ? gensym(attrname) : nullptr);
    jgraphics_fill_colorat(&f, pos, color);
    return KERNEL_ERR_NONE;
}
