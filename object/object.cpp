// Objects: allocation for a class, creation by class name, calls by selector
// with word arguments or typed atoms, direct-call lookups, value access,
// clones, and teardown in its fixed order.
//
// Every object starts with t_object: a pointer to entry 1 of its class's
// message list (entry 0 holds the class and the 'obex' marker) and the magic
// word. object_alloc records the address in the registry of live objects
// (object/liveness.cpp); freeobject runs the free functions along the
// superclass chain, the purges, obex, outlets and inlets, and removes the
// address before the memory goes. "Is this a live object" is always that
// registry plus the magic word; no code reads memory to find out whether it
// was freed. An address freed and reused by a new object is live again:
// holders of pointers to freed objects are protected by the purges at free
// time, not by the registry.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/dispatch.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "kernel/symbol.h"
#include "kernel/thread_block.h"
#include "kernel/thread_state.h"
#include "object/attribute_access.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/notify_pin.h"
#include "object/obex.h"
#include "object/object_alloc.h"
#include "object/patcher_place.h"
#include "object/prototype.h"
#include "object/object_services.h"
#include "object/registry.h"
#include "object/video_library.h"
#include "platform/hot_thread_local.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using tessel::kernel::debugPost;
using tessel::kernel::interned;
using tessel::kernel::objectError;
using tessel::kernel::objectPost;
using tessel::kernel::postBug;
using tessel::kernel::postWarning;

using namespace tessel::object;

namespace {

// Read at every object made.
constinit TESSEL_HOT_THREAD_LOCAL t_class *underConstruction = nullptr;

// Objects whose teardown runs on this thread: a free function that frees
// its own object again is refused instead of freeing the memory twice.
constexpr int kTeardownDepth = 64;
struct TeardownStack {
    t_object *objects[kTeardownDepth];
    int count;
};
// Made on the thread's first free; without memory nothing is tracked.
TeardownStack *teardownStack() { return tessel::kernel::threadBlock<TeardownStack>(); }

t_symbol *willfreeSymbol() {
    static t_symbol *const s = gensym("willfree");
    return s;
}

using Words8 = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
using Attr8 = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void *);

bool tearingDown(const TeardownStack *t, t_object *x) {
    for (int i = 0; t && i < t->count && i < kTeardownDepth; ++i)
        if (t->objects[i] == x) return true;
    return false;
}

// The default "getvalueof": one symbol atom naming the class.
void *defaultGetvalueof(t_object *x, int64_t *argc, t_atom **argv) {
    if (!argc || !argv) return reinterpret_cast<void *>(intptr_t(KERNEL_ERR_INVALID_PTR));
    if (*argc == 0 || !*argv) *argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return nullptr;
    *argc = 1;
    char text[1100];
    t_symbol *cn = object_classname(x);
    snprintf(text, sizeof text, "object (%s)", cn ? cn->s_name : "");
    (*argv)->a_type = ATOMTYPE_SYM;
    (*argv)->a_w.w_sym = gensym(text);
    return nullptr;
}

bool isDictionaryAtom(const t_atom *a) {
    return a->a_type == ATOMTYPE_OBJ && isLiveObject(a->a_w.w_obj) &&
           classNameOfLive(a->a_w.w_obj) == interned<"dictionary">();
}

void postSymNow(t_object *x, t_symbol *s) { objectPost(x, "%s", s ? s->s_name : ""); }
void errorSymNow(t_object *x, t_symbol *s) { objectError(x, "%s", s ? s->s_name : ""); }

void postOnMainThread(t_object *x, t_symbol *s, void (*fn)(t_object *, t_symbol *)) {
    auto defer = objectServices().deferToMainThread;
    if (systhread_ismainthread() || !defer) {
        // Posting is safe from any thread; without a main-thread queue the
        // text goes out at once.
        fn(x, s);
        return;
    }
    if (x) obexMarkFlags(x, OBEX_FLAG_DEFERRED_CALLS);
    defer(x, fn, s);
}

} // namespace

