// The debug values object `tesseldebug`: one process-wide object whose
// attributes are the named diagnostic values that the patcher, box, view
// and dictionary code publish while "enabledebug" is on, so the attribute
// inspector and scripting can watch them. While it is off, publishing
// costs a test and nothing else.
#include <cstdarg>

#include "object/format.h"
#include "tessel/app/trace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

struct DebugValues {
    t_object ob;
    char enabledebug;
};

t_class *debugClass = nullptr;
DebugValues *instance = nullptr; // lives for the run once made

void *debugNew() {
    if (!debugClass) tesseldebug_initclass();
    if (instance) return instance;
    auto *x = static_cast<DebugValues *>(object_alloc(debugClass));
    if (!x) return nullptr;
    x->enabledebug = 0;
    object_register(gensym("nobox"), symbol_unique(), x);
    gensym("tesseldebug")->s_thing = &x->ob;
    instance = x;
    return x;
}

void debugFree(DebugValues *x) {
    if (instance == x) instance = nullptr;
    if (gensym("tesseldebug")->s_thing == &x->ob) gensym("tesseldebug")->s_thing = nullptr;
}

} // namespace

void tesseldebug_initclass(void) {
    if (debugClass) return;
    t_class *c = class_new("tesseldebug", reinterpret_cast<method>(debugNew), reinterpret_cast<method>(debugFree),
                           int32_t(sizeof(DebugValues)), nullptr, 0);
    class_addattr(c, attr_offset_new("enabledebug", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(DebugValues, enabledebug))));
    class_register(gensym("nobox"), c);
    debugClass = c;
}

t_max_err tesseldebug_set(const char *name, const char *fmt, ...) {
    if (!debugClass || !name || !fmt) return KERNEL_ERR_NONE;
    DebugValues *x = instance ? instance
                              : static_cast<DebugValues *>(object_new(gensym("nobox"), gensym("tesseldebug")));
    if (!x || !x->enabledebug) return KERNEL_ERR_NONE;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    va_list ap;
    va_start(ap, fmt);
    t_max_err err = tessel::object::atomSetFormatV(&ac, &av, fmt, ap);
    va_end(ap);
    if (err != KERNEL_ERR_NONE) return err;
    t_symbol *key = gensym(name);
    if (!object_attr_get(x, key)) err = object_addattr_atoms(x, name, gensym("atom"), 0, 0, nullptr);
    if (err == KERNEL_ERR_NONE) err = object_attr_setvalueof(x, key, ac, av);
    if (av) sysmem_freeptr(av);
    return err;
}
