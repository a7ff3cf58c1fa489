// Rectangles, points, sizes and colours as attributes of float atoms. Writes
// round each value to single precision, so a stored value reads back the
// same wherever the attribute keeps floats; reads accept only an attribute
// that holds exactly the values of the type.
#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"
#include "tessel/graphics/conversions.h"

namespace {

// Reads exactly n numbers. One more atom than needed is asked for, so an
// attribute holding more values than the type is told apart and refused.
template <int N> t_max_err readExactly(t_object *o, t_symbol *name, double (&out)[N]) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    t_atom buf[N + 1];
    t_atom *av = buf;
    t_atom_long ac = N + 1;
    t_max_err err = object_attr_getvalueof(o, name, &ac, &av);
    if (err != KERNEL_ERR_NONE) return err;
    if (ac != N || av != buf) return KERNEL_ERR_GENERIC;
    for (int i = 0; i < N; ++i) out[i] = atom_getfloat(buf + i);
    return KERNEL_ERR_NONE;
}

template <int N> t_max_err writeSingle(t_object *o, t_symbol *name, const double (&values)[N]) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    t_atom av[N];
    for (int i = 0; i < N; ++i) atom_setfloat(av + i, double(float(values[i])));
    return object_attr_setvalueof(o, name, N, av);
}

} // namespace

t_max_err object_attr_get_rect(t_object *o, t_symbol *name, t_rect *rect) {
    if (!rect) return KERNEL_ERR_GENERIC;
    double v[4];
    t_max_err err = readExactly(o, name, v);
    if (err == KERNEL_ERR_NONE) *rect = t_rect{v[0], v[1], v[2], v[3]};
    return err;
}

t_max_err object_attr_set_rect(t_object *o, t_symbol *name, const t_rect *rect) {
    if (!rect) return KERNEL_ERR_GENERIC;
    const double v[4] = {rect->x, rect->y, rect->width, rect->height};
    return writeSingle(o, name, v);
}

void object_attr_set_rect_values(t_object *o, t_symbol *name, double x, double y, double width, double height) {
    const double v[4] = {x, y, width, height};
    writeSingle(o, name, v);
}

t_max_err object_attr_getpt(t_object *o, t_symbol *name, t_pt *pt) {
    if (!pt) return KERNEL_ERR_GENERIC;
    double v[2];
    t_max_err err = readExactly(o, name, v);
    if (err == KERNEL_ERR_NONE) *pt = t_pt{v[0], v[1]};
    return err;
}

t_max_err object_attr_setpt(t_object *o, t_symbol *name, const t_pt *pt) {
    if (!pt) return KERNEL_ERR_GENERIC;
    const double v[2] = {pt->x, pt->y};
    return writeSingle(o, name, v);
}

t_max_err object_attr_getsize(t_object *o, t_symbol *name, t_size *size) {
    if (!size) return KERNEL_ERR_GENERIC;
    double v[2];
    t_max_err err = readExactly(o, name, v);
    if (err == KERNEL_ERR_NONE) *size = t_size{v[0], v[1]};
    return err;
}

t_max_err object_attr_setsize(t_object *o, t_symbol *name, const t_size *size) {
    if (!size) return KERNEL_ERR_GENERIC;
    const double v[2] = {size->width, size->height};
    return writeSingle(o, name, v);
}

t_max_err object_attr_getcolor(t_object *o, t_symbol *name, t_jrgba *color) {
    if (!color) return KERNEL_ERR_GENERIC;
    double v[4];
    t_max_err err = readExactly(o, name, v);
    if (err == KERNEL_ERR_NONE) *color = t_jrgba{v[0], v[1], v[2], v[3]};
    return err;
}

t_max_err object_attr_setcolor(t_object *o, t_symbol *name, const t_jrgba *color) {
    if (!color) return KERNEL_ERR_GENERIC;
    const double v[4] = {color->red, color->green, color->blue, color->alpha};
    return writeSingle(o, name, v);
}