namespace tessel::object {

ObjectServices &objectServices() {
    static ObjectServices services;
    return services;
}

t_class *classUnderConstruction() { return underConstruction; }
void setClassUnderConstruction(t_class *c) { underConstruction = c; }

} // namespace tessel::object

void *object_alloc(t_class *c) { return tessel::object::objectAllocWithExtra(c, 0); }

void *tessel::object::objectAllocWithExtra(t_class *c, uint64_t extra) {
    return objectAllocWithExtraIn(c, extra, nullptr, nullptr);
}

void *tessel::object::objectAllocWithExtraIn(t_class *c, uint64_t extra, char *(*makeBlock)(void *, uint64_t),
                                             void *holder) {
    if (!c || !c->messages || extra > UINT32_MAX) return nullptr;
    t_class *k = c;
    bool substituted = false;
    if (t_class *sub = underConstruction) {
        for (t_class *s = sub; s; s = s->superclass) {
            if (s == c) {
                underConstruction = nullptr;
                k = sub;
                substituted = true;
                break;
            }
        }
    }
    size_t header = headerBytes(k);
    uint64_t size = (uint64_t(k->instance_size) < header ? header : uint64_t(k->instance_size)) + extra;
    char *block = makeBlock ? makeBlock(holder, size) : nullptr;
    auto *x = reinterpret_cast<t_object *>(block ? block : sysmem_newptr(size));
    if (!x) return nullptr;
    x->o_messlist = k->messages + 1;
    x->o_magic = OBJECT_MAGIC;
    if (!k->header_only) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    // A substituted subclass instance is always cleared: its own fields
    // would otherwise start undefined.
    bool keepBytes = (c->flags & CLASS_FLAG_DO_NOT_ZERO) && !substituted;
    if (!keepBytes)
        std::memset(reinterpret_cast<char *>(x) + header, 0, size - extra - header);
    if (!registerLiveObject(x)) {
        // The kernel allocator hands out 16-byte aligned user addresses; one
        // outside the registry's range could never be recognised as live.
        postBug("object_alloc: %p: unusable object address", static_cast<void *>(x));
        sysmem_freeptr(x);
        return nullptr;
    }
    if (!objectSystemReady()) {
        debugPost("trying to do this too early");
        return x;
    }
    if (k->header_only && k->obex_offset <= 0) return x;
    // x was made live above: its obex calls need not ask the registry again.
    if (k->obex_offset > 0) obexEnforceOfLive(x);
    if (k->flags & CLASS_FLAG_BOX) {
        if (t_object *patcher = patcherBeingBuilt()) obexStoreOfLive(x, interned<"#P">(), patcher);
        auto takeFlag = objectServices().takeOneShotBoxFlag;
        bool oneShot = takeFlag && takeFlag();
        auto *box = static_cast<t_object *>(interned<"#B">()->s_thing);
        if (oneShot && !(k->flags & CLASS_FLAG_UIOBJECT) && isLiveObject(box)) obexStoreOfLive(x, interned<"#B">(), box);
    }
    if (k->flags & CLASS_FLAG_PARAMETER)
        if (auto setup = objectServices().objectParameterSetup) setup(x);
    return x;
}

void *object_new_imp(t_symbol *ns, t_symbol *classname, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                     void *p7, void *p8) {
    t_class *c = class_findbyname(ns, classname);
    if (!c || !c->constructor || !c->constructor->m_fun) return nullptr;
    using Ctor = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *);
    return reinterpret_cast<Ctor>(c->constructor->m_fun)(p1, p2, p3, p4, p5, p6, p7, p8);
}

