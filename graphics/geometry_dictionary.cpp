// Rectangles, points and colours in dictionaries and atom lists: the form in
// which the patcher file stores them (float atoms at full precision).
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/object/dictionary.h"
#include "tessel/graphics/conversions.h"

namespace {

// Stores rectangles, points and colours as arrays of two or four float atoms under a dictionary
// key, and reads them back. The typed functions refuse a null struct, then lay its fields out in a
// fixed array whose length selects N in the shared templates. Reading runs through entryAtoms, and
// the rectangle and point readers need at least N atoms. The colour reader instead passes whatever
// it finds to atomstojrgba, which fills in missing components. The remaining colour functions work
// on bare atom lists without a dictionary.
template <int N> t_max_err appendFloats(t_dictionary *d, t_symbol *key, const double (&values)[N]) {
    if (!d || !key) return KERNEL_ERR_GENERIC;
    t_atom av[N];
    for (int i = 0; i < N; ++i) atom_setfloat(av + i, values[i]);
    t_atomarray *a = atomarray_new(N, av);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(a));
}

// The entry's atoms, read in place.
t_max_err entryAtoms(t_dictionary *d, t_symbol *key, t_atom_long *ac, t_atom **av) {
    if (!d || !key) return KERNEL_ERR_GENERIC;
    return dictionary_getatoms_ext(d, key, 1, ac, av);
}

template <int N> t_max_err readFloats(t_dictionary *d, t_symbol *key, double (&out)[N]) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_max_err err = entryAtoms(d, key, &ac, &av);
    if (err != KERNEL_ERR_NONE) return err;
    // Surplus atoms are ignored: an entry of five read as a rectangle uses the first four, while
    // one of three is refused before out is written.
    if (ac < N || !av) return KERNEL_ERR_GENERIC;
    for (int i = 0; i < N; ++i) out[i] = atom_getfloat(av + i);
    return KERNEL_ERR_NONE;
}

} // namespace

t_max_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *rect) {
    if (!rect) return KERNEL_ERR_GENERIC;
    const double v[4] = {rect->x, rect->y, rect->width, rect->height};
    return appendFloats(d, key, v);
}

t_max_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *pt) {
    if (!pt) return KERNEL_ERR_GENERIC;
    const double v[2] = {pt->x, pt->y};
    return appendFloats(d, key, v);
}

t_max_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *color) {
    if (!color) return KERNEL_ERR_GENERIC;
    const double v[4] = {color->red, color->green, color->blue, color->alpha};
    return appendFloats(d, key, v);
}

t_max_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *rect) {
    if (!rect) return KERNEL_ERR_GENERIC;
    double v[4];
    t_max_err err = readFloats(d, key, v);
    // The target changes only on success, so a value the caller put there beforehand survives a
    // failed read.
    if (err == KERNEL_ERR_NONE) *rect = t_rect{v[0], v[1], v[2], v[3]};
    return err;
}

t_max_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *pt) {
    if (!pt) return KERNEL_ERR_GENERIC;
    double v[2];
    t_max_err err = readFloats(d, key, v);
    if (err == KERNEL_ERR_NONE) *pt = t_pt{v[0], v[1]};
    return err;
}

// The default applies only when the lookup fails, and the error is still returned so that the
// caller can tell. An entry that is found but short is completed by atomstojrgba, not from def.
// Without a def, a failed lookup leaves color as it was.
t_max_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *color, const t_jrgba *def) {
    if (!color) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_max_err err = entryAtoms(d, key, &ac, &av);
    if (err != KERNEL_ERR_NONE) {
        if (def) *color = *def;
        return err;
    }
    atomstojrgba(ac, av, color);
    return KERNEL_ERR_NONE;
}

// The caller provides room for four atoms at av; they are written in the order red, green, blue,
// alpha.
void jrgbatoatoms(const t_jrgba *color, t_atom *av) {
    if (!color || !av) return;
    atom_setfloat(av, color->red);
    atom_setfloat(av + 1, color->green);
    atom_setfloat(av + 2, color->blue);
    atom_setfloat(av + 3, color->alpha);
}

// A short list is completed with 0 for the colour components and 1 for alpha, so three atoms give
// an opaque colour and an empty list gives opaque black.
void atomstojrgba(t_atom_long ac, const t_atom *av, t_jrgba *color) {
    if (!color) return;
    // A null list counts as empty, which keeps component from ever reading through av.
    if (!av) ac = 0;
    auto component = [&](t_atom_long i, double missing) { return i < ac ? atom_getfloat(av + i) : missing; };
    color->red = component(0, 0.0);
    color->green = component(1, 0.0);
    color->blue = component(2, 0.0);
    color->alpha = component(3, 1.0);
}

// Unlike atomstojrgba, this refuses fewer than four atoms and then leaves the colour unchanged;
// atoms past the fourth are ignored.
t_max_err jrgba_attr_set(t_jrgba *color, t_atom_long ac, const t_atom *av) {
    if (!color || !av || ac < 4) return KERNEL_ERR_GENERIC;
    color->red = atom_getfloat(av);
    color->green = atom_getfloat(av + 1);
    color->blue = atom_getfloat(av + 2);
    color->alpha = atom_getfloat(av + 3);
    return KERNEL_ERR_NONE;
}
