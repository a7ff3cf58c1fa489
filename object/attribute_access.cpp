// Attribute access through objects: an object's attribute found in its own
// table, its class's table or through the class's "attr_get"; attribute
// selectors for typed dispatch ("get" and the name reads, the name sets);
// values set and got through the attribute's accessors on the object that
// holds them; listing, touching, freezing; the object's attribute lock.
#include "object/attribute_access.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "kernel/kept_answers.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/notify.h"
#include "object/obex.h"
#include "object/object_services.h"
#include "object/patcher_place.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/message_eval.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

t_messlist getterEntry = {nullptr, nullptr, {ATOMTYPE_GIMME}};
t_messlist setterEntry = {nullptr, nullptr, {ATOMTYPE_GIMME}};

constexpr int kTouchMost = 256;

// A class cache marked "looked up, there is none".
const method kNone = reinterpret_cast<method>(~uintptr_t(0));

struct Syms {
    t_symbol *attributes, *attrModified, *attrGet, *attrGetnames, *attrGettarget, *dumpout, *newobj, *attrLock,
        *frozen, *freezevalue, *attrFreeze, *typedfun;
};
const Syms &syms() {
    static const Syms s{gensym("attributes"),     gensym("attr_modified"), gensym("attr_get"),
                        gensym("attr_getnames"),  gensym("attr_gettarget"), gensym("dumpout"),
                        gensym("newobj"),         gensym("attr_lock"),     gensym("frozen"),
                        gensym("freezevalue"),    gensym("attr_freeze"),   gensym("typedfun")};
    return s;
}

using Getter = t_max_err (*)(void *, t_object *, t_atom_long *, t_atom **);
using Setter = t_max_err (*)(void *, t_object *, t_atom_long, t_atom *);

// A class's cached method: looked up once (by zgetfn on the object) and kept,
// including the fact that there is none. Classes are shared by threads; the
// cache only ever goes from empty to one value, so a race stores it twice.
method cachedClassMethod(method &cache, t_object *x, t_symbol *s) {
    std::atomic_ref<method> slot(cache);
    method m = slot.load(std::memory_order_acquire);
    if (!m) {
        m = zgetfn(x, s);
        if (!m) m = kNone;
        slot.store(m, std::memory_order_release);
    }
    return m == kNone ? nullptr : m;
}

t_hashtab *liveTable(t_object *t) { return t && isLiveObject(t) ? reinterpret_cast<t_hashtab *>(t) : nullptr; }

// The instance attribute table of a live object, or null; for a lookup of
// one name, or of every one (null).
t_hashtab *instanceTable(t_object *x, t_symbol *name) { return liveTable(obexAttributeTableFor(x, name)); }

t_object *lookupIn(t_hashtab *t, t_symbol *name) {
    t_object *a = nullptr;
    if (!t || hashtab_lookup(t, name, &a) != KERNEL_ERR_NONE) return nullptr;
    return a;
}

// Selector to attribute name: "get" and a name reads it, anything else sets.
t_symbol *attributeNameOf(t_symbol *s, bool *getter) {
    *getter = std::strncmp(s->s_name, "get", 3) == 0;
    return *getter ? gensym(s->s_name + 3) : s;
}

// The attribute and the object that answers for it: an object box that
// holds another object lends that object's attributes.
struct Found {
    t_object *attr = nullptr;
    t_object *owner = nullptr;
    t_object *box = nullptr;
};

// An object's own attribute table lacked a name: the question kept, with
// the record the table was found through.
struct OwnAbsence {
    t_object *object;
    t_obex_record *record;
    t_symbol *name;
    bool operator==(const OwnAbsence &) const = default;
};
using KeptAbsences = tessel::kernel::KeptAnswers<OwnAbsence, tessel::kernel::NoAnswer>;

