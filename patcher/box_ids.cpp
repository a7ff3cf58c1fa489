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

namespace {

// The slot count the index grows to for that many entries: past four
// entries a slot, four times the slots (an odd count).
int32_t idIndexSlotsFor(int32_t slots, t_atom_long entries) {
    while (entries > t_atom_long(slots) * 4 && slots < (INT32_MAX - 1) / 4) slots = slots * 4 + 1;
    return slots;
}

// The entries moved to a table of that many slots.
void regrowIdIndex(t_jpatcher *p, int32_t slots) {
    t_hashtab *bigger = hashtab_new(slots);
    if (!bigger) return;
    hashtab_flags(bigger, COLLFLAG_DATA);
    int32_t count = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(p->idcache, &count, &keys) != KERNEL_ERR_NONE) {
        object_free(bigger);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        t_object *o = nullptr;
        if (hashtab_lookup(p->idcache, keys[i], &o) == KERNEL_ERR_NONE) hashtab_storeflags(bigger, keys[i], o, COLLFLAG_DATA);
    }
    sysmem_freeptr(keys);
    hashtab_chuck(p->idcache);
    p->idcache = bigger;
    p->idcacheslots = slots;
    p->idcacheadds = 0;
}

} // namespace

void tessel::patcher::idIndexAdd(t_jpatcher *p, t_symbol *id, t_object *box) {
    if (!p || !p->idcache || !id) return;
    hashtab_storeflags(p->idcache, id, box, COLLFLAG_DATA);
    // The table does not grow by itself. Counting the entries walks every
    // slot, so it waits for as many stores as there are slots.
    if (++p->idcacheadds < p->idcacheslots) return;
    p->idcacheadds = 0;
    if (hashtab_getsize(p->idcache) <= t_atom_long(p->idcacheslots) * 4) return;
    regrowIdIndex(p, idIndexSlotsFor(p->idcacheslots, p->idcacheslots * t_atom_long(4) + 1));
}

void tessel::patcher::idIndexReserve(t_jpatcher *p, t_atom_long boxes) {
    if (!p || !p->idcache || boxes <= 0) return;
    const int32_t slots = idIndexSlotsFor(p->idcacheslots, hashtab_getsize(p->idcache) + boxes);
    if (slots != p->idcacheslots) regrowIdIndex(p, slots);
}

// The id index holds every box of the patcher: boxes enter it when they
// join the list, leave it when they go, and move in it when their id
// changes, so a miss means no box has the id (no walk of the list, which
// would make reading a patcher quadratic in its boxes).
t_object *jpatcher_getboxbyid(t_object *po, t_symbol *id) {
    t_jpatcher *p = asPatcher(po);
    if (!p || !id || !p->idcache) return nullptr;
    t_object *found = nullptr;
    if (hashtab_lookup(p->idcache, id, &found) != KERNEL_ERR_NONE || !found) return nullptr;
    if (t_jbox *b = asBox(found); b && b->b_id == id) return found;
    hashtab_chuckkey(p->idcache, id);
    return nullptr;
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
