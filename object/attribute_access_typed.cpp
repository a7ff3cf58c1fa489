// Typed attribute accessors: one value or an array of values of a C type,
// converted to and from atoms around object_attr_setvalueof and
// object_attr_getvalueof.
#include <algorithm>
#include <vector>

#include "kernel/memory.h"
#include "object/attribute.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"

namespace {

// Converts between plain C values and atoms, so callers can set or read an attribute without
// building atoms themselves. Scalar setters build one atom on the stack and pass it through
// setOne; array setters fill a run of atoms in setArray. Reading goes the other way: scalar
// getters lend a one-atom buffer to firstValue by way of getOne, while array getters let the
// attribute getter allocate, copy out what fits and free the block in getArray. Setters report an
// error code, but getters have none to give, so a failed read looks the same as a stored zero or
// null.
constexpr t_atom_long kLocalAtoms = 256;

// One value into a one-atom buffer of the caller's (got through get, which
// takes the count and the buffer): whether one came.
template <typename Get>
bool firstValue(t_atom *a, Get get) {
    // The count goes in as the room in the buffer and comes back as the number of values, so both
    // it and the pointer must be set before the call.
    t_atom_long ac = 1;
    t_atom *av = a;
    // A success code with a count of 0 or a null pointer still counts as no value, which keeps
    // callers from reading an atom nobody wrote.
    bool got = get(&ac, &av) == KERNEL_ERR_NONE && ac >= 1 && av;
    // The pointer differs from the buffer only when the getter swapped in its own block. That
    // block is freed even if the call failed, and the first atom is copied out before the free.
    if (av && av != a) {
        // A getter that allocated anyway: its block is taken over here.
        if (got) *a = *av;
        sysmem_freeptr(av);
    }
    return got;
}

bool getOne(void *x, t_symbol *s, t_atom *a) {
    if (!x || !s) return false;
    return firstValue(a, [x, s](t_atom_long *ac, t_atom **av) { return object_attr_getvalueof(x, s, ac, av); });
}

t_max_err setOne(void *x, t_symbol *s, t_atom *a) {
    if (!x || !s) return KERNEL_ERR_GENERIC;
    return object_attr_setvalueof(x, s, 1, a);
}

// Sets the values converted by `fill`; beyond the local array the atoms go
// into a block, so no value is dropped.
template <typename T, typename Fill>
t_max_err setArray(void *x, t_symbol *s, t_atom_long count, T *vals, Fill fill) {
    if (!x || !s || !vals) return KERNEL_ERR_GENERIC;
    // A negative count is treated as an empty list, not as an error: the setter is still called,
    // with zero atoms.
    if (count < 0) count = 0;
    t_atom local[kLocalAtoms];
    std::vector<t_atom> big;
    t_atom *atoms = local;
    // Counts up to 256 stay on the stack; 257 is the first to use the vector. The vector is
    // declared outside this branch because the atoms must outlive it until the setter returns.
    if (count > kLocalAtoms) {
        big.resize(size_t(count));
        atoms = big.data();
    }
    for (t_atom_long i = 0; i < count; ++i) fill(atoms + i, vals[i]);
    return object_attr_setvalueof(x, s, count, atoms);
}

// Returns how many values the attribute holds, not how many were copied. With max 4 and 10 stored
// values, the first 4 are written and the result is 10, so a caller must not read past max on the
// strength of the result.
template <typename T, typename Read>
t_atom_long getArray(void *x, t_symbol *s, t_atom_long max, T *vals, Read read) {
    if (!x || !s || !vals) return 0;
    // A zero count with a null pointer leaves the allocation to the getter, so the block is ours
    // to free on the failing and the succeeding path alike.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, s, &ac, &av) != KERNEL_ERR_NONE) {
        sysmem_freeptr(av);
        return 0;
    }
    // A negative max is raised to 0 first, so nothing is written but the full count is still
    // returned. Passing 0 therefore asks for the size alone, though vals must still be non-null.
    t_atom_long n = std::min(std::max<t_atom_long>(max, 0), ac);
    for (t_atom_long i = 0; i < n; ++i) vals[i] = read(av + i);
    sysmem_freeptr(av);
    return ac;
}

} // namespace

t_max_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c) {
    t_atom a;
    atom_setlong(&a, c);
    return setOne(x, s, &a);
}