// The attribute of a live object's own table. A save asks its patcher's
// "imprint", which the patcher's small table lacks, once per box and once
// per cord (20,000 times for 5,000 boxes), and each look took the slot
// list's lock: the absence is kept per thread while the attribute state
// counter stays put, which every change that could give the table the name
// moves once the object's record is marked (obexRelyOnOwnAttributes). The
// counter is read after the mark and before the look, so an answer is kept
// under the counter it was looked up under or an earlier one.
// *kept, when given, becomes the counter a missing name's absence was kept
// under, and stays 0 when it was not kept.
t_object *ownAttributeOf(t_object *x, t_symbol *name, uint64_t *kept = nullptr) {
    t_obex_record *r;
    t_object *t = obexAttributeTableFor(x, name, &r);
    KeptAbsences::Slot *k = r ? KeptAbsences::slotFor(x, name) : nullptr;
    if (!k) return lookupIn(liveTable(t), name);
    const uint64_t generation = attributeStateGeneration();
    const OwnAbsence question{x, r, name};
    if (k->answers(question, generation)) {
        if (kept) *kept = generation;
        return nullptr;
    }
    // Read again under the counter: the table may have been replaced.
    t_object *a = lookupIn(liveTable(obexAttributeTableOfRecord(x, r, name)), name);
    if (!a) {
        k->keep(question, {}, generation);
        if (kept) *kept = generation;
    }
    return a;
}

// object_attr_get of an object the caller knows to be live: a save asks
// hundreds of thousands of attribute-attributes, most of them missing, and
// the registry is asked once for each question, not at every step. With
// `lacking`, a name found missing altogether (its own table's absence kept,
// its class without it and without "attr_get") sets it to the counter the
// answer holds under; else it stays 0.
t_object *attributeOfLive(t_object *x, t_symbol *name, uint64_t *lacking = nullptr) {
    t_class *c = classOf(x);
    if (!c) return nullptr;
    uint64_t kept = 0;
    if (t_object *a = ownAttributeOf(x, name, lacking ? &kept : nullptr)) return a;
    if (t_object *a = class_attr_get(c, name)) return a;
    // The class's "attr_get", once looked up, is kept for good: a class
    // without one never consults one.
    if (method m = cachedClassMethod(c->attr_get_cache, x, syms().attrGet))
        return static_cast<t_object *>(reinterpret_cast<void *(*)(void *, t_symbol *)>(m)(x, name));
    // Only if nothing moved the counter since the own table was read (a
    // class attribute added meanwhile, say).
    if (lacking && kept && attributeStateGeneration() == kept) *lacking = kept;
    return nullptr;
}

// A name a live object was found to lack altogether (see attributeOfLive):
// every change that could give it the name moves the counter, the object's
// freeing too, so the question is answered while the counter stays put.
struct Lack {
    t_object *object;
    t_symbol *name;
    bool operator==(const Lack &) const = default;
};
using KeptLacks = tessel::kernel::KeptAnswers<Lack, tessel::kernel::NoAnswer>;

// x is live (its callers asked).
Found findAttribute(t_object *x, t_symbol *s) {
    Found f;
    f.attr = attributeOfLive(x, s);
    f.owner = x;
    if (!f.attr && classOf(x)->name == syms().newobj) {
        t_object *held = heldObjectOf(x);
        if (!held) held = x;
        if (held != x && isLiveObject(held)) {
            f.attr = attributeOfLive(held, s);
            f.owner = held;
            f.box = x;
        }
    }
    return f;
}

// object_attr_gettarget of an object the caller knows to be live.
void *targetOfLive(t_object *x, t_symbol *name) {
    t_class *c = classOf(x);
    method m = cachedClassMethod(c->attr_gettarget_cache, x, syms().attrGettarget);
    return m ? reinterpret_cast<void *(*)(void *, t_symbol *)>(m)(x, name) : x;
}

} // namespace

