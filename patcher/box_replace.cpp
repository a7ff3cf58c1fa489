// Replacing boxes: the box described by a patcher dictionary (its first box)
// or by a box dictionary ({"box": {...}}) takes the place of existing boxes,
// keeping their id (so their cords reconnect), position, place in the
// z-order and name. Refused while the debugger holds execution.
#include <vector>

#include "box/box_internal.h"
#include "patcher/patcher_internal.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

using tessel::box::asBox;
using namespace tessel::patcher;

namespace {

void sizeOf(t_dictionary *d, const char *key, double *w, double *h) {
    t_rect r{};
    *w = *h = 0;
    if (dictionary_gettrect(d, gensym(key), &r) == KERNEL_ERR_NONE) {
        *w = r.width;
        *h = r.height;
    }
}

void storeRect(t_dictionary *d, const char *key, double x, double y, double w, double h) {
    t_rect r{x, y, w, h};
    dictionary_appendtrect(d, gensym(key), &r);
}

void storePosition(t_dictionary *d, const char *key, double x, double y) {
    t_pt p{x, y};
    dictionary_appendtpt(d, gensym(key), &p);
}

void copyTextAttr(t_dictionary *n, t_object *o, const char *key) {
    t_symbol *v = object_attr_getsym(o, gensym(key));
    if (v && *v->s_name) dictionary_appendsym(n, gensym(key), v);
}

// Makes the new box's dictionary stand where the old box stood.
void placeLike(t_dictionary *n, t_object *old, bool copyAll, double nw, double nh, double npw, double nph) {
    dictionary_appendattribute(n, gensym("id"), gensym("id"), old);
    copyTextAttr(n, old, "varname");
    if (copyAll) {
        copyTextAttr(n, old, "annotation");
        copyTextAttr(n, old, "hint");
        for (const char *k : {"background", "hidden", "ignoreclick"})
            dictionary_appendattribute(n, gensym(k), gensym(k), old);
    }
    t_rect patching{}, presentation{};
    jbox_get_patching_rect(old, &patching);
    jbox_get_presentation_rect(old, &presentation);
    // A new box without a size of its own keeps its size and takes the old
    // box's position only.
    if (nw != 0 && nh != 0) {
        storeRect(n, "patching_rect", patching.x, patching.y, nw, nh);
    } else {
        dictionary_deleteentry(n, gensym("patching_rect"));
        storePosition(n, "patching_position", patching.x, patching.y);
    }
    if (jbox_get_presentation(old)) {
        double w = npw != 0 && nph != 0 ? npw : nw, h = npw != 0 && nph != 0 ? nph : nh;
        if (w != 0 && h != 0) {
            storeRect(n, "presentation_rect", presentation.x, presentation.y, w, h);
        } else {
            dictionary_deleteentry(n, gensym("presentation_rect"));
            storePosition(n, "presentation_position", presentation.x, presentation.y);
        }
        dictionary_appendlong(n, gensym("presentation"), 1);
    } else {
        dictionary_deleteentry(n, gensym("presentation"));
        dictionary_deleteentry(n, gensym("presentation_rect"));
    }
    dictionary_deleteentry(n, gensym("orderbefore"));
    dictionary_deleteentry(n, gensym("orderfront"));
    if (t_object *next = jbox_get_nextobject(old)) dictionary_appendsym(n, gensym("orderbefore"), jbox_get_id(next));
    else dictionary_appendlong(n, gensym("orderfront"), 1);
}

} // namespace

