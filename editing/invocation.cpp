// The "invocation" class: a target, a selector and an owned copy of the
// atoms, sent to the target as a typed message when invoked, and cloned
// deeply (object atoms through their own "object_clone").
#include "editing/invocation.h"

#include <cstring>
#include <utility>

#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// Stays null until invocation_initclass has registered the class; allocate and invocation_cast
// test it, so before that nothing is made or recognised.
t_class *invocationClass = nullptr;

// The object atoms go first because their pointers live in the block freed after them. Clearing
// argv and argc then makes a second call stop at the first test.
void freeContents(t_invocation *x) {
    if (!x->argv) return;
    for (int32_t i = 0; i < x->argc; ++i)
        if (x->argv[i].a_type == ATOMTYPE_OBJ && x->argv[i].a_w.w_obj) object_free(x->argv[i].a_w.w_obj);
    sysmem_freeptr(x->argv);
    x->argv = nullptr;
    x->argc = 0;
}

void invocationFree(t_invocation *x) { freeContents(x); }

void *invokeMethod(t_invocation *x) {
    invocation_invoke(x);
    return nullptr;
}

void *cloneMethod(t_invocation *x) { return invocation_clone(x); }

// Sets only the message's head; the callers add the atoms afterwards and raise argc only once they
// have a block for them.
t_invocation *allocate(t_object *target, t_symbol *selector) {
    if (!invocationClass) return nullptr;
    auto *x = static_cast<t_invocation *>(object_alloc(invocationClass));
    if (!x) return nullptr;
    x->target = target;
    x->selector = selector;
    return x;
}

} // namespace

void invocation_initclass(void) {
    if (invocationClass) return;
    t_class *c = class_new("invocation", nullptr, reinterpret_cast<method>(invocationFree),
                           int32_t(sizeof(t_invocation)), nullptr, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(invokeMethod), "invoke", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(cloneMethod), "object_clone", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, so the guard at the top stays open if class_new failed and a later call can try
    // again.
    invocationClass = c;
}

t_object *invocation_new(t_object *target, t_symbol *selector, t_atom_long argc, t_atom *argv) {
    t_invocation *x = allocate(target, selector);
    if (!x) return nullptr;
    if (argc > 0 && argv) {
        x->argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(argc)));
        if (x->argv) {
            // A bytewise copy: an object atom here holds the caller's own pointer, unlike in
            // invocation_clone, which has the atoms cloned.
            std::memcpy(x->argv, argv, sizeof(t_atom) * size_t(argc));
            x->argc = int32_t(argc);
        }
    }
    return &x->ob;
}

t_invocation *invocation_cast(void *x) {
    // The liveness test must come before object_class, which would otherwise be asked about a
    // pointer that may no longer be an object.
    if (!x || !invocationClass || !tessel::object::isLiveObject(x)) return nullptr;
    return object_class(x) == invocationClass ? static_cast<t_invocation *>(x) : nullptr;
}

void invocation_invoke(t_invocation *x) {
    if (!x || !x->target || !x->selector) return;
    t_atom rv;
    atom_setlong(&rv, 0);
    // The answer of a replayed edit is of no use: a failing invocation must
    // not stop the rest of its list.
    object_method_typed(x->target, x->selector, x->argc, x->argv, &rv);
}

t_invocation *invocation_clone(t_invocation *x) {
    if (!x) return nullptr;
    // Target and selector are shared with the original. If the atoms cannot be cloned, the copy is
    // still returned, only without them.
    t_invocation *copy = allocate(x->target, x->selector);
    if (!copy) return nullptr;
    if (x->argc > 0 && x->argv) {
        t_atom_long n = 0;
        t_atom *atoms = nullptr;
        if (cloneatoms(x->argc, x->argv, &n, &atoms) == KERNEL_ERR_NONE && atoms) {
            copy->argc = int32_t(n);
            copy->argv = atoms;
        }
    }
    return copy;
}

// Only the fields change hands, so each atom block keeps exactly one owner and nothing is
// allocated. The object headers stay where they are: pointers held to either invocation remain
// valid but now find the other message.
void invocation_swapcontents(t_invocation *a, t_invocation *b) {
    if (!a || !b) return;
    std::swap(a->target, b->target);
    std::swap(a->selector, b->selector);
    std::swap(a->argc, b->argc);
    std::swap(a->argv, b->argv);
}
