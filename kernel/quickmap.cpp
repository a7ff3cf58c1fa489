// Quickmaps: two hash tables kept in step, key1 -> key2 and key2 -> key1.
// Both tables carry COLLFLAG_DATA, so a dropped or replaced value (a symbol)
// is never taken for an object.
#include <mutex>

#include "kernel/hashtab.h"
#include "kernel/value_classes.h"
#include "object/class_record.h"
#include "tessel/kernel/quickmap.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

// Maps symbols to symbols in both directions through an object that owns two hash tables. Creating
// a map registers the class first if it isn't registered yet. Adding or dropping a pair touches
// both tables, while a lookup reads just the table keyed by the symbol it is given. The tables'
// slots are typed as object pointers, so symbols are cast on the way in and out.
struct _quickmap {
    t_object ob;
    t_hashtab *forward;  // key1 -> key2
    t_hashtab *backward; // key2 -> key1
};

namespace {

t_class *quickmapClass = nullptr;

// Also runs on a half-built map, when quickmap_new could make just one table, hence the test on
// each pointer.
void quickmapDestroy(t_quickmap *x) {
    if (x->forward) object_free(x->forward);
    if (x->backward) object_free(x->backward);
    x->forward = x->backward = nullptr;
}

t_hashtab *newDataTable() {
    t_hashtab *t = hashtab_new(0);
    if (t) hashtab_flags(t, COLLFLAG_DATA);
    return t;
}

// Changes the type alone: the result is for storing and must not be used as an object.
t_object *asValue(t_symbol *s) { return reinterpret_cast<t_object *>(s); }

} // namespace

void quickmap_initclass() {
    static std::once_flag once;
    std::call_once(once, [] {
        t_class *c = class_new("quickmap", reinterpret_cast<method>(quickmap_new),
                               reinterpret_cast<method>(quickmapDestroy), int32_t(sizeof(t_quickmap)), nullptr,
                               ATOMTYPE_CANT, 0);
        if (!c) return;
        class_addmethod(c, reinterpret_cast<method>(quickmap_add), "add", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(quickmap_drop), "drop", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(quickmap_lookup_key1), "lookup_key1", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(quickmap_lookup_key2), "lookup_key2", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        quickmapClass = c;
    });
}

t_quickmap *quickmap_new() {
    if (!quickmapClass) quickmap_initclass();
    auto *x = static_cast<t_quickmap *>(object_alloc(quickmapClass));
    if (!x) return nullptr;
    x->forward = newDataTable();
    x->backward = newDataTable();
    // Freeing x runs quickmapDestroy, which releases whichever table was made.
    if (!x->forward || !x->backward) {
        object_free(x);
        return nullptr;
    }
    return x;
}

t_max_err quickmap_add(t_quickmap *x, t_symbol *key1, t_symbol *key2) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    hashtab_storeflags(x->forward, key1, asValue(key2), 0);
    return hashtab_storeflags(x->backward, key2, asValue(key1), 0);
}

// The two deletes are independent, so pass symbols that were added together. After adding (a, b)
// and (c, d), dropping (a, d) leaves c -> d in forward and b -> a in backward.
t_max_err quickmap_drop(t_quickmap *x, t_symbol *key1, t_symbol *key2) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    hashtab_delete(x->forward, key1);
    return hashtab_delete(x->backward, key2);
}

t_max_err quickmap_lookup_key1(t_quickmap *x, t_symbol *key1, t_symbol **key2) {
    if (!x || !key2) return KERNEL_ERR_GENERIC;
    return hashtab_lookup(x->forward, key1, reinterpret_cast<t_object **>(key2));
}

t_max_err quickmap_lookup_key2(t_quickmap *x, t_symbol *key2, t_symbol **key1) {
    if (!x || !key1) return KERNEL_ERR_GENERIC;
    return hashtab_lookup(x->backward, key2, reinterpret_cast<t_object **>(key1));
}

void quickmap_readonly(t_quickmap *x, int32_t readonly) {
    if (!x) return;
    if (x->forward) hashtab_readonly(x->forward, readonly);
    if (x->backward) hashtab_readonly(x->backward, readonly);
}
