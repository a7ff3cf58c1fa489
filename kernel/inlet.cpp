// Inlets: objects that accept messages on behalf of their owner and map
// them to a method of their receiver, with the type checks of the inlet
// class; the owner's inlet list (which may start with the obex container
// that holds the owner's obex); the record of the outlets connected to each
// inlet; and stdlist, the default delivery of a list to an object.
#include "kernel/inlet.h"

#include <cmath>
#include <cstring>
#include <string>

#include "kernel/outlet.h"
#include "kernel/patcher_services.h"
#include "kernel/posting.h"
#include "kernel/send_guard.h"
#include "kernel/static_symbols.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using tessel::object::classOf;
using tessel::object::isLiveObject;

static_assert(offsetof(_inlet, receiver) == offsetof(InletHead, receiver));
static_assert(offsetof(_inlet, owner) == offsetof(InletHead, owner));
static_assert(offsetof(_inlet, next) == offsetof(InletHead, next));
static_assert(offsetof(_inlet, connected) == offsetof(InletHead, connected));
static_assert(offsetof(_inlet, flags) == offsetof(InletHead, flags));
static_assert(offsetof(_inlet, obex) == offsetof(InletHead, obex));
static_assert(sizeof(_inlet) == sizeof(InletHead));

namespace tessel::kernel {

namespace {

std::atomic<t_class *> inletClassMade{nullptr};

using BangFn = void *(*)(t_object *);
using IntFn = void *(*)(t_object *, t_atom_long);
using FloatFn = void *(*)(t_object *, double);
using FixfixFn = void *(*)(t_object *, t_atom_long, t_atom_long);
using ListFn = void *(*)(t_object *, t_symbol *, t_atom_long, t_atom *);

const char *typeText(t_inlet *x) { return x->type ? x->type->s_name : ""; }

// Through a 32-bit integer, as the hardware conversion does: out of range
// and NaN give the lowest 32-bit value.
t_atom_long truncate32(double f) {
    return (std::isnan(f) || f >= 2147483648.0 || f <= -2147483649.0) ? INT32_MIN : int32_t(f);
}

// --- the inlet class's methods ---
//
// An untyped inlet whose receiver is cleared (a closed gate's right inlet,
// a closed switch input) drops what arrives: there is no object to look a
// method up in, and asking getfn would report a corrupt object.

void *inletBang(t_inlet *x) {
    if (x->type == ps_bang) return reinterpret_cast<BangFn>(x->fn)(x->receiver);
    if (x->type) {
        objectError(x->owner, "inlet: bang: wrong message %s", typeText(x));
        return nullptr;
    }
    if (!x->receiver) return nullptr;
    return reinterpret_cast<BangFn>(getfn(x->receiver, ps_bang))(x->receiver);
}

void *inletInt(t_inlet *x, t_atom_long n) {
    if (x->type == ps_int) return reinterpret_cast<IntFn>(x->fn)(x->receiver, n);
    if (x->type == ps_float) return reinterpret_cast<FloatFn>(x->fn)(x->receiver, double(n));
    if (x->type) {
        objectError(x->owner, "inlet: int: wrong message or type %s", typeText(x));
        return nullptr;
    }
    if (!x->receiver) return nullptr;
    return reinterpret_cast<IntFn>(getfn(x->receiver, ps_int))(x->receiver, n);
}

void *inletFloat(t_inlet *x, double f) {
    if (x->type == ps_float) return reinterpret_cast<FloatFn>(x->fn)(x->receiver, f);
    if (x->type == ps_int) return reinterpret_cast<IntFn>(x->fn)(x->receiver, truncate32(f));
    if (x->type) {
        objectError(x->owner, "inlet: float: wrong message or type %s", typeText(x));
        return nullptr;
    }
    if (!x->receiver) return nullptr;
    return reinterpret_cast<FloatFn>(getfn(x->receiver, ps_float))(x->receiver, f);
}

void *inletFixfix(t_inlet *x, t_atom_long a, t_atom_long b) {
    static t_symbol *const sFixfix = gensym("fixfix");
    if (x->type == sFixfix) return reinterpret_cast<FixfixFn>(x->fn)(x->receiver, a, b);
    if (x->type) {
        objectError(x->owner, "inlet: fixfix: wrong message or type %s", typeText(x));
        return nullptr;
    }
    if (!x->receiver) return nullptr;
    return reinterpret_cast<FixfixFn>(getfn(x->receiver, sFixfix))(x->receiver, a, b);
}

void *inletList(t_inlet *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (x->type == ps_list) return reinterpret_cast<ListFn>(x->fn)(x->receiver, ps_list, argc, argv);
    if (x->type) {
        objectError(x->owner, "inlet: list: wrong message or type");
        return nullptr;
    }
    if (!x->receiver) return nullptr;
    return typedmess(x->receiver, ps_list, int16_t(argc), argv);
}

void *inletAnything(t_inlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (x->type && x->type == s) return reinterpret_cast<ListFn>(x->fn)(x->receiver, s, argc, argv);
    if (x->type) {
        objectError(x->owner, "inlet: wrong message or type");
        return nullptr;
    }
    if (!x->receiver) return nullptr;
    return typedmess(x->receiver, s, int16_t(argc), argv);
}

// 0 when an outlet of the given type may connect to the inlet, else 1.
void *inletCheckin(t_inlet *x, t_symbol *type) {
    t_symbol *mine = x->type;
    bool ok = !mine || mine == type || (mine == ps_int && type == ps_float) || (mine == ps_float && type == ps_int) ||
              (type == ps_list && (mine == ps_int || mine == ps_float));
    return reinterpret_cast<void *>(intptr_t(ok ? 0 : 1));
}

void inletFree(t_inlet *x);

t_class *makeInletClass() {
    t_class *k = class_new("inlet", nullptr, reinterpret_cast<method>(inletFree), int32_t(sizeof(t_inlet)), nullptr, 0);
    if (!k) return nullptr;
    k->header_only = 1;
    k->no_inlet = 1;
    class_addmethod(k, reinterpret_cast<method>(inletBang), "bang", 0);
    class_addmethod(k, reinterpret_cast<method>(inletInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(k, reinterpret_cast<method>(inletFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(k, reinterpret_cast<method>(inletFixfix), "fixfix", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(k, reinterpret_cast<method>(inletList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(inletAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(k, reinterpret_cast<method>(inletCheckin), "checkin", ATOMTYPE_CANT, 0);
    // An older class: its header entry carries no 'obex' marker.
    std::memset(k->messages[0].m_type, 0, sizeof k->messages[0].m_type);
    class_register(gensym("nobox"), k);
    return k;
}

bool canHoldInlets(t_object *owner) { return isLiveObject(owner) && !classOf(owner)->header_only; }

InletHead *firstInlet(t_object *owner) { return static_cast<InletHead *>(owner->o_inlet); }

// Freeing an inlet: its obex goes (when it still holds its owner's), the
// outlets still connected to it are disconnected, and it leaves its owner's
// list.
void inletFree(t_inlet *x) {
    t_object *owner = x->owner;
    bool ownerLive = owner && isLiveObject(owner) && !classOf(owner)->header_only;
    if (x->obex) {
        if (ownerLive && owner->o_inlet == x) tessel::object::obexTeardown(owner);
        x->obex = nullptr;
    }
    // An outlet left connected to a freed inlet would deliver into freed
    // memory on its next send.
    for (;;) {
        t_outlet *o = nullptr;
        InletLink *first = nullptr;
        {
            WalkSection walk;
            first = loadAcquire(x->connected);
            if (!first) break;
            o = first->outlet;
            if (isOutlet(o)) outlet_rm(o, x);
            EditLock lock;
            for (InletLink *l = x->connected; l; l = l->next)
                if (l == first) {
                    inletLinkRemove(x->connected, first);
                    break;
                }
        }
    }
    if (ownerLive) {
        EditLock lock;
        auto **link = reinterpret_cast<t_inlet **>(&owner->o_inlet);
        while (*link && *link != x) link = &(*link)->next;
        if (*link) *link = x->next;
        else postBug("inlet: %s: didn't find it", object_classname(owner)->s_name);
    }
    reclaimRetiredIfMany();
}

t_inlet *inletMake(t_object *owner, t_object *receiver, t_symbol *type, t_symbol *selector) {
    auto *x = static_cast<t_inlet *>(object_alloc(inletClass()));
    if (!x) return nullptr;
    x->receiver = receiver;
    x->owner = owner;
    x->type = type;
    x->fn = selector && receiver ? getfn(receiver, selector) : reinterpret_cast<method>(nullfn);
    return x;
}

enum class InletPlace { Head, Tail, After };

t_inlet *inletLinked(void *owner, void *receiver, t_symbol *type, t_symbol *selector, InletPlace where, t_inlet *after) {
    auto *w = static_cast<t_object *>(owner);
    if (w && !canHoldInlets(w)) {
        postBug("inlet_new: %s: object has no inlet list", object_classname(w)->s_name);
        return nullptr;
    }
    t_inlet *x = inletMake(w, static_cast<t_object *>(receiver), type, selector);
    if (!x || !w) return x;
    InletHead *container = nullptr;
    bool strayFollowers = false;
    {
        EditLock lock;
        InletHead *head = firstInlet(w);
        if (head && isObexContainer(head)) {
            // The new inlet takes over the obex that the container held for
            // an owner without inlets, and the list restarts with it.
            x->obex = head->obex;
            head->obex = nullptr;
            strayFollowers = where == InletPlace::Tail && head->next;
            x->next = static_cast<t_inlet *>(head->next);
            w->o_inlet = x;
            container = head;
        } else {
            auto **link = reinterpret_cast<t_inlet **>(&w->o_inlet);
            if (where == InletPlace::Tail) {
                while (*link) link = &(*link)->next;
            } else if (where == InletPlace::After) {
                while (*link && *link != after) link = &(*link)->next;
                link = *link ? &after->next : reinterpret_cast<t_inlet **>(&w->o_inlet);
            }
            x->next = *link;
            *link = x;
        }
    }
    if (strayFollowers)
        objectError(nullptr, "%s: inlet obex_container should be only inlet, but is not",
                    object_classname(w)->s_name);
    // The container is no longer in the list: its free function finds
    // nothing to unlink.
    if (container) freeobject(reinterpret_cast<t_object *>(container));
    return x;
}

// A value atom through an inlet's handling of "int" or "float".
void toInlet(void *in, const t_atom &a) {
    if (a.a_type != ATOMTYPE_LONG && a.a_type != ATOMTYPE_FLOAT) return;
    bool isLong = a.a_type == ATOMTYPE_LONG;
    if (isInlet(in)) {
        auto *x = static_cast<t_inlet *>(in);
        if (isLong) inletInt(x, a.a_w.w_long);
        else inletFloat(x, a.a_w.w_float);
        return;
    }
    auto *o = static_cast<t_object *>(in);
    if (!isLiveObject(o)) return;
    method f = zgetfn(o, isLong ? ps_int : ps_float);
    if (!f) return;
    if (isLong) reinterpret_cast<IntFn>(f)(o, a.a_w.w_long);
    else reinterpret_cast<FloatFn>(f)(o, a.a_w.w_float);
}

} // namespace

t_class *inletClass() {
    static t_class *c = [] {
        t_class *k = makeInletClass();
        inletClassMade.store(k, std::memory_order_release);
        return k;
    }();
    return c;
}

bool isInlet(const void *p) {
    t_class *k = inletClassMade.load(std::memory_order_acquire);
    return k && p && isLiveObject(p) && classOf(static_cast<const t_object *>(p)) == k;
}

bool isInletOfLive(const t_object *p) {
    t_class *k = inletClassMade.load(std::memory_order_acquire);
    return k && classOf(p) == k;
}

bool isObexContainer(const void *p) {
    static t_symbol *const sContainer = gensym("obex_container");
    // Asked at every inlet lookup: the class is read once the object is known live.
    return p && isLiveObject(p) && tessel::object::classNameOfLive(p) == sContainer;
}

void inletNotify(t_inlet *in, t_outlet *outlet, Connection *c) {
    if (c) {
        // The outlet is not asked about again: both roads that connect found
        // it to be an outlet before taking the lock, and have edited its list.
        for (InletLink *l = in->connected; l; l = l->next)
            if (l->outlet == outlet) {
                postBug("inlet_notify: already in table");
                break;
            }
        inletLinkInsert(in->connected, outlet, c);
        return;
    }
    for (InletLink *l = in->connected; l; l = l->next)
        if (l->outlet == outlet) {
            inletLinkRemove(in->connected, l);
            return;
        }
    postBug("disconnect: not in inlet");
    std::string listing = "inlet:";
    for (InletLink *l = in->connected; l; l = l->next) {
        listing += ' ';
        listing += isOutlet(l->outlet) ? object_classname(l->outlet->owner)->s_name : "?";
    }
    postBug("%s", listing.c_str());
}

} // namespace tessel::kernel

using namespace tessel::kernel;

t_inlet *inlet_new_sym(void *owner, void *receiver, t_symbol *type, t_symbol *selector) {
    return inletLinked(owner, receiver, type, selector, InletPlace::Head, nullptr);
}

t_inlet *inlet_append(void *owner, void *receiver, t_symbol *type, t_symbol *selector) {
    return inletLinked(owner, receiver, type, selector, InletPlace::Tail, nullptr);
}

t_inlet *inlet_insert_after(void *owner, void *receiver, t_symbol *type, t_symbol *selector, t_inlet *after) {
    return inletLinked(owner, receiver, type, selector, after ? InletPlace::After : InletPlace::Head, after);
}

void *inlet_nth(void *owner, t_atom_long n) {
    auto *w = static_cast<t_object *>(owner);
    if (!w || n < 0) return nullptr;
    if (n == 0) return w;
    if (!isLiveObject(w)) return nullptr;
    return tessel::kernel::inletNthOfLive(w, n);
}

void *tessel::kernel::inletNthOfLive(t_object *w, t_atom_long n) {
    if (n < 0) return nullptr;
    if (n == 0) return w;
    if (classOf(w)->header_only) return nullptr;
    InletHead *first = firstInlet(w);
    if (first && isObexContainer(first)) return nullptr;
    auto *x = reinterpret_cast<t_inlet *>(first);
    for (--n; x && n > 0; --n) x = x->next;
    return x;
}

t_atom_long inlet_count(void *owner) {
    auto *w = static_cast<t_object *>(owner);
    if (!w || !isLiveObject(w)) return 0;
    t_class *c = classOf(w);
    t_atom_long n = c->no_inlet ? 0 : 1;
    if (c->header_only) return n;
    InletHead *first = firstInlet(w);
    // A class without an object-extension slot keeps its obex in a
    // container in the inlet slot: the owner itself is still inlet 0.
    if (first && isObexContainer(first)) return n;
    for (auto *x = reinterpret_cast<t_inlet *>(first); x; x = x->next) ++n;
    return n;
}

void inlet_to(t_inlet *x, void *receiver) {
    if (isInlet(x)) x->receiver = static_cast<t_object *>(receiver);
}

void inlet_delete(t_inlet *x) {
    if (!isInlet(x)) return;
    t_object *owner = x->owner;
    bool ownerLive = owner && isLiveObject(owner) && !classOf(owner)->header_only;
    void *patcher = nullptr, *box = nullptr;
    if (ownerLive && object_obex_lookup(owner, gensym("#P"), &patcher) == KERNEL_ERR_NONE &&
        object_obex_lookup(owner, gensym("#B"), &box) == KERNEL_ERR_NONE && patcher && box)
        if (auto freeLines = tessel::kernel::patcherServices().freeLinesConnectedTo)
            freeLines(static_cast<t_object *>(patcher), static_cast<t_object *>(box), x);
    if (!isInlet(x)) return;
    if (x->obex && ownerLive) {
        EditLock lock;
        t_obex *obex = x->obex;
        x->obex = nullptr;
        if (x->next) {
            if (!x->next->obex) x->next->obex = obex;
        } else if (owner->o_inlet == x) {
            // The last inlet: a new container, made for the owner and linked
            // after the inlet, takes the obex over.
            owner->o_inlet = nullptr;
            object_obex_set_sneaky(owner, obex);
            auto *container = static_cast<InletHead *>(owner->o_inlet);
            x->next = reinterpret_cast<t_inlet *>(container);
            owner->o_inlet = x;
        }
    }
    freeobject(reinterpret_cast<t_object *>(x));
}

void stdlist(t_object *x, t_symbol *s, int16_t argc, t_atom *argv) {
    if (argc <= 0 || !argv || !x || !isLiveObject(x)) return;
    t_class *c = classOf(x);
    if (!s) s = ps_list;
    if (c->header_only) {
        reinterpret_cast<ListFn>(getfn(x, ps_list))(x, s, argc, argv);
        return;
    }
    if (method f = zgetfn(x, ps_list)) {
        reinterpret_cast<ListFn>(f)(x, s, argc, argv);
        return;
    }
    // Atoms 2 to n to the first n-1 inlets, in order; then the first atom
    // to the object itself.
    InletHead *first = firstInlet(x);
    void *in = first && !isObexContainer(first) ? first : nullptr;
    for (int16_t i = 1; i < argc && in; ++i) {
        void *next = static_cast<InletHead *>(in)->next;
        toInlet(in, argv[i]);
        in = next;
    }
    if (argv[0].a_type == ATOMTYPE_LONG)
        reinterpret_cast<IntFn>(getfn(x, ps_int))(x, argv[0].a_w.w_long);
    else if (argv[0].a_type == ATOMTYPE_FLOAT)
        reinterpret_cast<FloatFn>(getfn(x, ps_float))(x, argv[0].a_w.w_float);
}
