// Sticky values of classes: categories of owned values in the class extras
// ("sticky_method", "sticky_attr", and the "methods" table itself), and the
// copying of a table of attributes onto an object, which is how sticky
// attributes reach every method or attribute declared while they hold.
#include "kernel/hashtab.h"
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
    if (!x || !attrhash) return KERNEL_ERR_NONE;
    // Sticky tables hold a few attributes: their keys are read in one walk
    // into the stack, a larger table's into a block.
    constexpr int32_t kOnStack = 8;
    t_symbol *stackKeys[kOnStack];
    t_symbol **keys = stackKeys;
    int32_t n = tessel::kernel::hashtabKeysInto(attrhash, stackKeys, kOnStack);
    if (n < 0) {
        n = 0;
        keys = nullptr;
        hashtab_getkeys(attrhash, &n, &keys);
    }
    for (int32_t i = 0; i < n; ++i) {
        t_object *a = nullptr;
        if (hashtab_lookup(attrhash, keys[i], &a) != KERNEL_ERR_NONE || !isLiveObject(a)) continue;
        if (t_object *copy = object_clone(a); copy && object_addattr(x, copy) != KERNEL_ERR_NONE) freeobject(copy);
    }
    if (keys != stackKeys) sysmem_freeptr(keys);
    return KERNEL_ERR_NONE;
}
