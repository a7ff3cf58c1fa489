// The shared read and write steps of the exported accessors.
#include "patcher/accessor_support.h"

#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"

namespace tessel::patcher {

namespace {

// One value into a stack atom; false when the attribute gives none.
bool readOne(t_object *o, t_symbol *name, t_atom *out) {
    if (!o || !name) return false;
    t_atom_long ac = 1;
    t_atom *av = out;
    if (object_attr_getvalueof(o, name, &ac, &av) != KERNEL_ERR_NONE) return false;
    return ac >= 1 && av == out;
}

} // namespace

char getFlag(t_object *o, t_symbol *name) {
    t_atom a;
    return readOne(o, name, &a) ? char(atom_getlong(&a) & 0xFF) : 0;
}

t_symbol *getSymbol(t_object *o, t_symbol *name) {
    t_atom a;
    return readOne(o, name, &a) ? atom_getsym(&a) : nullptr;
}

t_object *getObject(t_object *o, t_symbol *name) {
    t_atom a;
    return readOne(o, name, &a) && a.a_type == ATOMTYPE_OBJ ? a.a_w.w_obj : nullptr;
}

double getNumber(t_object *o, t_symbol *name) {
    t_atom a;
    return readOne(o, name, &a) ? atom_getfloat(&a) : 0.0;
}

t_atom_long getLong(t_object *o, t_symbol *name) { return o && name ? object_attr_getlong(o, name) : 0; }

t_max_err setFlag(t_object *o, t_symbol *name, char v) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    t_atom a;
    atom_setlong(&a, static_cast<signed char>(v));
    return object_attr_setvalueof(o, name, 1, &a);
}

t_max_err setSymbol(t_object *o, t_symbol *name, t_symbol *v) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    t_atom a;
    atom_setsym(&a, v);
    return object_attr_setvalueof(o, name, 1, &a);
}

t_max_err setNumber(t_object *o, t_symbol *name, double v) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    t_atom a;
    atom_setfloat(&a, v);
    return object_attr_setvalueof(o, name, 1, &a);
}

t_max_err getNumbers(t_object *o, t_symbol *name, int n, double **out) {
    if (!o || !name || n < 1 || n > 8) return KERNEL_ERR_GENERIC;
    // One atom more than asked for, so a longer value is told apart.
    t_atom buf[9];
    t_atom *av = buf;
    t_atom_long ac = n + 1;
    if (t_max_err err = object_attr_getvalueof(o, name, &ac, &av)) return err;
    if (ac != n || av != buf) return KERNEL_ERR_GENERIC;
    for (int i = 0; i < n; ++i)
        if (out[i]) *out[i] = atom_getfloat(buf + i);
    return KERNEL_ERR_NONE;
}

t_max_err setSingles(t_object *o, t_symbol *name, int n, const double *values) {
    if (!o || !name || n < 1 || n > 8) return KERNEL_ERR_GENERIC;
    t_atom av[8];
    for (int i = 0; i < n; ++i) atom_setfloat(av + i, double(float(values[i])));
    return object_attr_setvalueof(o, name, n, av);
}

t_max_err getPair(t_object *o, t_symbol *name, double *a, double *b) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    double v[2] = {0, 0};
    t_atom_long have = object_attr_getdouble_array(o, name, 2, v);
    // Up to two values reach the caller even when the count differs.
    if (a && have > 0) *a = v[0];
    if (b && have > 1) *b = v[1];
    return have == 2 ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err setPair(t_object *o, t_symbol *name, double a, double b) {
    if (!o || !name) return KERNEL_ERR_GENERIC;
    double v[2] = {a, b};
    return object_attr_setdouble_array(o, name, 2, v);
}

} // namespace tessel::patcher
