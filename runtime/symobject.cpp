// The "symobject" class (nobox): a symbol and two fields for the user.
#include "tessel/runtime/symobject.h"

#include "kernel/static_symbols.h"
#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {
// Stays null until registration succeeds, and symobject_new returns null for as long as it does.
t_class *symobjectClass = nullptr;
}

void *symobject_new(t_symbol *sym) {
    if (!symobjectClass) return nullptr;
    auto *x = static_cast<t_symobject *>(object_alloc(symobjectClass));
    if (!x) return nullptr;
    // A null argument is stored as ps_emptysymbol, not as null.
    x->sym = sym ? sym : ps_emptysymbol;
    x->flags = nullptr;
    x->thing = nullptr;
    return x;
}

// Here b is the bare symbol sought, not a second symobject, and symbols match by pointer, not by
// text.
int32_t symobject_linklist_match(void *a, void *b) {
    if (!tessel::object::isLiveObject(a)) return 0;
    return static_cast<t_symobject *>(a)->sym == static_cast<t_symbol *>(b) ? 1 : 0;
}

void symobject_initclass(void) {
    if (symobjectClass) return;
    t_class *c = class_new("symobject", reinterpret_cast<method>(symobject_new), nullptr,
                           int32_t(sizeof(t_symobject)), nullptr, ATOMTYPE_DEFSYM, 0);
    // Set only once registration succeeds, so after a failure a later call tries again.
    if (c && class_register(gensym("nobox"), c) == KERNEL_ERR_NONE) symobjectClass = c;
}
