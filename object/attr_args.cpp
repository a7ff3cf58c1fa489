// Attribute arguments: the "@name values" groups among creation arguments,
// applied to an object as attribute messages, and the clearing of the
// set-since-creation marks once a constructor's saved values are in.
#include "tessel/object/attr_args.h"

#include <cstring>

#include "kernel/memory.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::object;

namespace {

bool isGroupStart(const t_atom &a) { return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '@'; }

// Calls fn(name, count, values) for each group, in order.
template <typename F> void eachGroup(int16_t ac, t_atom *av, F fn) {
    if (!av || ac <= 0) return;
    int32_t i = attr_args_offset(ac, av);
    while (i < ac) {
        t_symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
        int32_t first = i + 1, end = first;
        while (end < ac && !isGroupStart(av[end])) ++end;
        fn(name, end - first, av + first);
        i = end;
    }
}

} // namespace

int32_t attr_args_offset(int16_t ac, t_atom *av) {
    if (!av || ac <= 0) return ac < 0 ? 0 : ac;
    for (int32_t i = 0; i < ac; ++i)
        if (isGroupStart(av[i])) return i;
    return ac;
}

void attr_args_process(void *x, int16_t ac, t_atom *av) {
    if (!isLiveObject(x)) return;
    eachGroup(ac, av, [x](t_symbol *name, int32_t n, t_atom *values) {
        t_object *attr = object_attr_get(x, name);
        if (attr && attributeUserCan(attr, false)) {
            object_method_imp(x, name, reinterpret_cast<void *>(intptr_t(n)), n > 0 ? values : nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
            return;
        }
        object_error(static_cast<t_object *>(x), "%s: \"%s\" is not a valid attribute argument",
                     object_classname(x)->s_name, name->s_name);
    });
}

void object_attr_clearsetflags(void *x) {
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(x, &n, &names) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < n; ++i)
        if (t_object *attr = object_attr_get(x, names[i])) attributeClearSet(attr);
    // With no instance attributes the class's own key array comes back;
    // either way the caller frees it.
    sysmem_freeptr(names);
}
