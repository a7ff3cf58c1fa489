// Finding boxes again: ids ("obj-" and a number, unique in their patcher
// and written to files so cords can name their ends), varnames and their
// unique forms, and references, small dictionaries that name a box, a cord
// or a patcher across edits and runs.
#include <cstdio>
#include <string>

#include "box/box_internal.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcher/ui_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using tessel::box::asBox;
using tessel::object::isLiveObject;
using namespace tessel::patcher;

t_symbol *jpatcher_makeboxid(t_object *po) {
    t_jpatcher *p = asPatcher(po);
    if (!p) return nullptr;
    for (;;) {
        char text[32];
        std::snprintf(text, sizeof text, "obj-%ld", long(p->idcounter++));
        t_symbol *id = gensym(text);
        if (!jpatcher_getboxbyid(po, id)) return id;
    }
}

void tessel::patcher::idIndexAdd(t_jpatcher *p, t_symbol *id, t_object *box) {
    if (p && id) boxIdIndexStore(p->idcache, id, box);
}

void tessel::patcher::idIndexPrefetch(t_jpatcher *p, t_symbol *id) {
    if (p && id) boxIdIndexPrefetch(p->idcache, id);
}

void tessel::patcher::idIndexRemove(t_jpatcher *p, t_symbol *id, t_object *box) {
    if (p && id) boxIdIndexRemove(p->idcache, id, box);
}

void tessel::patcher::idIndexReserve(t_jpatcher *p, t_atom_long boxes) {
    if (!p || boxes <= 0) return;
    const t_atom_long all = t_atom_long(p->idcache.count) + boxes;
    boxIdIndexReserve(p->idcache, all > t_atom_long(UINT32_MAX) ? UINT32_MAX : uint32_t(all));
}

// The id index holds every box of the patcher under its id, and no box that
// has gone or given the id up (idIndexAdd and idIndexRemove, from the box's
// making, its id's change and its free): a miss means no box has the id (no
// walk of the list, which would make reading a patcher quadratic in its
// boxes), and a box found needs no check that it is still there.
t_object *jpatcher_getboxbyid(t_object *po, t_symbol *id) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !id) return nullptr;
    return boxIdIndexFind(p->idcache, id);
}

t_object *jpatcher_getnamedbox(t_object *po, t_symbol *varname) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !varname || !p->varnames) return nullptr;
    t_object *found = nullptr;
    if (hashtab_lookup(p->varnames, varname, &found) != KERNEL_ERR_NONE) return nullptr;
    return found;
}

t_symbol *jpatcher_uniqueboxname(t_object *po, t_symbol *name) {
    if (!name) return nullptr;
    if (!jpatcher_getnamedbox(po, name)) return name;
    // The texts grow as they need: no name is cut to a buffer's size.
    for (long n = 1;; ++n) {
        std::string candidate = std::string(name->s_name) + "[" + std::to_string(n) + "]";
        t_symbol *s = gensym(candidate.c_str());
        if (!jpatcher_getnamedbox(po, s)) return s;
    }
}

t_dictionary *jpatcher_makeref(t_object *po, t_object *thing) {
    if (!asPatcher(po) || !thing || !isLiveObject(thing)) return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    t_symbol *sType = gensym("type");
    if (object_classname(thing) == gensym("jpatchline")) {
        auto box1 = static_cast<t_object *>(jpatchline_get_box1(thing));
        auto box2 = static_cast<t_object *>(jpatchline_get_box2(thing));
        dictionary_appendsym(d, sType, gensym("jpatchline"));
        dictionary_appendsym(d, gensym("box1"), box1 && asBox(box1) ? asBox(box1)->b_id : gensym(""));
        dictionary_appendlong(d, gensym("outletnum"), object_attr_getlong(thing, gensym("outletnum")));
        dictionary_appendsym(d, gensym("box2"), box2 && asBox(box2) ? asBox(box2)->b_id : gensym(""));
        dictionary_appendlong(d, gensym("inletnum"), object_attr_getlong(thing, gensym("inletnum")));
        return d;
    }
    if (t_jpatcher *other = asPatcher(thing)) {
        dictionary_appendsym(d, sType, gensym("jpatcher"));
        dictionary_appendsym(d, gensym("id"), other->patcherid);
        return d;
    }
    t_symbol *id = nullptr;
    bool firstIn = false;
    if (t_jbox *b = asBox(thing)) {
        id = b->b_id;
    } else {
        void *box = nullptr;
        object_obex_lookup(thing, gensym("#B"), &box);
        if (t_jbox *holder = asBox(box)) {
            id = holder->b_id;
            firstIn = true;
        }
    }
    if (!id) {
        object_free(d);
        return nullptr;
    }
    dictionary_appendsym(d, sType, gensym("jbox"));
    dictionary_appendsym(d, gensym("id"), id);
    if (firstIn) dictionary_appendlong(d, gensym("isfirstin"), 1);
    return d;
}

void *jpatcher_resolveref(t_object *po, void *ref) {
    if (!ref) return nullptr;
    auto *o = static_cast<t_object *>(ref);
    if (!isLiveObject(o) || object_classname(o) != gensym("dictionary")) return ref;
    auto *d = reinterpret_cast<t_dictionary *>(o);
    t_symbol *type = nullptr;
    if (dictionary_getsym(d, gensym("type"), &type) != KERNEL_ERR_NONE) return nullptr;
    auto idOf = [d](const char *key) {
        t_symbol *s = nullptr;
        dictionary_getsym(d, gensym(key), &s);
        return s;
    };
    auto numberOf = [d](const char *key) {
        t_atom_long n = 0;
        dictionary_getlong(d, gensym(key), &n);
        return n;
    };
    if (type == gensym("jbox")) {
        t_object *box = jpatcher_getboxbyid(po, idOf("id"));
        if (!box) return nullptr;
        if (numberOf("isfirstin")) {
            t_jbox *b = asBox(box);
            return b && b->b_object ? b->b_object : box;
        }
        return box;
    }
    if (type == gensym("jpatchline")) {
        t_jpatcher *p = asPatcher(po);
        t_object *box1 = jpatcher_getboxbyid(po, idOf("box1"));
        t_object *box2 = jpatcher_getboxbyid(po, idOf("box2"));
        if (!p || !box1 || !box2) return nullptr;
        return jpatcher_findline(po, box1, numberOf("outletnum"), box2, numberOf("inletnum"));
    }
    if (type == gensym("jpatcher")) {
        t_jpatcher *found = patcherById(idOf("id"));
        return found ? &found->ob : nullptr;
    }
    return nullptr;
}
