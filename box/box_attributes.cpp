// The common attributes of every box: geometry (rectangles and the points
// and sizes derived from them), id and name, the flags the patcher and the
// canvas read, font, colours, hint and annotation, and the read-only views
// of its place in the patcher. Setters that change what others rely on tell
// the patcher (jpatcher_boxnotify with the attribute's name).
#include <cstddef>
#include <cstring>

#include <vector>

#include "box/box_internal.h"
#include "object/attribute.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::patcher::asPatcher;
using tessel::patcher::getterOut;

using tessel::patcher::ui;

namespace tessel::box {

namespace {

using Getter = t_max_err (*)(t_jbox *, t_object *, t_atom_long *, t_atom **);
using Setter = t_max_err (*)(t_jbox *, t_object *, t_atom_long, t_atom *);

void tellPatcher(t_jbox *b, t_symbol *what) {
    if (b->b_patcher && what) jpatcher_boxnotify(b->b_patcher, &b->b_ob, what);
}

t_max_err outFloats(t_atom_long *ac, t_atom **av, const double *v, t_atom_long n) {
    t_atom *a = getterOut(ac, av, n);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    for (t_atom_long i = 0; i < *ac; ++i) atom_setfloat(a + i, v[i]);
    return KERNEL_ERR_NONE;
}
t_max_err outSym(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, s ? s : gensym(""));
    return KERNEL_ERR_NONE;
}
t_max_err outObj(t_atom_long *ac, t_atom **av, void *o) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setobj(a, o);
    return KERNEL_ERR_NONE;
}

// --- geometry ---

t_max_err storeRect(t_jbox *b, t_rect *r, t_atom_long ac, t_atom *av, t_symbol *what) {
    if (ac < 4 || !av) return KERNEL_ERR_GENERIC;
    *r = t_rect{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}
t_max_err setPatchingRect(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return storeRect(b, &b->b_patching_rect, ac, av, ui.patching_rect);
}
t_max_err setPresentationRect(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return storeRect(b, &b->b_presentation_rect, ac, av, ui.presentation_rect);
}

// A point or size is the half of a rectangle; setting it keeps the other
// half.
t_max_err getHalf(const t_rect &r, bool size, t_atom_long *ac, t_atom **av) {
    const double v[2] = {size ? r.width : r.x, size ? r.height : r.y};
    return outFloats(ac, av, v, 2);
}
t_max_err setHalf(t_jbox *b, t_rect &r, bool size, t_atom_long ac, t_atom *av, t_symbol *what) {
    if (ac < 2 || !av) return KERNEL_ERR_GENERIC;
    (size ? r.width : r.x) = atom_getfloat(av);
    (size ? r.height : r.y) = atom_getfloat(av + 1);
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}
t_max_err getPatchingPosition(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getHalf(b->b_patching_rect, false, ac, av); }
t_max_err getPatchingSize(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getHalf(b->b_patching_rect, true, ac, av); }
t_max_err getPresentationPosition(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return getHalf(b->b_presentation_rect, false, ac, av);
}
t_max_err getPresentationSize(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return getHalf(b->b_presentation_rect, true, ac, av);
}
t_max_err setPatchingPosition(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return setHalf(b, b->b_patching_rect, false, ac, av, ui.patching_rect);
}
t_max_err setPatchingSize(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return setHalf(b, b->b_patching_rect, true, ac, av, ui.patching_rect);
}
t_max_err setPresentationPosition(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return setHalf(b, b->b_presentation_rect, false, ac, av, ui.presentation_rect);
}
t_max_err setPresentationSize(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    return setHalf(b, b->b_presentation_rect, true, ac, av, ui.presentation_rect);
}

// --- identity ---

t_max_err setId(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYM) return KERNEL_ERR_GENERIC;
    t_symbol *id = av->a_w.w_sym;
    t_jpatcher *p = asPatcher(b->b_patcher);
    if (p && p->idcache) {
        t_object *cached = nullptr;
        if (b->b_id && hashtab_lookup(p->idcache, b->b_id, &cached) == KERNEL_ERR_NONE && cached == &b->b_ob)
            hashtab_chuckkey(p->idcache, b->b_id);
        tessel::patcher::idIndexAdd(p, id, &b->b_ob);
    }
    b->b_id = id;
    return KERNEL_ERR_NONE;
}

t_max_err setVarname(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    t_symbol *name = (ac > 0 && av) ? atom_getsym(av) : gensym("");
    if (name == b->b_varname) return KERNEL_ERR_NONE;
    tellPatcher(b, ui.varname_unset);
    b->b_varname = name;
    tellPatcher(b, ui.varname_set);
    return KERNEL_ERR_NONE;
}

t_max_err getTesselclass(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return outSym(ac, av, boxClassName(b)); }
t_max_err getPatcher(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, b->b_patcher); }

// The neighbours in the patcher's list (front to back).
t_max_err neighbour(t_jbox *b, bool next, t_atom_long *ac, t_atom **av) {
    void *found = nullptr;
    if (t_jpatcher *p = asPatcher(b->b_patcher); p && p->boxes) {
        if (next) linklist_next(p->boxes, b, &found);
        else linklist_prev(p->boxes, b, &found);
    }
    return outObj(ac, av, found);
}
t_max_err getNextobject(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return neighbour(b, true, ac, av); }
t_max_err getPrevobject(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return neighbour(b, false, ac, av); }

