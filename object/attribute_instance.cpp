// Instance attributes: an object's own attribute table in its obex, and the
// local copy of a class attribute that an object makes before it changes
// the attribute's own attributes, so the change stays with that object.
#include "kernel/memory.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::object;

namespace {

constexpr int32_t kInstanceSlots = 3;

t_hashtab *ownTable(void *x, bool make) {
    t_symbol *key = gensym("attributes");
    void *t = nullptr;
    object_obex_lookup(x, key, &t);
    if (t || !make) return static_cast<t_hashtab *>(t);
    t_hashtab *fresh = hashtab_new(kInstanceSlots);
    if (!fresh) return nullptr;
    if (object_obex_store(x, key, fresh) != KERNEL_ERR_NONE) {
        freeobject(reinterpret_cast<t_object *>(fresh));
        return nullptr;
    }
    return fresh;
}

} // namespace

t_max_err object_addattr(void *x, t_object *attr) {
    if (!x || !attr || !isLiveObject(x) || !isLiveObject(attr)) return KERNEL_ERR_INVALID_PTR;
    t_symbol *name = attributeName(attr);
    if (!name) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *t = ownTable(x, true);
    if (!t) return KERNEL_ERR_GENERIC;
    if (hashtab_store(t, name, attr) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    object_notify(x, gensym("attr_added"), attr);
    return KERNEL_ERR_NONE;
}

t_max_err object_attr_enforcelocal(void *x, t_symbol *name) {
    if (!x || !name || !isLiveObject(x)) return KERNEL_ERR_INVALID_PTR;
    t_object *own = nullptr;
    if (t_hashtab *t = ownTable(x, false); t && hashtab_lookup(t, name, &own) == KERNEL_ERR_NONE && own)
        return KERNEL_ERR_NONE;
    t_object *found = object_attr_get(x, name);
    t_object *copy = found ? object_clone(found) : nullptr;
    if (!copy) {
        object_error(nullptr, "object_attr_enforcelocal: could not enforce %s in %s", name->s_name,
                     object_classname(x)->s_name);
        return KERNEL_ERR_GENERIC;
    }
    if (object_addattr(x, copy) != KERNEL_ERR_NONE) {
        freeobject(copy);
        return KERNEL_ERR_GENERIC;
    }
    return KERNEL_ERR_NONE;
}

t_max_err object_attr_addattr(void *x, t_symbol *name, t_object *attr) {
    if (object_attr_enforcelocal(x, name) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    t_object *own = nullptr;
    t_hashtab *t = ownTable(x, false);
    if (!t || hashtab_lookup(t, name, &own) != KERNEL_ERR_NONE || !own) return KERNEL_ERR_GENERIC;
    return object_addattr(own, attr) == KERNEL_ERR_NONE ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}
