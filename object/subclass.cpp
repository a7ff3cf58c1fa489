// Single inheritance between classes: a subclass takes its superclass's
// flags, constructor, free function, messages (marked "derived") and
// attributes; calls to the current class's or the superclass's
// implementation follow the per-thread class stack of the object; a
// subclass constructor lets its superclass's constructor allocate the
// subclass instance.
//
// object_super_method moves the thread-specific attribute "class_stack" one
// class up for the call; a free function a subclass took from its superclass
// runs once.
#include <cstdarg>
#include <cstring>

#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/method_object.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/method_object.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"

using tessel::kernel::objectError;

using namespace tessel::object;

namespace {

using Words8 = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
using Ctor8 = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *);

t_symbol *sClassStack() {
    static t_symbol *const s = gensym("class_stack");
    return s;
}

// The method object of a selector in a class, registered or not.
t_object *methodObjectOf(t_class *c, t_symbol *s) {
    if (t_method_object *mo = class_getmethod_object(c, s)) return reinterpret_cast<t_object *>(mo);
    auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
    t_object *mo = nullptr;
    if (!methods || hashtab_lookup(methods, s, &mo) != KERNEL_ERR_NONE || !isLiveObject(mo)) return nullptr;
    return mo;
}

method methodOf(t_class *c, t_symbol *s) {
    t_object *mo = c && s ? methodObjectOf(c, s) : nullptr;
    return mo ? reinterpret_cast<MethodObject *>(mo)->entry.m_fun : nullptr;
}

// A table holding a clone of every attribute of the source.
t_hashtab *cloneAttributeTable(t_hashtab *src) {
    t_hashtab *copy = hashtab_new(3);
    if (!copy) return nullptr;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(src, &n, &keys);
    for (int32_t i = 0; i < n; ++i) {
        t_object *a = nullptr;
        if (hashtab_lookup(src, keys[i], &a) != KERNEL_ERR_NONE || !isLiveObject(a)) continue;
        if (t_object *c = object_clone(a); c && hashtab_store(copy, keys[i], c) != KERNEL_ERR_NONE) freeobject(c);
    }
    sysmem_freeptr(keys);
    return copy;
}

t_class *classStackOf(t_object *x) {
    if (!object_attr_get(x, sClassStack())) return nullptr;
    return reinterpret_cast<t_class *>(intptr_t(object_attr_getlong(x, sClassStack())));
}

void setClassStack(t_object *x, t_class *c) {
    if (!object_attr_get(x, sClassStack())) {
        // Added on the object's first superclass call. Two threads making
        // that first call at once each add one; the later replaces the
        // earlier, and both values are per thread anyway.
        auto *attr = static_cast<t_object *>(object_new(gensym("nobox"), gensym("attribute_threadspecific"),
                                                        "class_stack", gensym("long"), 0, nullptr, nullptr));
        if (!attr) return;
        if (object_addattr(x, attr) != KERNEL_ERR_NONE) {
            freeobject(attr);
            return;
        }
    }
    object_attr_setlong(x, sClassStack(), t_atom_long(reinterpret_cast<intptr_t>(c)));
}

} // namespace

t_max_err class_subclass(t_class *super, t_class *sub) {
    if (!super || !sub) return KERNEL_ERR_INVALID_PTR;
    sub->superclass = super;
    sub->header_only = super->header_only;
    sub->no_inlet = super->no_inlet;
    sub->flags = super->flags;
    sub->obex_offset = super->obex_offset;
    if (sub->constructor && !sub->constructor->m_fun && super->constructor)
        sub->constructor->m_fun = super->constructor->m_fun;
    if (!sub->free_method) sub->free_method = super->free_method;

    t_atom derivedFrom;
    atom_setsym(&derivedFrom, super->name);
    for (int32_t i = 2; super->messages && i < super->message_count; ++i) {
        // Copied: adding to the subclass never moves the superclass's list,
        // but the entry must not be read through a pointer into it either.
        t_messlist e = super->messages[i];
        if (!e.m_sym) break;
        const int8_t *t = e.m_type;
        class_addmethod(sub, e.m_fun, e.m_sym->s_name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], 0);
        t_object *mine = methodObjectOf(sub, e.m_sym);
        if (!mine) continue;
        if (t_object *theirs = methodObjectOf(super, e.m_sym)) {
            if (t_hashtab *attrs = methodObjectAttributes(theirs)) {
                if (t_hashtab *copy = cloneAttributeTable(attrs))
                    object_obex_store(mine, gensym("attributes"), copy);
            }
        }
        if (t_object *derived = attribute_new_atoms("derived", gensym("symbol"), 0, 1, &derivedFrom);
            derived && object_addattr(mine, derived) != KERNEL_ERR_NONE)
            freeobject(derived);
    }

    if (super->attributes) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(super->attributes, &n, &keys);
        for (int32_t i = 0; i < n; ++i) {
            t_object *a = class_attr_get(super, keys[i]);
            if (t_object *copy = a ? object_clone(a) : nullptr; copy && class_addattr(sub, copy) != KERNEL_ERR_NONE)
                freeobject(copy);
        }
        sysmem_freeptr(keys);
    }
    return KERNEL_ERR_NONE;
}

void *object_this_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                             void *p7, void *p8) {
    t_class *c = isLiveObject(x) ? classStackOf(x) : nullptr;
    if (!c && isLiveObject(x)) c = classOf(x);
    if (method f = methodOf(c, s)) return reinterpret_cast<Words8>(f)(x, p1, p2, p3, p4, p5, p6, p7, p8);
    objectError(nullptr, "object_this_method: no method for %s", s ? s->s_name : "");
    return nullptr;
}

void *object_super_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                              void *p7, void *p8) {
    t_class *current = isLiveObject(x) ? classStackOf(x) : nullptr;
    t_class *super = nullptr;
    if (current) super = current->superclass;
    else if (isLiveObject(x)) super = classOf(x)->superclass;
    method f = methodOf(super, s);
    if (!f) {
        objectError(nullptr, "object_super_method: no super class or method for %s", s ? s->s_name : "");
        return nullptr;
    }
    setClassStack(x, super);
    void *r = reinterpret_cast<Words8>(f)(x, p1, p2, p3, p4, p5, p6, p7, p8);
    setClassStack(x, current);
    return r;
}

void *class_super_construct_imp(t_class *c, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                                void *p8) {
    if (!c || !c->superclass) return nullptr;
    t_class *super = c->superclass;
    t_class *previous = classUnderConstruction();
    if (!previous || previous->superclass != c) setClassUnderConstruction(c);
    auto *ns = static_cast<t_symbol *>(class_extra_lookup(super, gensym("namespace")));
    t_class *found = class_getifloaded(ns ? ns : gensym("nobox"), super->name);
    void *r = nullptr;
    if (found && found->constructor && found->constructor->m_fun)
        r = reinterpret_cast<Ctor8>(found->constructor->m_fun)(p1, p2, p3, p4, p5, p6, p7, p8);
    setClassUnderConstruction(previous);
    return r;
}

// For callers that bypass the header's macros: they must pass all eight.
void *(object_this_method)(t_object *x, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return object_this_method_imp(x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

void *(object_super_method)(t_object *x, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return object_super_method_imp(x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

void *(class_super_construct)(t_class *c, ...) {
    va_list ap;
    va_start(ap, c);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return class_super_construct_imp(c, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}