namespace {

t_max_err replaceFrom(t_object *po, t_dictionary *r, t_atom_long argc, t_atom *argv) {
    t_atom_long at = 1;
    bool copyAll = false;
    if (argv[1].a_type == ATOMTYPE_LONG) {
        copyAll = argv[1].a_w.w_long != 0;
        ++at;
    }
    t_atom_long bc = 0;
    t_atom *bv = nullptr;
    if (t_max_err err = dictionary_getatoms(r, gensym("boxes"), &bc, &bv)) return err;
    if (bc < 1 || !bv || !atomisdictionary(bv)) return KERNEL_ERR_GENERIC;
    t_object *inner = nullptr;
    auto *n = dictionary_getdictionary(reinterpret_cast<t_dictionary *>(bv->a_w.w_obj), gensym("box"), &inner) ==
                          KERNEL_ERR_NONE && inner
                  ? reinterpret_cast<t_dictionary *>(inner)
                  : nullptr;
    if (!n) return KERNEL_ERR_GENERIC;
    double nw, nh, npw, nph;
    sizeOf(n, "patching_rect", &nw, &nh);
    sizeOf(n, "presentation_rect", &npw, &nph);
    t_max_err result = KERNEL_ERR_NONE;
    for (; at < argc; ++at) {
        t_object *old = nullptr;
        if (argv[at].a_type == ATOMTYPE_SYM) old = jpatcher_getboxbyid(po, argv[at].a_w.w_sym);
        else if (argv[at].a_type == ATOMTYPE_OBJ) old = static_cast<t_object *>(jpatcher_resolveref(po, argv[at].a_w.w_obj));
        if (!asBox(old) || asBox(old)->b_patcher != po) continue;
        t_atom boxAtom;
        atom_setobj(&boxAtom, old);
        t_atom_long lc = 0;
        t_atom *lines = nullptr, *lineDicts = nullptr;
        jpatcher_linestouching(po, 1, &boxAtom, &lc, &lines);
        // A box without cords is replaced all the same; only cords that
        // could not be described are a failure.
        result = lc > 0 ? jpatcher_lines_todictionaries(po, lc, lines, &lineDicts) : t_max_err(KERNEL_ERR_NONE);
        sysmem_freeptr(lines);
        placeLike(n, old, copyAll, nw, nh, npw, nph);
        jpatcher_remove(po, gensym("removeobjects"), 1, &boxAtom);
        // The read sees the collected cord entries as "lines"; the array
        // that carries them does not own them.
        dictionary_deleteentry(r, gensym("lines"));
        if (lineDicts)
            if (t_atomarray *a = atomarray_new(lc, lineDicts))
                dictionary_appendatomarray(r, gensym("lines"), reinterpret_cast<t_object *>(a));
        jpatcher_fromdictionary(po, r);
        dictionary_deleteentry(r, gensym("lines"));
        for (t_atom_long i = 0; lineDicts && i < lc; ++i)
            if (lineDicts[i].a_type == ATOMTYPE_OBJ && lineDicts[i].a_w.w_obj) object_free(lineDicts[i].a_w.w_obj);
        sysmem_freeptr(lineDicts);
    }
    return result;
}

} // namespace

t_max_err jpatcher_replace(t_object *po, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!asPatcher(po) || argc < 2 || !argv || !atomisdictionary(argv)) return KERNEL_ERR_GENERIC;
    // While the debugger holds execution no box may go, so a replacement
    // would only stand beside the box it was to replace.
    if (trace_isheld()) return KERNEL_ERR_GENERIC;
    auto *r = reinterpret_cast<t_dictionary *>(argv->a_w.w_obj);
    if (dictionary_hasentry(r, gensym("boxes")) || !dictionary_entryisdictionary(r, gensym("box")))
        return replaceFrom(po, r, argc, argv);
    // A box dictionary is read as a patcher dictionary holding it, a copy
    // the array does not own.
    auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(r)));
    t_dictionary *patcher = dictionary_new();
    t_atom one;
    atom_setobj(&one, copy);
    t_atomarray *boxes = copy && patcher ? atomarray_new(1, &one) : nullptr;
    t_max_err result = KERNEL_ERR_GENERIC;
    if (boxes && dictionary_appendatomarray(patcher, gensym("boxes"), reinterpret_cast<t_object *>(boxes)) ==
                     KERNEL_ERR_NONE)
        result = replaceFrom(po, patcher, argc, argv);
    else if (boxes)
        object_free(boxes);
    if (patcher) object_free(patcher);
    if (copy) object_free(copy);
    return result;
}
