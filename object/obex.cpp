// The per-object store. Its table is a kernel hash table; until hash tables
// exist no object has an obex, so lookups find nothing and stores keep
// nothing.
#include "object/obex.h"

t_obex *object_obex_get(void *) { return nullptr; }
t_obex *object_obex_enforce(void *) { return nullptr; }
t_max_err object_obex_lookup(void *, t_symbol *, void *val) {
    if (val) *static_cast<void **>(val) = nullptr;
    return KERNEL_ERR_GENERIC;
}
t_max_err object_obex_store(void *, t_symbol *, void *) { return KERNEL_ERR_GENERIC; }
t_obex_record *object_obex_getreginfo(void *) { return nullptr; }
uint32_t object_obex_getregflags(void *) { return 0; }

namespace tessel::object {
void obexTeardown(t_object *) {}
void obexMarkFlags(t_object *, uint32_t) {}
void cloneInstanceAttributes(t_object *, t_object *) {}
} // namespace tessel::object