// --- flags and texts ---

t_max_err setNotifyingFlag(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_symbol *name = tessel::object::attributeName(attr);
    uint8_t v = atom_getlong(av) ? 1 : 0;
    uint8_t *field = name == ui.hidden       ? &b->b_hidden
                     : name == ui.background ? &b->b_background
                     : name == ui.ignoreclick ? &b->b_ignoreclick
                                              : &b->b_presentation;
    *field = v;
    tellPatcher(b, name);
    return KERNEL_ERR_NONE;
}

t_max_err getText(const char *text, t_atom_long *ac, t_atom **av) { return outSym(ac, av, gensym(text ? text : "")); }
t_max_err getHint(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getText(b->b_hint, ac, av); }
t_max_err getAnnotation(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getText(b->b_annotation, ac, av); }
t_max_err setHint(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    jbox_set_hintstring(&b->b_ob, (ac > 0 && av) ? atom_getsym(av)->s_name : "");
    return KERNEL_ERR_NONE;
}
t_max_err setAnnotation(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    jbox_store_annotation(&b->b_ob, (ac > 0 && av) ? atom_getsym(av)->s_name : "");
    tellPatcher(b, gensym("annotation"));
    return KERNEL_ERR_NONE;
}

t_max_err refuse(t_jbox *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

void add(t_class *c, const char *name, const char *type, size_t offset, Getter get = nullptr, Setter set = nullptr,
         int32_t size = 1) {
    if (get && !offset && !set) set = refuse;
    method g = reinterpret_cast<method>(get), s = reinterpret_cast<method>(set);
    t_object *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, 0, g, s, 0, int32_t(offset))
                           : attr_offset_new(name, gensym(type), 0, g, s, int32_t(offset));
    class_addattr(c, a);
}

#define OFF(field) offsetof(t_jbox, field)

// The keys a new box writes, in this order.
const char *const kBoxKeys[] = {"id",       "tesselclass", "patching_rect", "presentation_rect", "varname",
                                "hidden",   "background",  "ignoreclick",   "presentation",      "hint",
                                "annotation", "fontname",  "fontsize",      "fontface",          "color",
                                "bgcolor",  "style"};

} // namespace

bool isBoxKey(t_symbol *key) {
    // Interned once: the writer asks for every key of every box.
    static const std::vector<t_symbol *> keys = [] {
        std::vector<t_symbol *> v;
        for (const char *k : kBoxKeys) v.push_back(gensym(k));
        return v;
    }();
    for (t_symbol *k : keys)
        if (key == k) return true;
    return false;
}

void declareBoxAttributes(t_class *c) {
    add(c, "patching_rect", "float64", OFF(b_patching_rect), nullptr, setPatchingRect, 4);
    add(c, "presentation_rect", "float64", OFF(b_presentation_rect), nullptr, setPresentationRect, 4);
    add(c, "patching_position", "float64", 0, getPatchingPosition, setPatchingPosition, 2);
    add(c, "patching_size", "float64", 0, getPatchingSize, setPatchingSize, 2);
    add(c, "presentation_position", "float64", 0, getPresentationPosition, setPresentationPosition, 2);
    add(c, "presentation_size", "float64", 0, getPresentationSize, setPresentationSize, 2);
    add(c, "id", "symbol", OFF(b_id), nullptr, setId);
    add(c, "varname", "symbol", OFF(b_varname), nullptr, setVarname);
    add(c, "tesselclass", "symbol", 0, getTesselclass);
    add(c, "patcher", "object", 0, getPatcher);
    add(c, "nextobject", "object", 0, getNextobject);
    add(c, "prevobject", "object", 0, getPrevobject);
    add(c, "textfield", "object", OFF(b_textfield), nullptr, refuse);
    add(c, "hidden", "char", OFF(b_hidden), nullptr, setNotifyingFlag);
    add(c, "background", "char", OFF(b_background), nullptr, setNotifyingFlag);
    add(c, "ignoreclick", "char", OFF(b_ignoreclick), nullptr, setNotifyingFlag);
    add(c, "presentation", "char", OFF(b_presentation), nullptr, setNotifyingFlag);
    struct Flag {
        const char *name;
        size_t offset;
    };
    const Flag flags[] = {{"drawfirstin", OFF(b_drawfirstin)}, {"outline", OFF(b_outline)},
                          {"growy", OFF(b_growy)},             {"growboth", OFF(b_growboth)},
                          {"nogrow", OFF(b_nogrow)},           {"drawinlast", OFF(b_drawinlast)},
                          {"mousedragdelta", OFF(b_mousedragdelta)}, {"canhilite", OFF(b_canhilite)},
                          {"hinttrack", OFF(b_hinttrack)}};
    for (const Flag &f : flags) add(c, f.name, "char", f.offset);
    add(c, "hint", "symbol", 0, getHint, setHint);
    add(c, "annotation", "symbol", 0, getAnnotation, setAnnotation);
    add(c, "fontname", "symbol", OFF(b_fontname));
    add(c, "fontsize", "float64", OFF(b_fontsize));
    add(c, "fontface", "int32", OFF(b_fontface));
    add(c, "color", "float64", OFF(b_color), nullptr, nullptr, 4);
    add(c, "bgcolor", "float64", OFF(b_bgcolor), nullptr, nullptr, 4);
    add(c, "style", "symbol", OFF(b_style));
}

} // namespace tessel::box
