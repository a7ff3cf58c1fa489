// Finding an object default: the key "<class>_<attribute>" in the object's
// own defaults object, else its patcher's, else the global one bound to
// "defs". An object's own defaults object hides its patcher's.
#include "editing/object_defaults.h"

#include <string>

#include "object/patcher_place.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace {

t_object *defaultsOf(t_object *x) {
    t_object *d = nullptr;
    if (x && object_obex_lookup(x, gensym("defaults"), &d) == KERNEL_ERR_NONE && d) return d;
    return nullptr;
}

} // namespace

t_max_err defaults_getattrdefault(t_object *x, t_symbol *attr, t_atom_long *argc, t_atom **argv, char *owned) {
    if (owned) *owned = 0;
    if (!x || !attr || !argc || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *cls = object_classname(x);
    if (!cls) return KERNEL_ERR_GENERIC;
    t_symbol *key = gensym((std::string(cls->s_name) + "_" + attr->s_name).c_str());
    t_object *local = defaultsOf(x);
    if (!local) local = defaultsOf(tessel::object::obexPatcher(x));
    auto *global = static_cast<t_object *>(gensym("defs")->s_thing);
    // A local defaults object without the default leaves it to the global one.
    for (t_object *d : {local, global}) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (!d || tessel::editing::defaultOf(d, key, &ac, &av) != KERNEL_ERR_NONE) continue;
        *argc = ac;
        *argv = av;
        if (owned) *owned = 1;
        return KERNEL_ERR_NONE;
    }
    return KERNEL_ERR_GENERIC;
}
