// The patcher's side of its parameter hub: found in the patcher's extension
// table, made from the hub class on request. The hub's name tables come
// with the parameter objects that use them.
#include "tessel/params/hub.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

t_object *param_hub_get(t_object *patcher, t_atom_long create) {
    if (!patcher) return nullptr;
    t_symbol *key = gensym("_parameter_hub");
    t_object *hub = nullptr;
    if (object_obex_lookup(patcher, key, &hub) == KERNEL_ERR_NONE && hub) return hub;
    if (!create) return nullptr;
    hub = static_cast<t_object *>(object_new(gensym("nobox"), gensym("param_hub"), patcher));
    if (!hub) return nullptr;
    if (object_obex_storeflags(patcher, key, hub, 0) != KERNEL_ERR_NONE) {
        object_free(hub); // the patcher could not take it
        return nullptr;
    }
    object_attach_byptr_register(patcher, hub, gensym("nobox"));
    return hub;
}
