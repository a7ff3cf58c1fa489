// Objects: allocation for a class, creation by class name, method calls by
// selector, and teardown.
#include <atomic>
#include <cstdarg>
#include <cstring>

#include "kernel/collection_classes.h"
#include "kernel/memory.h"
#include "object/class_record.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::object;

namespace {
std::atomic<bool> ready{false};

bool isValidObject(const t_object *x) { return x && x->o_magic == OBJECT_MAGIC && x->o_messlist; }
} // namespace

namespace tessel::object {

bool objectSystemReady() { return ready.load(std::memory_order_acquire); }

void objectSystemInit() {
    if (ready.load(std::memory_order_acquire)) return;
    ready.store(true, std::memory_order_release); // before the collection classes, which register themselves
    hashtab_initclass();
    linklist_initclass();
}

} // namespace tessel::object

void *object_alloc(t_class *c) {
    if (!c) return nullptr;
    uint64_t size = uint64_t(c->instance_size);
    size_t header = c->header_only ? 2 * sizeof(void *) : sizeof(t_object);
    if (size < header) size = header;
    auto *x = reinterpret_cast<t_object *>(sysmem_newptr(size));
    if (!x) return nullptr;
    x->o_messlist = c->messages + 1;
    x->o_magic = OBJECT_MAGIC;
    if (!c->header_only) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    if (!(c->flags & CLASS_FLAG_DO_NOT_ZERO)) std::memset(reinterpret_cast<char *>(x) + header, 0, size - header);
    return x;
}

void *object_new(t_symbol *ns, t_symbol *classname, ...) {
    t_class *c = class_findbyname(ns, classname);
    if (!c || !c->constructor || !c->constructor->m_fun) return nullptr;
    va_list ap;
    va_start(ap, classname);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    using Ctor = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *);
    return reinterpret_cast<Ctor>(c->constructor->m_fun)(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

void freeobject(t_object *x) {
    if (!isValidObject(x)) {
        object_error(nullptr, "freeobject: %lx: bad object", (unsigned long)(uintptr_t)x);
        return;
    }
    t_class *c = classOf(x);
    for (t_class *k = c; k; k = k->superclass)
        if (k->free_method) k->free_method(x);
    x->o_magic = 0;
    sysmem_freeptr(x);
}

t_max_err object_free(void *x) {
    auto *o = static_cast<t_object *>(x);
    if (!o || !o->o_messlist) return KERNEL_ERR_INVALID_PTR;
    freeobject(o);
    return KERNEL_ERR_NONE;
}

t_class *object_class(void *x) {
    auto *o = static_cast<t_object *>(x);
    return (o && o->o_messlist) ? classOf(o) : nullptr;
}

t_symbol *object_classname(void *x) {
    t_class *c = object_class(x);
    return c ? c->name : gensym("");
}

t_messlist *object_mess(t_object *x, t_symbol *s) {
    if (!x || !x->o_messlist) return class_mess(nullptr, s);
    return class_mess(classOf(x), s);
}

void *object_method_imp(void *x, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                        void *p8) {
    auto *s = static_cast<t_symbol *>(sym);
    auto *o = static_cast<t_object *>(x);
    if (!s) {
        post_warning("trying to call NULL method");
        return nullptr;
    }
    if (!o || !o->o_messlist) {
        post_warning("method %s called on invalid object", s->s_name);
        return nullptr;
    }
    t_messlist *e = object_mess(o, s);
    if (!e || !e->m_fun) return nullptr;
    using Fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
    return reinterpret_cast<Fn>(e->m_fun)(o, p1, p2, p3, p4, p5, p6, p7, p8);
}

void *object_method(void *x, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return object_method_imp(x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

void *method_true(void *) { return reinterpret_cast<void *>(1); }
void *method_false(void *) { return nullptr; }
