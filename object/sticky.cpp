// Sticky values of classes: categories of owned values in the class extras
// ("sticky_method", "sticky_attr", and the "methods" table itself), and the
// copying of a table of attributes onto an object, which is how sticky
// attributes reach every method or attribute declared while they hold.
#include "kernel/memory.h"
#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object.h"

using namespace tessel::object;

t_max_err class_sticky(t_class *c, t_symbol *category, t_symbol *name, t_object *value) {
    if (!c || !category || !name || !value) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *table = classExtraTable(c, category);
    if (!table) return KERNEL_ERR_GENERIC;
    return hashtab_store(table, name, value) == KERNEL_ERR_NONE ? t_max_err(KERNEL_ERR_NONE)
                                                                : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err class_sticky_clear(t_class *c, t_symbol *category, t_symbol *name) {
    if (!c || !category) return KERNEL_ERR_INVALID_PTR;
    if (!name || name == gensym("all")) return classExtraRemove(c, category, false);
    auto *table = static_cast<t_hashtab *>(classExtraLookup(c, category));
    if (!table) return KERNEL_ERR_GENERIC;
    return hashtab_delete(table, name);
}

t_max_err object_attrhash_apply(t_object *x, t_hashtab *attrhash) {
    if (!x || !attrhash || hashtab_getsize(attrhash) < 1) return KERNEL_ERR_NONE;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(attrhash, &n, &keys);
    for (int32_t i = 0; i < n; ++i) {
        t_object *a = nullptr;
        if (hashtab_lookup(attrhash, keys[i], &a) != KERNEL_ERR_NONE || !isLiveObject(a)) continue;
        if (t_object *copy = object_clone(a); copy && object_addattr(x, copy) != KERNEL_ERR_NONE) freeobject(copy);
    }
    sysmem_freeptr(keys);
    return KERNEL_ERR_NONE;
}
