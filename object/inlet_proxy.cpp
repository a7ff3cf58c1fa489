// Inlet proxies: objects of the class "proxy" behind an owner's inlets.
// Each delivery records the proxy's inlet number in the owner's field and
// in this thread's slots, delivers to the owner, and restores both, so
// nested deliveries on one thread each see their own inlet.
//
// Nothing of the proxy is read after the owner's method returns: the owner
// may free it.
#include "tessel/object/inlet_proxy.h"

#include <atomic>

#include "kernel/inlet.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::kernel::objectError;

using namespace tessel::object;

struct _proxy {
    t_object ob;
    int32_t *stuffloc;
    t_object *owner;
    int32_t index;
    method int_method;
    method bang_method;
    method float_method;
    method list_method;
    t_symbol *anything_map;
    t_inlet *inlet;
};

namespace {

std::atomic<t_class *> proxyClass{nullptr};

thread_local t_proxy *currentProxy = nullptr;
thread_local int32_t currentInlet = 0;

using BangFn = void *(*)(t_object *);
using IntFn = void *(*)(t_object *, t_atom_long);
using FloatFn = void *(*)(t_object *, double);
using ListFn = void *(*)(t_object *, t_symbol *, t_atom_long, t_atom *);

// One delivery: the inlet number is in place while it lasts.
// The owner may free the proxy, or itself, while it handles the message:
// the field is restored only while its owner lives, and nothing of the
// proxy is read afterwards.
class Delivery {
public:
    explicit Delivery(t_proxy *x)
        : owner_(x->owner), stuffloc_(x->stuffloc), savedProxy_(currentProxy), savedInlet_(currentInlet) {
        if (stuffloc_) {
            savedStuff_ = *stuffloc_;
            *stuffloc_ = x->index;
        }
        currentProxy = x;
        currentInlet = x->index;
    }
    ~Delivery() {
        currentProxy = savedProxy_;
        currentInlet = savedInlet_;
        if (stuffloc_ && isLiveObject(owner_)) *stuffloc_ = savedStuff_;
    }
    Delivery(const Delivery &) = delete;
    Delivery &operator=(const Delivery &) = delete;

private:
    t_object *owner_;
    int32_t *stuffloc_;
    t_proxy *savedProxy_;
    int32_t savedInlet_;
    int32_t savedStuff_ = 0;
};

void notUnderstood(t_proxy *x, t_symbol *s) {
    t_symbol *cn = object_classname(x->owner);
    objectError(x->owner, "%s doesn't understand \"%s\"", cn ? cn->s_name : "", s->s_name);
}

void *typedToOwner(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!isLiveObject(x->owner)) return nullptr;
    int16_t n = int16_t(argc < 0 ? 0 : (argc > INT16_MAX ? INT16_MAX : argc));
    t_messlist *m = typedmess_resolve(x->owner, s, 0);
    return m ? typedmess_call(x->owner, m, s, n, argv) : nullptr;
}

void *proxyBang(t_proxy *x) {
    Delivery d(x);
    if (!x->bang_method) {
        notUnderstood(x, ps_bang);
        return nullptr;
    }
    return reinterpret_cast<BangFn>(x->bang_method)(x->owner);
}

void *proxyInt(t_proxy *x, t_atom_long n) {
    Delivery d(x);
    if (!x->int_method) {
        notUnderstood(x, ps_int);
        return nullptr;
    }
    return reinterpret_cast<IntFn>(x->int_method)(x->owner, n);
}

void *proxyFloat(t_proxy *x, double f) {
    Delivery d(x);
    if (!x->float_method) {
        notUnderstood(x, ps_float);
        return nullptr;
    }
    return reinterpret_cast<FloatFn>(x->float_method)(x->owner, f);
}

void *proxyList(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    Delivery d(x);
    if (x->list_method) return reinterpret_cast<ListFn>(x->list_method)(x->owner, s, argc, argv);
    return typedToOwner(x, s, argc, argv);
}