namespace tessel::object {

bool attributeAttrAnswerIsStable(t_object *attr, t_symbol *name) {
    if (!name || !isKernelAttribute(attr)) return false;
    attributeMarkReliedOn(attr);
    t_class *c = classOf(attr);
    if (cachedClassMethod(c->attr_gettarget_cache, attr, syms().attrGettarget)) return false;
    if (t_object *a = lookupIn(instanceTable(attr, name), name)) {
        attributeMarkReliedOn(a);
        return attributeHoldsPlainValue(a);
    }
    return !class_attr_get(c, name) && !cachedClassMethod(c->attr_get_cache, attr, syms().attrGet);
}

bool readsClassAttributeOf(t_object *x, t_symbol *name) {
    if (!name || lookupIn(instanceTable(x, name), name)) return false;
    return !cachedClassMethod(classOf(x)->attr_gettarget_cache, x, syms().attrGettarget);
}

bool readsClassAttributesOf(t_object *x, t_symbol *const *names, int count) {
    t_object *table = nullptr;
    if (!obexAttributeTableStandsFor(x, names, count, &table)) {
        for (int i = 0; i < count; ++i)
            if (!readsClassAttributeOf(x, names[i])) return false;
        return true;
    }
    t_hashtab *t = liveTable(table);
    for (int i = 0; i < count; ++i)
        if (lookupIn(t, names[i])) return false;
    return count == 0 || !cachedClassMethod(classOf(x)->attr_gettarget_cache, x, syms().attrGettarget);
}

bool classAttributeNamesOf(t_object *x, t_atom_long *count, t_symbol ***names) {
    *count = 0;
    *names = nullptr;
    t_class *c = isLiveObject(x) ? classOf(x) : nullptr;
    if (!c || (c->flags & CLASS_FLAG_NOATTRIBUTES) ||
        cachedClassMethod(c->attr_getnames_cache, x, syms().attrGetnames))
        return false;
    int32_t n = 0;
    if (c->attributes) hashtab_getkeys(c->attributes, &n, names);
    *count = n;
    return true;
}

t_max_err attributeValueOf(t_object *x, t_object *attr, t_symbol *name, t_atom_long *ac, t_atom **av) {
    if (!attr || !name || !isLiveObject(x)) return KERNEL_ERR_GENERIC;
    void *target = targetOfLive(x, name);
    method get = attributeAccessor(attr, true);
    if (!get) return KERNEL_ERR_GENERIC;
    return reinterpret_cast<Getter>(get)(target, attr, ac, av);
}

t_atom_long attributeLongAskedOften(t_object *x, t_symbol *name) {
    KeptLacks::Slot *lack = x && name ? KeptLacks::slotFor(x, name) : nullptr;
    const Lack question{x, name};
    if (lack && lack->answers(question, attributeStateGeneration())) return 0;
    // An object box lends its held object's attributes: asked as always.
    if (!lack || !isLiveObject(x) || classOf(x)->name == syms().newobj) return object_attr_getlong(x, name);
    uint64_t lacking = 0;
    t_object *attr = attributeOfLive(x, name, &lacking);
    if (!attr) {
        if (lacking) lack->keep(question, {}, lacking);
        return 0;
    }
    t_atom a;
    return attributeFirstValueOf(x, attr, name, &a) ? atom_getlong(&a) : 0;
}

t_messlist *attributeGetterEntry() { return &getterEntry; }
t_messlist *attributeSetterEntry() { return &setterEntry; }

t_object *attributeTypedFun(t_object *attr) {
    void *mo = nullptr;
    object_obex_lookup(attr, syms().typedfun, &mo);
    return static_cast<t_object *>(mo);
}

void attributeEntriesInit() {
    getterEntry.m_sym = gensym("g_mess_attr_getdump");
    getterEntry.m_fun = reinterpret_cast<method>(object_attr_getdump);
    setterEntry.m_sym = gensym("g_mess_attr_setvalueof");
    setterEntry.m_fun = reinterpret_cast<method>(object_attr_setvalueof);
}

} // namespace tessel::object

t_object *object_attr_get(void *p, t_symbol *name) {
    auto *x = static_cast<t_object *>(p);
    if (!name || !isLiveObject(x)) return nullptr;
    return attributeOfLive(x, name);
}

