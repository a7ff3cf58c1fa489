// Reading rectangles and colours out of attributes: the values are read into
// a buffer on the stack and only an answer of exactly four is accepted. The
// getter fills at most the buffer, so the buffer has room for one more: an
// attribute holding five values must not pass as four.
#include "tessel/patcher/geometry_attributes.h"

#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"

namespace {

t_max_err readFour(t_object *o, t_symbol *name, double out[4]) {
    t_atom values[5];
    t_atom *argv = values;
    t_atom_long argc = 5;
    t_max_err err = object_attr_getvalueof(o, name, &argc, &argv);
    if (err) return err;
    if (argc != 4) return KERNEL_ERR_GENERIC;
    for (int i = 0; i < 4; ++i) out[i] = atom_getfloat(&values[i]);
    return KERNEL_ERR_NONE;
}

} // namespace

t_max_err object_attr_get_rect(t_object *o, t_symbol *name, t_rect *rect) {
    if (!o || !name || !rect) return KERNEL_ERR_GENERIC;
    double v[4];
    t_max_err err = readFour(o, name, v);
    if (!err) *rect = t_rect{v[0], v[1], v[2], v[3]};
    return err;
}

t_max_err object_attr_getcolor(t_object *o, t_symbol *name, t_jrgba *color) {
    if (!color) return KERNEL_ERR_GENERIC;
    if (!o || !name) return KERNEL_ERR_GENERIC;
    double v[4];
    t_max_err err = readFour(o, name, v);
    if (!err) *color = t_jrgba{v[0], v[1], v[2], v[3]};
    return err;
}