void *proxyAnything(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    Delivery d(x);
    if (x->anything_map)
        return object_method_imp(x->owner, x->anything_map, s, reinterpret_cast<void *>(intptr_t(argc)), argv,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    return typedToOwner(x, s, argc, argv);
}

void *proxyAnythingmap(t_proxy *x, t_symbol *s) {
    x->anything_map = s;
    return nullptr;
}

void proxyFree(t_proxy *) {}

method ownerMethod(t_object *owner, t_symbol *s) { return isLiveObject(owner) ? zgetfn(owner, s) : nullptr; }

// The receiver an inlet delivers to. A typed inlet calls its stored
// function on the receiver, so the function is taken from the new receiver
// (its method named like the inlet's type): a function of the old receiver
// called on the new one would read the wrong object.
void retarget(t_inlet *in, t_object *receiver) {
    if (!in || !tessel::kernel::isInlet(in)) return;
    inlet_to(in, receiver);
    if (in->type) {
        method f = receiver ? zgetfn(receiver, in->type) : nullptr;
        std::atomic_ref<method>(in->fn).store(f ? f : reinterpret_cast<method>(nullfn), std::memory_order_release);
    }
}

t_proxy *proxyAlloc(void *owner, int32_t index, int32_t *stuffloc) {
    t_class *c = proxyClass.load(std::memory_order_acquire);
    if (!c || !isLiveObject(owner)) return nullptr;
    auto *x = static_cast<t_proxy *>(object_alloc(c));
    if (!x) return nullptr;
    auto *o = static_cast<t_object *>(owner);
    x->owner = o;
    x->index = index;
    x->stuffloc = stuffloc;
    x->int_method = ownerMethod(o, ps_int);
    x->bang_method = ownerMethod(o, ps_bang);
    x->float_method = ownerMethod(o, ps_float);
    x->list_method = ownerMethod(o, ps_list);
    x->anything_map = nullptr;
    x->inlet = nullptr;
    if (stuffloc) *stuffloc = 0;
    return x;
}

// Links the proxy's inlet, or frees the proxy when no inlet could be made.
t_proxy *withInlet(t_proxy *x, t_inlet *in) {
    if (!x) return nullptr;
    if (!in) {
        freeobject(&x->ob);
        return nullptr;
    }
    x->inlet = in;
    return x;
}

} // namespace

void proxy_initclass(void) {
    if (proxyClass.load(std::memory_order_acquire)) return;
    t_class *c = class_new("proxy", reinterpret_cast<method>(proxy_new), reinterpret_cast<method>(proxyFree),
                           int32_t(sizeof(t_proxy)), nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(proxyBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(proxyInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(proxyFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, reinterpret_cast<method>(proxyList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(proxyAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(proxyAnythingmap), "anythingmap", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    proxyClass.store(c, std::memory_order_release);
}

t_proxy *proxy_new(void *owner, int32_t index, int32_t *stuffloc) {
    t_proxy *x = proxyAlloc(owner, index, stuffloc);
    return x ? withInlet(x, inlet_new_sym(owner, x, nullptr, nullptr)) : nullptr;
}

t_proxy *proxy_append(void *owner, int32_t index, int32_t *stuffloc) {
    t_proxy *x = proxyAlloc(owner, index, stuffloc);
    return x ? withInlet(x, inlet_append(owner, x, nullptr, nullptr)) : nullptr;
}

t_proxy *proxy_insert(void *owner, int32_t index, int32_t *stuffloc, t_proxy *previous) {
    t_proxy *x = proxyAlloc(owner, index, stuffloc);
    if (!x) return nullptr;
    t_inlet *after = previous && isLiveObject(previous) ? previous->inlet : nullptr;
    return withInlet(x, inlet_insert_after(owner, x, nullptr, nullptr, after));
}

t_proxy *proxy_new_forinlet(void *owner, int32_t index, int32_t *stuffloc, t_inlet *inlet) {
    t_proxy *x = proxyAlloc(owner, index, stuffloc);
    if (!x) return nullptr;
    if (inlet && tessel::kernel::isInlet(inlet)) {
        retarget(inlet, &x->ob);
        x->inlet = inlet;
    }
    return x;
}

void proxy_setinletptr(t_proxy *x, t_inlet *inlet) {
    if (!x || !isLiveObject(x)) return;
    if (x->inlet) retarget(x->inlet, x->owner);
    x->inlet = inlet && tessel::kernel::isInlet(inlet) ? inlet : nullptr;
    if (x->inlet) retarget(x->inlet, &x->ob);
}

t_inlet *proxy_getinletptr(t_proxy *x) { return x && isLiveObject(x) ? x->inlet : nullptr; }

void proxy_delete(t_proxy *x) {
    if (!x || !isLiveObject(x)) return;
    if (x->inlet && tessel::kernel::isInlet(x->inlet)) inlet_delete(x->inlet);
    x->inlet = nullptr;
    freeobject(&x->ob);
}

int32_t proxy_getinlet(t_object *owner) {
    t_proxy *x = currentProxy;
    if (!x || !isLiveObject(x) || x->owner != owner) return 0;
    // The proxy must still be behind one of the owner's inlets.
    t_inlet *in = x->inlet;
    if (!in || !tessel::kernel::isInlet(in) || in->receiver != &x->ob || in->owner != owner) return 0;
    return currentInlet;
}