method class_attr_method(t_class *c, t_symbol *s, t_object **attr, int64_t *get) {
    if (attr) *attr = nullptr;
    if (get) *get = 0;
    if (!c || !s || !c->attributes) return nullptr;
    bool getter;
    t_object *a = class_attr_get(c, attributeNameOf(s, &getter));
    if (!a) return nullptr;
    if (attr) *attr = a;
    if (get) *get = getter;
    return attributeAccessor(a, getter);
}

method object_attr_method(t_object *x, t_symbol *s, t_object **attr, int64_t *get) {
    if (attr) *attr = nullptr;
    if (get) *get = 0;
    if (!s || !isLiveObject(x)) return nullptr;
    return tessel::object::attributeMethodOfLive(x, s, attr, get);
}

method tessel::object::attributeMethodOfLive(t_object *x, t_symbol *s, t_object **attr, int64_t *get) {
    t_class *c = classOf(x);
    if (!c || (c->flags & CLASS_FLAG_NOATTRIBUTES)) return nullptr;
    // Most selectors reach here on objects without any attribute: no name
    // is made for them.
    if (!c->attributes && !obexMayHoldAttributes(x)) return nullptr;
    bool getter;
    t_symbol *name = attributeNameOf(s, &getter);
    t_hashtab *own = instanceTable(x, name);
    t_object *a = class_attr_get(c, name);
    if (!a) a = lookupIn(own, name);
    if (!a) return nullptr;
    if (attr) *attr = a;
    if (get) *get = getter;
    return attributeAccessor(a, getter);
}

void *object_attr_gettarget(void *p, t_symbol *name) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return x;
    return targetOfLive(x, name);
}

t_max_err object_attr_setvalueof(void *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<t_object *>(p);
    if (!s || !isLiveObject(x)) return KERNEL_ERR_GENERIC;
    Found f = findAttribute(x, s);
    if (!f.attr) return KERNEL_ERR_GENERIC;
    // The owner is x or the object x holds, each found live.
    void *target = targetOfLive(f.owner, s);
    const AttributeSetter setter = attributeSetterOf(f.attr);
    if (!setter.set) return KERNEL_ERR_GENERIC;
    t_max_err r = reinterpret_cast<Setter>(setter.set)(target, f.attr, argc, argv);
    t_symbol *modified = syms().attrModified;
    if (setter.plain) {
        // Nothing ran that could have freed the attribute or x (the box when
        // there is one): neither is asked about again.
        attributeMarkSetPlain(f.attr);
        notifyLive(f.box ? f.box : x, modified, f.attr);
        if (!f.box && target != x && isLiveObject(target)) object_notify(target, modified, f.attr);
        return r;
    }
    attributeMarkSet(f.attr);
    if (f.box) {
        object_notify(f.box, modified, f.attr);
    } else {
        object_notify(x, modified, f.attr);
        if (target != x && isLiveObject(target)) object_notify(target, modified, f.attr);
    }
    return r;
}

t_max_err object_attr_getvalueof(void *p, t_symbol *s, t_atom_long *argc, t_atom **argv) {
    auto *x = static_cast<t_object *>(p);
    if (!s || !isLiveObject(x)) return KERNEL_ERR_GENERIC;
    Found f = findAttribute(x, s);
    if (!f.attr) return KERNEL_ERR_GENERIC;
    // The owner is x or the object x holds, each found live.
    void *target = targetOfLive(f.owner, s);
    method get = attributeAccessor(f.attr, true);
    if (!get) return KERNEL_ERR_GENERIC;
    return reinterpret_cast<Getter>(get)(target, f.attr, argc, argv);
}