// For callers that bypass the header's macro: they must pass all eight words.
void *(object_new)(t_symbol *ns, t_symbol *classname, ...) {
    va_list ap;
    va_start(ap, classname);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return object_new_imp(ns, classname, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

t_dictionary *object_dictionaryarg(int64_t argc, t_atom *argv) {
    if (argc > 0 && argv && isDictionaryAtom(argv)) return reinterpret_cast<t_dictionary *>(argv->a_w.w_obj);
    return nullptr;
}

t_dictionary *object_dictionary_fromnewargs(t_object *patcher, t_class *c, int64_t argc, t_atom *argv, int32_t flags,
                                            int32_t *madeHere) {
    if (madeHere) *madeHere = 0;
    if (!c) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    bool made = false;
    if (d) {
        // The caller's dictionary, completed with the class defaults it lacks
        // (unless its maker put them off).
        if (!defaultsDeferred(d)) prototypeCopyMissing(d, c);
        ++argv;
        --argc;
    } else {
        if (isLiveObject(patcher)) {
            auto *over = static_cast<t_object *>(object_method(patcher, interned<"getoverriddenprototype">(), c));
            if (isLiveObject(over)) d = reinterpret_cast<t_dictionary *>(object_clone(over));
        }
        if (!d) {
            d = class_cloneprototype(c);
            if (d && isLiveObject(patcher)) dictionary_appendobject_flags(d, interned<"#P">(), patcher, COLLFLAG_REF);
        }
        if (!d) return nullptr;
        made = true;
    }
    if (argc > 0) {
        auto n16 = int16_t(argc > INT16_MAX ? INT16_MAX : argc);
        method stdargs = class_method(c, interned<"stdargs">());
        if (stdargs != reinterpret_cast<method>(method_false)) {
            int64_t n = ((c->flags & CLASS_FLAG_DO_NOT_PARSE_ATTR_ARGS) || (flags & 1)) ? argc
                                                                                       : attr_args_offset(n16, argv);
            reinterpret_cast<void *(*)(t_dictionary *, t_symbol *, t_atom_long, t_atom *)>(stdargs)(d, c->name, n,
                                                                                                    argv);
        }
        attr_args_dictionary(d, n16, argv);
    }
    if (madeHere) *madeHere = made ? 1 : 0;
    return d;
}

void *object_new_typed_imp(t_symbol *ns, t_symbol *classname, int64_t argc, t_atom *argv, int32_t flags) {
    t_class *c = class_findbyname(ns, classname);
    if (!c || !c->constructor) return nullptr;
    t_messlist *ctor = c->constructor;
    if (ctor->m_type[0] == ATOMTYPE_CANT) {
        if (t_messlist *w = class_typedwrapper_get(c, interned<"new">())) ctor = w;
    }
    t_object *maker = tessel::kernel::objectMaker();
    if (!maker) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    if (argc > INT16_MAX) argc = INT16_MAX;
    if (!(c->flags & CLASS_FLAG_NEWDICTIONARY))
        return typedmess_call(maker, ctor, c->name, int16_t(argc), argv);

    int32_t madeHere = 0;
    t_dictionary *d = object_dictionary_fromnewargs(patcherBeingBuilt(), c, argc, argv, flags, &madeHere);
    if (!d) return nullptr;
    t_symbol *sD = interned<"#D">();
    void *previous = sD->s_thing;
    bool ui = c->flags & CLASS_FLAG_UIOBJECT;
    if (ui) sD->s_thing = d;
    t_atom a;
    a.a_type = ATOMTYPE_OBJ;
    a.a_w.w_obj = reinterpret_cast<t_object *>(d);
    void *r = typedmess_call(maker, ctor, c->name, 1, &a);
    if (ui) sD->s_thing = previous;
    if (madeHere && isLiveObject(d)) freeobject(reinterpret_cast<t_object *>(d));
    return r;
}

void *object_new_typed(t_symbol *ns, t_symbol *classname, int64_t argc, t_atom *argv) {
    return object_new_typed_imp(ns, classname, argc, argv, 0);
}

void object_zero(void *) {}

namespace {

// Whether the object can have an obex at this moment: in a field of its
// own, or in its first inlet (a class without an obex field), which only an
// object with inlets has. Most objects have neither, and their teardown
// asks nothing more of it.
inline bool mayHaveObex(const t_object *x, const t_class *c) {
    if (c->obex_offset > 0) return true;
    return c->obex_offset == 0 && !c->header_only && x->o_inlet;
}

} // namespace

namespace {

// A subclass declared without a free function takes its superclass's: the
// same function met again along the chain is not called twice.
[[gnu::always_inline]] inline void runFreeFunctions(t_object *x, t_class *c) {
    method lastFree = nullptr;
    for (t_class *k = c; k; k = k->superclass) {
        if (k->free_method && k->free_method != lastFree) k->free_method(x);
        if (k->free_method) lastFree = k->free_method;
    }
}

// A free function may have given the object a record (attached it): pins
// are settled before the record goes. Sets retired when they were.
// Called only when the object may have a record by now.
void settleRecordAfterFree(t_object *x, t_class *c, void *scheduler, bool &retired) {
    ObjectServices &svc = objectServices();
    if (t_obex_record *after = obexRecordOfLiveObject(x)) {
        if (!retired) tessel::object::retireNotifyPins(x);
        retired = true;
        uint32_t flags = regFlags(after);
        if ((flags & OBEX_FLAG_OWNS_CLOCKS) && svc.purgeClocks) svc.purgeClocks(scheduler, x);
        if ((flags & OBEX_FLAG_DEFERRED_CALLS) && svc.purgeQueued) svc.purgeQueued(x);
    }
    if (!c->header_only) tessel::object::obexTeardown(x);
}

// Each outlet and inlet unlinks itself from the list as it is freed; one
// that does not is dropped from the list, so the loop ends.
void freeInletsAndOutlets(t_object *x) {
    for (void **list : {&x->o_outlet, &x->o_inlet}) {
        while (*list) {
            void *head = *list;
            if (!isLiveObject(head)) {
                *list = nullptr;
                break;
            }
            freeobject(static_cast<t_object *>(head));
            if (*list == head) *list = nullptr;
        }
    }
}

// The last steps of every free: the object stops being one, and its memory goes.
[[gnu::always_inline]] inline void releaseObject(t_object *x, bool retired) {
    ObjectServices &svc = objectServices();
    x->o_magic = 0;
    if (svc.forgetEventObject) svc.forgetEventObject(x);
    if (svc.forgetWeakReferences &&
        (!svc.weakReferenceCount || svc.weakReferenceCount->load(std::memory_order_relaxed) != 0))
        svc.forgetWeakReferences(x);
    unregisterLiveObject(x);
    if (retired) tessel::object::forgetNotifyPins(x);
    sysmem_freeptr(x);
}

void pushTeardown(TeardownStack *teardown, t_object *x) {
    if (!teardown) return;
    if (teardown->count < kTeardownDepth) teardown->objects[teardown->count] = x;
    ++teardown->count;
}

// The free of an object that can have no record, is no box and is not
// registered: nothing can hold it alive or hear of its free, and no
// scheduler lock is taken. Most objects are such (a document's nodes and
// lists by the hundred thousand), and their teardown is this short road.
void freeWithoutRecord(t_object *x, t_class *c, TeardownStack *teardown) {
    pushTeardown(teardown, x);
    runFreeFunctions(x, c);
    bool retired = false;
    if (mayHaveObex(x, c)) settleRecordAfterFree(x, c, nullptr, retired);
    ObjectServices &svc = objectServices();
    if (svc.freeOwnedScheduler) svc.freeOwnedScheduler(nullptr, x);
    if (!c->header_only && (x->o_outlet || x->o_inlet)) freeInletsAndOutlets(x);
    if (teardown) --teardown->count;
    releaseObject(x, retired);
}

} // namespace

void freeobject(t_object *x) {
    TeardownStack *teardown = teardownStack();
    if (!isLiveObject(x) || tearingDown(teardown, x)) {
        objectError(nullptr, "freeobject: %lx: bad object", (unsigned long)(uintptr_t)x);
        return;
    }
    t_class *c = classOf(x);

    // Everything that can hear of a free or hold the object alive lives in
    // its obex record: retains, a registration, attached clients and servers
    // (a client's record is made when it attaches), listeners of its own
    // notifications. Most objects never get one, and their teardown skips
    // what only a record could call for.
    if (!mayHaveObex(x, c) && !(c->flags & CLASS_FLAG_BOX) && !objectMayBeRegisteredWithoutRecord(x)) {
        freeWithoutRecord(x, c, teardown);
        return;
    }
    t_obex_record *rec = mayHaveObex(x, c) ? obexRecordOfLiveObject(x) : nullptr;
    if (rec) {
        bool keep;
        {
            std::lock_guard<tessel::platform::RecursiveMutex> g(tessel::kernel::globalLock());
            // Atomic as well as locked: retain counts are read without the lock.
            keep = std::atomic_ref<int32_t>(rec->retain_count).fetch_sub(1, std::memory_order_acq_rel) > 1;
        }
        if (keep) {
            registryDecrement(x);
            return;
        }
    }

    // Another thread may be inside this object's notify method, which it
    // can only have been given as an attached client, that is with a record.
    bool retired = false;
    if (rec) {
        object_notify(x, willfreeSymbol(), nullptr);
        tessel::object::retireNotifyPins(x);
        retired = true;
    }

    ObjectServices &svc = objectServices();
    void *scheduler = nullptr;
    bool locked = false;
    if ((c->flags & CLASS_FLAG_BOX) && svc.teardownScheduler) {
        scheduler = svc.teardownScheduler(x);
        if (scheduler && svc.lockScheduler && svc.unlockScheduler) {
            svc.lockScheduler(scheduler);
            locked = true;
        }
    }
    auto leave = [&] {
        if (locked) svc.unlockScheduler(scheduler);
    };

    if ((rec || objectMayBeRegisteredWithoutRecord(x)) && object_unregister(x) != KERNEL_ERR_NONE) {
        if (retired) tessel::object::forgetNotifyPins(x);
        leave();
        return;
    }

    pushTeardown(teardown, x);
    runFreeFunctions(x, c);
    if (mayHaveObex(x, c)) settleRecordAfterFree(x, c, scheduler, retired);
    leave();
    if (svc.freeOwnedScheduler) svc.freeOwnedScheduler(scheduler, x);
    if (!c->header_only) freeInletsAndOutlets(x);
    if (teardown) --teardown->count;
    releaseObject(x, retired);
}

t_max_err object_free(void *x) {
    auto *o = static_cast<t_object *>(x);
    if (!o) return KERNEL_ERR_INVALID_PTR;
    // The first word is read only from registered memory; any other pointer
    // goes to freeobject, which refuses it without reading it.
    if (isRegisteredObject(o) && !o->o_messlist) return KERNEL_ERR_INVALID_PTR;
    freeobject(o);
    return KERNEL_ERR_NONE;
}

t_class *object_class(void *x) {
    auto *o = static_cast<t_object *>(x);
    return isLiveObject(o) ? classOf(o) : nullptr;
}

t_symbol *object_classname(void *x) {
    t_class *c = object_class(x);
    return c && c->name ? c->name : ps_emptysymbol;
}

int32_t object_classname_compare(void *x, t_symbol *name) {
    return name && object_classname(x) == name ? 1 : 0;
}

namespace {
t_messlist *messOfLive(t_object *x, t_class *c, t_symbol *s) {
    if (!c || !c->messages) return nonMethodEntry();
    if (s == freeEntry()->m_sym) return freeEntry();
    if (c->flags & CLASS_FLAG_OBJECT_METHODS) return objectOwnMethodEntry(x, s);
    return class_messlist_lookup(c, s);
}
} // namespace

t_messlist *object_mess(t_object *x, t_symbol *s) {
    if (!isLiveObject(x)) return nonMethodEntry();
    return messOfLive(x, classOf(x), s);
}

void *object_method_imp(void *obj, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                        void *p8) {
    auto *s = static_cast<t_symbol *>(sym);
    auto *x = static_cast<t_object *>(obj);
    t_object *previous = nullptr;
    if (!s) {
        postWarning("trying to call NULL method");
        return nullptr;
    }
    for (;;) {
        if (!isLiveObject(x)) {
            postWarning("method %s called on invalid object", s->s_name);
            return nullptr;
        }
        t_class *c = classOf(x);
        if (isNewStyle(c)) {
            if (t_messlist *m = messOfLive(x, c, s))
                return m->m_fun ? reinterpret_cast<Words8>(m->m_fun)(x, p1, p2, p3, p4, p5, p6, p7, p8) : nullptr;
            t_object *attr = nullptr;
            int64_t getter = 0;
            if (method accessor = object_attr_method(x, s, &attr, &getter)) {
                void *r = reinterpret_cast<Attr8>(accessor)(x, attr, p1, p2, p3, p4, p5, p6, p7, p8);
                if (!getter) object_notify(x, gensym("attr_modified"), attr);
                return r;
            }
            t_messlist *decorator = class_messlist_lookup(c, gensym("decorator"));
            if (decorator && decorator->m_fun) {
                void *target = reinterpret_cast<void *(*)(void *, void *)>(decorator->m_fun)(x, s);
                if (!target) return nullptr;
                return object_method_imp(target, s, p1, p2, p3, p4, p5, p6, p7, p8);
            }
            if (s == gensym("getvalueof") && p1 && p2)
                return defaultGetvalueof(x, static_cast<int64_t *>(p1), static_cast<t_atom **>(p2));
        } else {
            if (isVideoLibraryClass(c)) {
                if (auto f = videoLibraryObjectMethod())
                    return f(x, s, p1, p2, p3, p4, p5, p6, p7, p8);
            }
            if (s == freeEntry()->m_sym) {
                freeobject(x);
                return nullptr;
            }
            if (method f = getfn_lookup(x, s)) return reinterpret_cast<Words8>(f)(x, p1, p2, p3, p4, p5, p6, p7, p8);
        }
        // An object box holding another object passes on what it does not
        // answer itself, once.
        if (c->name != gensym("newobj")) return nullptr;
        t_object *held = heldObjectOf(x);
        if (!held) held = x;
        if (held == x || held == previous) return nullptr;
        previous = held;
        x = held;
    }
}

// For callers that bypass the header's macro: they must pass all eight words.
void *(object_method)(void *x, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return object_method_imp(x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

t_max_err object_method_typedfun(void *x, t_messlist *m, t_symbol *s, int64_t argc, t_atom *argv, t_atom *rv) {
    if (rv) {
        rv->a_type = ATOMTYPE_NOTHING;
        rv->a_w.w_long = 0;
    }
    if (!m || !m->m_fun) return KERNEL_ERR_GENERIC;
    if (argc < 0 || !argv) argc = 0;
    int t = uint8_t(m->m_type[0]);
    if (t == ATOMTYPE_GIMME || (t >= 65 && t <= 68)) {
        // The count as a full 64-bit word, whatever width the method declares.
        reinterpret_cast<void *(*)(void *, t_symbol *, t_atom_long, t_atom *)>(m->m_fun)(x, s, argc, argv);
        return KERNEL_ERR_NONE;
    }
    if (t == ATOMTYPE_CANT) return KERNEL_ERR_GENERIC;
    if (t == ATOMTYPE_GIMMEBACK) {
        // A typed call to a method that answers is refused without a slot
        // for the answer: plug-ins rely on the -1 to tell the forms apart.
        if (!rv) return KERNEL_ERR_GENERIC;
        return reinterpret_cast<t_max_err (*)(void *, t_symbol *, int64_t, t_atom *, t_atom *)>(m->m_fun)(
            x, s, argc, argv, rv);
    }
    typedmess_call(static_cast<t_object *>(x), m, s, int16_t(argc > INT16_MAX ? INT16_MAX : argc), argv);
    return KERNEL_ERR_NONE;
}

t_max_err object_method_typed(void *obj, t_symbol *s, int64_t argc, t_atom *argv, t_atom *rv) {
    auto *x = static_cast<t_object *>(obj);
    if (argc < 0 || !argv) argc = 0;
    if (!s && argc > 0) {
        if (argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym) {
            s = argv[0].a_w.w_sym;
            ++argv;
            --argc;
        } else {
            s = ps_list;
        }
    }
    if (!isLiveObject(x)) {
        postWarning("method %s called on invalid object", s ? s->s_name : "");
        return KERNEL_ERR_GENERIC;
    }
    t_messlist *m = typedmess_resolve(x, s, 0);
    return object_method_typedfun(x, m, s, argc, argv, rv);
}

t_max_err attr_typedfun_set(void *x, t_object *attr, int64_t argc, t_atom *argv) {
    if (!attr) return KERNEL_ERR_INVALID_PTR;
    auto *mo = reinterpret_cast<MethodObject *>(attributeTypedFun(attr));
    if (!mo || !isLiveObject(mo)) {
        objectError(nullptr, "attr_typedfun_set: no method object");
        return KERNEL_ERR_NONE;
    }
    t_messlist *m = &mo->entry;
    int t = uint8_t(m->m_type[0]);
    if (!m->m_fun || t == ATOMTYPE_CANT || t == ATOMTYPE_GIMMEBACK) return KERNEL_ERR_NONE;
    object_method_typedfun(x, m, m->m_sym, argc, argv, nullptr);
    return KERNEL_ERR_NONE;
}

method object_getmethod(void *obj, t_symbol *s) {
    auto *x = static_cast<t_object *>(obj);
    auto mfalse = reinterpret_cast<method>(method_false);
    if (!isLiveObject(x)) return mfalse;
    t_class *c = classOf(x);
    if (!c || !c->messages) return mfalse;
    if (isNewStyle(c)) {
        if (s == freeEntry()->m_sym) return reinterpret_cast<method>(object_free);
        t_messlist *m = messOfLive(x, c, s);
        if (m && m->m_fun && m->m_fun != mfalse) return m->m_fun;
        // x is live: its attribute lookup need not ask the registry again.
        if (method accessor = s ? attributeMethodOfLive(x, s, nullptr, nullptr) : nullptr) return accessor;
        return mfalse;
    }
    if (isVideoLibraryClass(c)) {
        if (auto f = videoLibraryObjectGetMethod()) return f(x, s);
    }
    if (s == freeEntry()->m_sym) return reinterpret_cast<method>(freeobject);
    return zgetfn(x, s);
}

void *object_method_direct_getobject(t_object *x, t_symbol *s) {
    if (!isLiveObject(x)) return x;
    t_messlist *m = object_mess(x, s);
    if (m && m != nonMethodEntry()) return x;
    t_object *attr = nullptr;
    int64_t getter = 0;
    if (object_attr_method(x, s, &attr, &getter)) return x;
    t_messlist *decorator = class_messlist_lookup(classOf(x), gensym("decorator"));
    if (!decorator || !decorator->m_fun) return x;
    return reinterpret_cast<void *(*)(void *, void *)>(decorator->m_fun)(x, s);
}

method object_method_direct_getmethod(t_object *x, t_symbol *s) {
    auto nothing = reinterpret_cast<method>(nullfn);
    if (!s) {
        postWarning("trying to call NULL method");
        return nothing;
    }
    if (!isLiveObject(x)) {
        postWarning("method %s called on invalid object", s->s_name);
        return nothing;
    }
    t_class *c = classOf(x);
    if (!isNewStyle(c)) return egetfn(x, s);
    t_messlist *m = object_mess(x, s);
    if (m && m->m_fun) return m->m_fun;
    t_object *attr = nullptr;
    int64_t getter = 0;
    if (object_attr_method(x, s, &attr, &getter)) {
        postWarning("not allowed to get attr method %s with object_method_get", s->s_name);
        return nothing;
    }
    t_messlist *decorator = class_messlist_lookup(c, gensym("decorator"));
    if (decorator && decorator->m_fun) {
        auto *target = static_cast<t_object *>(reinterpret_cast<void *(*)(void *, void *)>(decorator->m_fun)(x, s));
        return target ? egetfn(target, s) : nothing;
    }
    if (s == gensym("getvalueof"))
        postWarning("not allowed to get getvalueof method %s with object_method_get", s->s_name);
    return nothing;
}

t_max_err object_setvalueof(t_object *x, int64_t argc, t_atom *argv) {
    if (!argc || !argv) return KERNEL_ERR_INVALID_PTR;
    auto r = t_max_err(intptr_t(object_method(x, gensym("setvalueof"), reinterpret_cast<void *>(intptr_t(argc)), argv)));
    object_notify(x, gensym("setvalueof"), nullptr);
    return r;
}

t_max_err object_getvalueof(t_object *x, int64_t *argc, t_atom **argv) {
    if (!argc || !argv) return KERNEL_ERR_INVALID_PTR;
    return t_max_err(intptr_t(object_method(x, gensym("getvalueof"), argc, argv)));
}

t_max_err object_setvalueof_ext(t_object *x, int64_t argc, t_atom *argv, void *extra) {
    method f = isLiveObject(x) ? zgetfn(x, gensym("setvalueof_ext")) : nullptr;
    if (!f) return object_setvalueof(x, argc, argv);
    auto r = t_max_err(intptr_t(reinterpret_cast<void *(*)(void *, int64_t, t_atom *, void *)>(f)(x, argc, argv, extra)));
    object_notify(x, gensym("setvalueof"), nullptr);
    return r;
}

t_max_err object_getvalueof_ext(t_object *x, int64_t *argc, t_atom **argv, void *extra) {
    method f = isLiveObject(x) ? zgetfn(x, gensym("getvalueof_ext")) : nullptr;
    if (!f) return object_getvalueof(x, argc, argv);
    if (!argc || !argv) return KERNEL_ERR_INVALID_PTR;
    return t_max_err(intptr_t(reinterpret_cast<void *(*)(void *, int64_t *, t_atom **, void *)>(f)(x, argc, argv, extra)));
}

t_object *object_clone(t_object *x) { return static_cast<t_object *>(object_method(x, interned<"object_clone">())); }

t_object *object_clone_generic(t_object *x) {
    if (!isLiveObject(x)) return nullptr;
    t_class *c = classOf(x);
    auto *copy = static_cast<t_object *>(object_alloc(c));
    if (!copy) return nullptr;
    size_t header = headerBytes(c);
    uint64_t size = uint64_t(c->instance_size);
    // The header stays the copy's own; the copy keeps the obex made for it,
    // so the two objects never share one.
    void *ownObex = nullptr;
    if (c->obex_offset > 0 && uint64_t(c->obex_offset) + sizeof(void *) <= size)
        std::memcpy(&ownObex, reinterpret_cast<char *>(copy) + c->obex_offset, sizeof ownObex);
    if (size > header)
        std::memcpy(reinterpret_cast<char *>(copy) + header, reinterpret_cast<char *>(x) + header, size - header);
    if (c->obex_offset > 0 && uint64_t(c->obex_offset) + sizeof(void *) <= size)
        std::memcpy(reinterpret_cast<char *>(copy) + c->obex_offset, &ownObex, sizeof ownObex);
    cloneInstanceAttributes(x, copy);
    return copy;
}

void *method_true(void *) { return reinterpret_cast<void *>(1); }
void *method_false(void *) { return nullptr; }
void object_method_obsolete(t_object *, t_symbol *, int64_t, t_atom *) {}
t_max_err object_attr_obsolete_setter(t_object *, t_object *, int64_t, t_atom *) { return KERNEL_ERR_NONE; }
t_max_err object_attr_obsolete_getter(t_object *, t_object *, int64_t *argc, t_atom **argv) {
    if (argc) *argc = 0;
    if (argv) *argv = nullptr;
    return KERNEL_ERR_NONE;
}

void post_sym(t_object *x, t_symbol *s) { postOnMainThread(x, s, postSymNow); }
void error_sym(t_object *x, t_symbol *s) { postOnMainThread(x, s, errorSymNow); }

t_symbol *symbol_unquote(t_symbol *s) {
    if (!s) return s;
    size_t n = std::strlen(s->s_name);
    if (n < 2 || s->s_name[0] != '"' || s->s_name[n - 1] != '"') return s;
    char stackBuf[256];
    char *buf = n - 1 <= sizeof stackBuf ? stackBuf : sysmem_newptr(n - 1);
    if (!buf) return s;
    std::memcpy(buf, s->s_name + 1, n - 2);
    buf[n - 2] = 0;
    t_symbol *r = gensym(buf);
    if (buf != stackBuf) sysmem_freeptr(buf);
    return r;
}
