// The "invocation" class: a target, a selector and an owned copy of the
// atoms, sent to the target as a typed message when invoked.
#include "editing/invocation.h"

#include <cstring>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct Invocation {
    t_object ob;
    t_object *target;
    t_symbol *selector;
    int32_t argc;
    t_atom *argv;
};

t_class *invocationClass = nullptr;

void invocationFree(Invocation *x) {
    if (!x->argv) return;
    // Stored boxes and cords are named by reference dictionaries, so every
    // object atom here is the invocation's own.
    for (int32_t i = 0; i < x->argc; ++i)
        if (x->argv[i].a_type == ATOMTYPE_OBJ && x->argv[i].a_w.w_obj) object_free(x->argv[i].a_w.w_obj);
    sysmem_freeptr(x->argv);
}

void *invocationInvoke(Invocation *x) {
    if (!x->target || !x->selector) return nullptr;
    t_atom rv;
    object_method_typed(x->target, x->selector, x->argc, x->argv, &rv);
    return nullptr;
}

} // namespace

void invocation_initclass(void) {
    if (invocationClass) return;
    t_class *c = class_new("invocation", nullptr, reinterpret_cast<method>(invocationFree),
                           int32_t(sizeof(Invocation)), nullptr, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(invocationInvoke), "invoke", 0);
    class_register(gensym("nobox"), c);
    invocationClass = c;
}

t_object *invocation_new(t_object *target, t_symbol *selector, t_atom_long argc, t_atom *argv) {
    if (!invocationClass) return nullptr;
    auto *x = static_cast<Invocation *>(object_alloc(invocationClass));
    if (!x) return nullptr;
    x->target = target;
    x->selector = selector;
    if (argc > 0 && argv) {
        x->argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(argc)));
        if (x->argv) {
            std::memcpy(x->argv, argv, sizeof(t_atom) * size_t(argc));
            x->argc = int32_t(argc);
        }
    }
    return &x->ob;
}