t_max_err object_attr_getdump(void *p, t_symbol *s, t_atom_long, t_atom *) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) {
        zgetfn(x, syms().dumpout); // reports the corrupt object
        return KERNEL_ERR_GENERIC;
    }
    if (!s || std::strlen(s->s_name) < 3) return KERNEL_ERR_GENERIC;
    t_symbol *name = gensym(s->s_name + 3);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_max_err err = object_attr_getvalueof(x, name, &ac, &av);
    if (err == KERNEL_ERR_NONE) {
        if (method out = zgetfn(x, syms().dumpout))
            reinterpret_cast<void *(*)(void *, t_symbol *, t_atom_long, t_atom *)>(out)(x, name, ac, av);
    }
    sysmem_freeptr(av);
    return err;
}

void *object_attr_usercanset(void *x, t_symbol *s) {
    t_object *a = object_attr_get(x, s);
    return a && attributeUserCan(a, false) ? reinterpret_cast<void *>(1) : nullptr;
}

t_max_err object_attr_getnames(void *p, t_atom_long *argc, t_symbol ***argv) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x) || !argc || !argv) return KERNEL_ERR_GENERIC;
    t_class *c = classOf(x);
    if (c->flags & CLASS_FLAG_NOATTRIBUTES) return KERNEL_ERR_NONE;
    if (method m = cachedClassMethod(c->attr_getnames_cache, x, syms().attrGetnames))
        return t_max_err(intptr_t(reinterpret_cast<void *(*)(void *, t_atom_long *, t_symbol ***)>(m)(x, argc, argv)));
    int32_t nc = 0;
    t_symbol **classNames = nullptr;
    if (c->attributes) hashtab_getkeys(c->attributes, &nc, &classNames);
    t_hashtab *own = instanceTable(x, nullptr);
    if (!own) {
        *argc = nc;
        *argv = classNames;
        return KERNEL_ERR_NONE;
    }
    int32_t ni = 0;
    t_symbol **ownNames = nullptr;
    hashtab_getkeys(own, &ni, &ownNames);
    *argc = 0;
    *argv = nullptr;
    if (nc + ni > 0) {
        auto *all = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * uint64_t(nc + ni)));
        if (all) {
            t_atom_long n = 0;
            for (int32_t i = 0; i < nc; ++i) all[n++] = classNames[i];
            for (int32_t i = 0; i < ni; ++i)
                if (!class_attr_get(c, ownNames[i])) all[n++] = ownNames[i];
            *argc = n;
            *argv = all;
        }
    }
    sysmem_freeptr(classNames);
    sysmem_freeptr(ownNames);
    return KERNEL_ERR_NONE;
}

t_max_err object_attr_touch(void *x, t_symbol *name) {
    t_object *a = object_attr_get(x, name);
    if (!a) return KERNEL_ERR_GENERIC;
    return object_notify(x, syms().attrModified, a);
}

t_max_err object_attr_touch_parse(void *x, const char *text) {
    t_atom atoms[kTouchMost];
    t_atom_long ac = kTouchMost;
    t_atom *av = atoms;
    if (!isLiveObject(x) || !text || atom_setparse(&ac, &av, text) != KERNEL_ERR_NONE || ac <= 0)
        return KERNEL_ERR_GENERIC;
    for (t_atom_long i = 0; i < ac; ++i) {
        t_symbol *name = ps_emptysymbol;
        if (atoms[i].a_type == ATOMTYPE_SYM && atoms[i].a_w.w_sym) name = atoms[i].a_w.w_sym;
        else if (atomisstring(atoms + i))
            name = gensym(string_getptr(reinterpret_cast<t_string *>(atoms[i].a_w.w_obj)));
        if (t_object *a = object_attr_get(x, name)) object_notify(x, syms().attrModified, a);
    }
    return KERNEL_ERR_GENERIC;
}