t_max_err object_attr_setfloat(void *x, t_symbol *s, double c) {
    t_atom a;
    atom_setfloat(&a, c);
    return setOne(x, s, &a);
}

t_max_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c) {
    t_atom a;
    atom_setsym(&a, c);
    return setOne(x, s, &a);
}

t_max_err object_attr_setobj(void *x, t_symbol *s, void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return setOne(x, s, &a);
}

t_max_err object_attr_setchar(void *x, t_symbol *s, uint8_t c) {
    t_atom a;
    atom_setlong(&a, int8_t(c));
    return setOne(x, s, &a);
}

// Serves a caller that already holds the attribute object, so the getter receives it directly; the
// buffer handling is the same as for getOne.
bool tessel::object::attributeFirstValueOf(t_object *x, t_object *attr, t_symbol *name, t_atom *out) {
    if (!x || !attr || !name || !out) return false;
    return firstValue(out, [x, attr, name](t_atom_long *ac, t_atom **av) {
        return tessel::object::attributeValueOf(x, attr, name, ac, av);
    });
}

t_atom_long object_attr_getlong(void *x, t_symbol *s) {
    t_atom a;
    // The atom is uninitialised until getOne reports true, so the conversion must stay behind that
    // test.
    return getOne(x, s, &a) ? atom_getlong(&a) : 0;
}

double object_attr_getfloat(void *x, t_symbol *s) {
    t_atom a;
    return getOne(x, s, &a) ? atom_getfloat(&a) : 0.0;
}

t_symbol *object_attr_getsym(void *x, t_symbol *s) {
    t_atom a;
    return getOne(x, s, &a) ? atom_getsym(&a) : nullptr;
}

void *object_attr_getobj(void *x, t_symbol *s) {
    t_atom a;
    // The type is checked before the union is read: a long or float atom keeps its value in the
    // same storage, and its bits would come back as a bogus pointer.
    return getOne(x, s, &a) && a.a_type == ATOMTYPE_OBJ ? a.a_w.w_obj : nullptr;
}

uint8_t object_attr_getchar(void *x, t_symbol *s) {
    t_atom a;
    // The cast keeps the low eight bits: a stored 300 reads as 44, and -1 as 255.
    return getOne(x, s, &a) ? uint8_t(atom_getlong(&a)) : 0;
}

t_max_err object_attr_setlong_array(void *x, t_symbol *s, t_atom_long count, t_atom_long *vals) {
    return setArray(x, s, count, vals, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}

t_max_err object_attr_setfloat_array(void *x, t_symbol *s, t_atom_long count, float *vals) {
    return setArray(x, s, count, vals, [](t_atom *a, float v) { atom_setfloat(a, v); });
}

t_max_err object_attr_setdouble_array(void *x, t_symbol *s, t_atom_long count, double *vals) {
    return setArray(x, s, count, vals, [](t_atom *a, double v) { atom_setfloat(a, v); });
}

t_max_err object_attr_setsym_array(void *x, t_symbol *s, t_atom_long count, t_symbol **vals) {
    return setArray(x, s, count, vals, [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
}

t_max_err object_attr_setchar_array(void *x, t_symbol *s, t_atom_long count, const uint8_t *vals) {
    return setArray(x, s, count, vals, [](t_atom *a, uint8_t v) { atom_setlong(a, v); });
}

t_atom_long object_attr_getlong_array(void *x, t_symbol *s, t_atom_long max, t_atom_long *vals) {
    return getArray(x, s, max, vals, [](const t_atom *a) { return atom_getlong(a); });
}

t_atom_long object_attr_getfloat_array(void *x, t_symbol *s, t_atom_long max, float *vals) {
    return getArray(x, s, max, vals, [](const t_atom *a) { return float(atom_getfloat(a)); });
}

t_atom_long object_attr_getdouble_array(void *x, t_symbol *s, t_atom_long max, double *vals) {
    return getArray(x, s, max, vals, [](const t_atom *a) { return atom_getfloat(a); });
}

t_atom_long object_attr_getsym_array(void *x, t_symbol *s, t_atom_long max, t_symbol **vals) {
    return getArray(x, s, max, vals, [](const t_atom *a) { return atom_getsym(a); });
}

t_atom_long object_attr_getchar_array(void *x, t_symbol *s, t_atom_long max, uint8_t *vals) {
    return getArray(x, s, max, vals, [](const t_atom *a) { return uint8_t(atom_getlong(a)); });
}
