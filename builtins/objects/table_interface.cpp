// The table interface: named tables of 32-bit integers held by objects of
// the class "tabledata" that a plug-in provides. The runtime only finds
// them by name and asks them two direct calls.
#include "tessel/builtins/table.h"

#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace {

t_object *tableNamed(t_symbol *name) {
    if (!name) return nullptr;
    void *bound = name->s_thing;
    if (!bound || !tessel::object::isLiveObject(bound)) return nullptr;
    auto *x = static_cast<t_object *>(bound);
    return object_classname(x) == gensym("tabledata") ? x : nullptr;
}

} // namespace

t_max_err table_get(t_symbol *name, int32_t ***handle, int32_t *size) {
    t_object *table = tableNamed(name);
    if (!table) return KERNEL_ERR_GENERIC;
    object_method(table, gensym("gettabhandle"), handle);
    object_method(table, gensym("getsize"), size);
    return KERNEL_ERR_NONE;
}

t_max_err table_dirty(t_symbol *name) {
    t_object *table = tableNamed(name);
    if (!table) return KERNEL_ERR_GENERIC;
    object_notify(table, gensym("modified"), nullptr);
    return KERNEL_ERR_NONE;
}

t_max_err tabfromhandle(void *, ...) { return KERNEL_ERR_NONE; }