t_max_err object_attr_setfrozen(void *x, t_symbol *name, int32_t on) {
    t_object *a = object_attr_get(x, name);
    if (!a) return KERNEL_ERR_GENERIC;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, name, &ac, &av);
    t_max_err err = KERNEL_ERR_NONE;
    if (object_attr_get(a, syms().frozen)) {
        object_attr_setlong(a, syms().frozen, on);
        if (on) object_attr_setvalueof(a, syms().freezevalue, ac, av);
    } else if (!on) {
        err = KERNEL_ERR_GENERIC;
    } else {
        t_object *value = attribute_new("freezevalue", gensym("atom"), 0, nullptr, nullptr);
        if (value) object_method(value, gensym("set"), value, reinterpret_cast<void *>(intptr_t(ac)), av);
        t_object *frozen = attribute_new("frozen", gensym("char"), 0, nullptr, nullptr);
        if (frozen) {
            t_atom one;
            atom_setlong(&one, 1);
            object_method(frozen, gensym("set"), frozen, reinterpret_cast<void *>(intptr_t(1)), &one);
        }
        if (!value || object_attr_addattr(x, name, value) != KERNEL_ERR_NONE) err = KERNEL_ERR_GENERIC;
        if (!frozen || object_attr_addattr(x, name, frozen) != KERNEL_ERR_NONE) err = KERNEL_ERR_GENERIC;
    }
    sysmem_freeptr(av);
    if (err != KERNEL_ERR_NONE) return err;
    object_notify(x, syms().attrFreeze, object_attr_get(x, name));
    return KERNEL_ERR_NONE;
}

t_max_err object_replaceargs(void *x, t_atom_long argc, t_atom *argv, char c, char keep) {
    t_object *patcher = obexPatcher(x);
    if (!patcher) return KERNEL_ERR_GENERIC;
    t_atom_long pac = 0;
    t_atom *pav = nullptr;
    object_attr_getvalueof(patcher, gensym("arguments"), &pac, &pav);
    for (t_atom_long i = 0; argv && i < argc; ++i) atom_substarg(argv + i, pac, pav, c, keep, 0);
    sysmem_freeptr(pav);
    return KERNEL_ERR_NONE;
}

namespace {

// The attribute lock: a critical section in a "mutex_object" kept in the
// object's obex, made the first time the object is locked.
struct MutexObject {
    t_object ob;
    t_critical lock;
};

t_class *mutexClass = nullptr;
// Guards finding and making lock objects: two threads locking an object for
// the first time at once must share one lock.
std::mutex lockMaking;

void mutexFree(MutexObject *x) {
    if (x->lock) critical_free(x->lock);
    x->lock = nullptr;
}

MutexObject *lockOf(t_object *x) {
    void *m = nullptr;
    object_obex_lookup(x, syms().attrLock, &m);
    return m && isLiveObject(m) ? static_cast<MutexObject *>(m) : nullptr;
}

} // namespace

namespace tessel::object {

void attributeLockClassInit() {
    if (mutexClass) return;
    t_class *c = class_new("mutex_object", nullptr, reinterpret_cast<method>(mutexFree), int32_t(sizeof(MutexObject)),
                           nullptr, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    mutexClass = c;
}

} // namespace tessel::object

t_max_err object_attr_lock(void *p) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    MutexObject *m;
    {
        // Found and made under one hold: the first lock of an object may be
        // taken by two threads at once, and making it may make the obex.
        std::lock_guard<std::mutex> g(lockMaking);
        m = lockOf(x);
        if (!m) {
            m = mutexClass ? static_cast<MutexObject *>(object_alloc(mutexClass)) : nullptr;
            if (!m) return KERNEL_ERR_GENERIC;
            critical_new(&m->lock);
            if (object_obex_store(x, syms().attrLock, m) != KERNEL_ERR_NONE) {
                freeobject(&m->ob);
                return KERNEL_ERR_GENERIC;
            }
        }
    }
    critical_enter(m->lock);
    return KERNEL_ERR_NONE;
}

t_max_err object_attr_unlock(void *p) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    MutexObject *m;
    {
        std::lock_guard<std::mutex> g(lockMaking);
        m = lockOf(x);
    }
    if (!m) return KERNEL_ERR_GENERIC;
    critical_exit(m->lock);
    return KERNEL_ERR_NONE;
}
