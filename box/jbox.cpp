// The life of a box: its class declared as a box class, its record filled
// from the box dictionary (patcher, id, name, geometry and the keys it must
// write back), its entry at the front of its patcher's boxes, the "ready"
// announcement, and its leaving.
#include <cstring>

#include "box/box_internal.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"

using tessel::object::isLiveObject;
using tessel::patcher::asPatcher;


namespace tessel::box {

namespace {

t_symbol *layoutKey() {
    static t_symbol *const k = gensym("#jbox_layout");
    return k;
}

// One atom is stored as itself, several as an atom array.
void storeAtoms(t_dictionary *d, t_symbol *key, t_atom_long ac, t_atom *av) {
    if (ac == 1) dictionary_appendatom(d, key, av);
    else dictionary_appendatoms(d, key, ac, av);
}

// The dictionary a box keeps to write back: the keys it was made with, the
// values of "replaced_args" in place of the ones the constructor saw, and
// none of the creation-only keys.
t_dictionary *keptKeys(t_dictionary *d) {
    if (!d) return dictionary_new();
    auto *kept = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(d)));
    if (!kept) return dictionary_new();
    // Creation-only keys: the patcher, a placeholder's missing class, and
    // where in the z-order a replacing box goes.
    for (const char *k : {"#P", "realclass", "orderbefore", "orderfront"}) dictionary_deleteentry(kept, gensym(k));
    t_symbol *sReplaced = gensym("replaced_args");
    t_object *replaced = nullptr;
    if (dictionary_getdictionary(kept, sReplaced, &replaced) == KERNEL_ERR_NONE && replaced) {
        auto *r = reinterpret_cast<t_dictionary *>(replaced);
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(r, &n, &keys) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < n; ++i) {
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                if (dictionary_getatoms_ext(r, keys[i], 1, &ac, &av) != KERNEL_ERR_NONE) continue;
                storeAtoms(kept, keys[i], ac, av);
            }
            dictionary_freekeys(r, n, keys);
        }
    }
    dictionary_deleteentry(kept, sReplaced);
    return kept;
}

void readFlag(t_dictionary *d, const char *key, uint8_t *field) {
    t_atom_long v = 0;
    if (dictionary_getlong(d, gensym(key), &v) == KERNEL_ERR_NONE) *field = v ? 1 : 0;
}

void readText(t_dictionary *d, const char *key, char **field) {
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) != KERNEL_ERR_NONE || !s || !*s->s_name) return;
    size_t n = std::strlen(s->s_name) + 1;
    if ((*field = sysmem_newptr(n))) std::memcpy(*field, s->s_name, n);
}

} // namespace

t_jbox *asBox(void *x) {
    if (!x || !isLiveObject(x)) return nullptr;
    t_class *c = object_class(x);
    if (!c || !class_extra_lookup(c, layoutKey())) return nullptr;
    return static_cast<t_jbox *>(x);
}

void markBoxClass(t_class *c) { class_extra_storeflags(c, layoutKey(), reinterpret_cast<t_object *>(1), COLLFLAG_DATA); }

} // namespace tessel::box

using namespace tessel::box;

t_max_err jbox_initclass(t_class *c, int32_t) {
    if (!c) return KERNEL_ERR_INVALID_PTR;
    class_obexoffset_set(c, int32_t(offsetof(t_jbox, b_obex)));
    markBoxClass(c);
    declareBoxAttributes(c);
    // Box classes are made from their box dictionary; a user-interface box
    // is its own object.
    c->flags |= CLASS_FLAG_BOX | CLASS_FLAG_NEWDICTIONARY | CLASS_FLAG_UIOBJECT;
    class_addmethod(c, reinterpret_cast<method>(boxAppendToDictionary), "appendtodictionary", ATOMTYPE_CANT, 0);
    return KERNEL_ERR_NONE;
}

t_max_err jbox_new(t_jbox *b, int32_t, t_atom_long argc, t_atom *argv) {
    if (!b) return KERNEL_ERR_INVALID_PTR;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_object *patcher = nullptr;
    if (d) dictionary_getobject(d, gensym("#P"), &patcher);
    if (!asPatcher(patcher)) patcher = static_cast<t_object *>(gensym("#P")->s_thing);
    t_jpatcher *p = asPatcher(patcher);

    t_symbol *empty = gensym("");
    b->b_varname = empty;
    b->b_style = empty;
    b->b_fontname = p ? p->fontname : gensym("Arial");
    b->b_fontsize = p ? p->fontsize : 12.0;
    b->b_fontface = 0;
    b->b_color = t_jrgba{0, 0, 0, 1};
    b->b_bgcolor = t_jrgba{1, 1, 1, 1};
    b->b_patching_rect = t_rect{0, 0, 100, 20};
    if (d) {
        t_rect r{};
        t_pt pt{};
        if (dictionary_gettrect(d, gensym("patching_rect"), &r) == KERNEL_ERR_NONE) b->b_patching_rect = r;
        else if (dictionary_gettpt(d, gensym("patching_position"), &pt) == KERNEL_ERR_NONE)
            b->b_patching_rect = t_rect{pt.x, pt.y, 100, 20};
        b->b_presentation_rect = b->b_patching_rect;
        if (dictionary_gettrect(d, gensym("presentation_rect"), &r) == KERNEL_ERR_NONE) b->b_presentation_rect = r;
        readFlag(d, "hidden", &b->b_hidden);
        readFlag(d, "background", &b->b_background);
        readFlag(d, "ignoreclick", &b->b_ignoreclick);
        readFlag(d, "presentation", &b->b_presentation);
        readText(d, "hint", &b->b_hint);
        readText(d, "annotation", &b->b_annotation);
        t_symbol *s = nullptr;
        if (dictionary_getsym(d, gensym("fontname"), &s) == KERNEL_ERR_NONE && s) b->b_fontname = s;
        double size = 0;
        if (dictionary_getfloat(d, gensym("fontsize"), &size) == KERNEL_ERR_NONE) b->b_fontsize = size;
        t_atom_long face = 0;
        if (dictionary_getlong(d, gensym("fontface"), &face) == KERNEL_ERR_NONE) b->b_fontface = int32_t(face);
        if (dictionary_getsym(d, gensym("style"), &s) == KERNEL_ERR_NONE && s) b->b_style = s;
        dictionary_getdefjrgba(d, gensym("color"), &b->b_color, &b->b_color);
        dictionary_getdefjrgba(d, gensym("bgcolor"), &b->b_bgcolor, &b->b_bgcolor);
    } else {
        b->b_presentation_rect = b->b_patching_rect;
    }
    b->b_saved = keptKeys(d);
    if (!p) return KERNEL_ERR_GENERIC;

    b->b_patcher = &p->ob;
    object_obex_storeflags(b, gensym("#P"), &p->ob, COLLFLAG_REF);
    t_symbol *id = nullptr;
    if (d) dictionary_getsym(d, gensym("id"), &id);
    if (id && id != empty && !jpatcher_getboxbyid(&p->ob, id)) {
        b->b_id = id;
    } else {
        b->b_id = jpatcher_makeboxid(&p->ob);
        if (id && id != empty && p->idmap) dictionary_appendsym(p->idmap, id, b->b_id);
    }
    // A new box stands in front, unless it takes the place of one before
    // another box ("orderbefore", the box that followed the one replaced).
    t_symbol *before = nullptr;
    t_object *after = nullptr;
    if (d && dictionary_getsym(d, gensym("orderbefore"), &before) == KERNEL_ERR_NONE && before)
        after = jpatcher_getboxbyid(&p->ob, before);
    if (after) linklist_insertbeforeobjptr(p->boxes, b, after);
    else linklist_insertindex(p->boxes, b, 0);
    tessel::patcher::idIndexAdd(p, b->b_id, reinterpret_cast<t_object *>(b));
    t_symbol *varname = nullptr;
    if (d && dictionary_getsym(d, gensym("varname"), &varname) == KERNEL_ERR_NONE && varname && varname != empty) {
        b->b_varname = varname;
        jpatcher_boxnotify(&p->ob, &b->b_ob, tessel::patcher::ui.varname_set);
    }
    return KERNEL_ERR_NONE;
}

void jbox_ready(t_jbox *b) {
    if (!b) return;
    b->b_ready = 1;
    gensym("g_tessel_newest_box")->s_thing = b;
    if (b->b_patcher) jpatcher_boxnotify(b->b_patcher, &b->b_ob, tessel::patcher::ui.newobject);
}

void jbox_free(t_jbox *b) {
    if (!b) return;
    if (t_jpatcher *p = asPatcher(b->b_patcher)) {
        jpatcher_boxnotify(&p->ob, &b->b_ob, tessel::patcher::ui.free);
        // The older form's messages ("noclick") act on the box made last.
        if (p->lastbox == &b->b_ob) p->lastbox = nullptr;
        if (!p->freeingcontents) {
            if (p->boxes) linklist_chuckobject(p->boxes, b);
            t_object *cached = nullptr;
            if (b->b_id && p->idcache && hashtab_lookup(p->idcache, b->b_id, &cached) == KERNEL_ERR_NONE &&
                cached == &b->b_ob)
                hashtab_chuckkey(p->idcache, b->b_id);
        }
    }
    if (gensym("g_tessel_newest_box")->s_thing == b) gensym("g_tessel_newest_box")->s_thing = nullptr;
    if (b->b_saved) object_free(b->b_saved);
    b->b_saved = nullptr;
    sysmem_freeptr(b->b_hint);
    sysmem_freeptr(b->b_annotation);
    b->b_hint = b->b_annotation = nullptr;
}
