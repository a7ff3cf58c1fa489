// The registry of named objects: namespace tables of registry records, the
// map from objects that have no obex record to their registration (the
// others keep it in their record), registration with its shared
// lifetime (a name held twice counts twice), finding by name, by single name
// and by pointer, and retain counts. Changes happen under the global lock;
// notifications and frees that a change causes run after it is left.
//
// A registration that ends is taken out of every table under the lock first,
// then told "free" and freed. A clash with an object of another class returns
// null and leaves the object to its caller; one with the same class hands
// back the registered object and frees the one given. PostsAfterLock carries
// error texts out of the lock too, since error subscribers are called out to.
// Each client keeps the list of servers it is attached to in its obex record,
// so freeing a client takes it out of every clients table; a client that
// cannot hold an obex is not attached. The obex record's registry fields are
// read without the lock by notification, so they are atomics.
#include "object/registry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kernel/diagnostics.h"
#include "kernel/hashtab.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/static_symbols.h"
#include "kernel/thread_state.h"
#include "object/liveness.h"
#include "object/notify.h"
#include "object/obex.h"
#include "platform/assertion.h"
#include "platform/debug_output.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

using tessel::kernel::postError;
using tessel::kernel::postMessage;

using namespace tessel::object;

namespace {

using GlobalGuard = std::lock_guard<tessel::platform::RecursiveMutex>;

struct PointerMapRecord {
    t_object ob;
    void *object;
    t_symbol *ns;
    t_symbol *name;
};

// Made at start-up, before other threads run; never freed.
t_hashtab *namespaceMap = nullptr;
t_hashtab *pointerMap = nullptr;
t_class *recordClass = nullptr;
t_class *pointerMapClass = nullptr;
// Only the making of namespace tables: two threads naming a new namespace
// at once must end up with one table.
std::mutex namespaceMaking;

constexpr size_t kSingleNamePart = 2048;

struct Names {
    t_symbol *nobox, *box, *weft, *dictionary, *free, *newcopy;
};
const Names &names() {
    static const Names n{gensym("nobox"), gensym("box"),  gensym("weft"),
                         gensym("dictionary"), gensym("free"), gensym("newcopy")};
    return n;
}

bool emptyName(t_symbol *s) { return !s || !s->s_name[0]; }

int32_t slotsFor(t_symbol *ns) {
    const Names &n = names();
    if (ns == n.box || ns == n.nobox) return 10007;
    if (ns == n.weft || ns == n.dictionary) return 1999;
    return 257;
}

t_hashtab *makeTable(int32_t slots, int32_t flags) {
    t_hashtab *t = hashtab_new(slots);
    // The registry's tables tell no one of their entries: nothing attaches
    // to them, and a notification would be a call out under the lock.
    if (t) hashtab_flags(t, flags | COLLFLAG_NONOTIFY);
    return t;
}

t_reg_object *lookupRecord(t_hashtab *table, t_symbol *name) {
    t_object *v = nullptr;
    if (!table || hashtab_lookup(table, name, &v) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_reg_object *>(v);
}

// "obj:" then a namespace up to the next ":" and a name; each part below
// 2,048 bytes.
bool splitSingleName(t_symbol *s, t_symbol **ns, t_symbol **name) {
    if (!s || std::strncmp(s->s_name, "obj:", 4) != 0) return false;
    const char *rest = s->s_name + 4;
    const char *colon = std::strchr(rest, ':');
    if (!colon) return false;
    size_t n = size_t(colon - rest);
    if (n >= kSingleNamePart || std::strlen(colon + 1) >= kSingleNamePart) return false;
    char nsText[kSingleNamePart];
    std::memcpy(nsText, rest, n);
    nsText[n] = 0;
    *ns = gensym(nsText);
    *name = gensym(colon + 1);
    return true;
}

t_object *registeredObjectLocked(t_symbol *ns, t_symbol *name) {
    TESSEL_ASSERT(tessel::kernel::globalLock().heldByCurrentThread());
    t_reg_object *rec = lookupRecord(reg_object_namespace_lookup(ns), name);
    return rec ? static_cast<t_object *>(rec->object) : nullptr;
}

// The name to look up for a name asked for in a namespace: a single name of
// a registered pair in the same namespace stands for its inner name; in
// another namespace it finds nothing (null, with the error).
t_symbol *resolveName(t_symbol *ns, t_symbol *s) {
    t_symbol *innerNs = nullptr, *inner = nullptr;
    if (!splitSingleName(s, &innerNs, &inner)) return s;
    bool registered;
    {
        GlobalGuard g(tessel::kernel::globalLock());
        registered = registeredObjectLocked(innerNs, inner) != nullptr;
    }
    if (!registered) return s;
    if (innerNs != ns) {
        postError("object_findregistered: looking for single sym registered object %s in namespace:%s, but found in %s",
                  s->s_name, ns ? ns->s_name : "", innerNs->s_name);
        return nullptr;
    }
    return inner;
}

void retainLocked(t_object *x) {
    TESSEL_ASSERT(tessel::kernel::globalLock().heldByCurrentThread());
    if (t_obex_record *r = object_obex_getreginfo(x))
        std::atomic_ref<int32_t>(r->retain_count).fetch_add(1, std::memory_order_acq_rel);
}

// A registration that ended under the lock. Its record is no longer
// reachable, so after the lock is left it is told "free" and freed without
// another thread seeing it.
struct EndedRegistration {
    t_object *object = nullptr;
    t_symbol *name = nullptr;
    t_reg_object *record = nullptr;
    t_object *pointerRecord = nullptr;

    void finish() {
        if (!object) return;
        std::vector<t_object *> clients;
        if (record && record->clients) {
            int32_t n = 0;
            t_symbol **keys = nullptr;
            hashtab_getkeys(record->clients, &n, &keys);
            for (int32_t i = 0; i < n; ++i) clients.push_back(reinterpret_cast<t_object *>(keys[i]));
            sysmem_freeptr(keys);
        }
        notifyEndedRegistration(object, name, names().free, clients.data(), clients.size());
        if (record) freeobject(&record->ob);
        if (pointerRecord) freeobject(pointerRecord);
        object = nullptr;
    }
    ~EndedRegistration() { finish(); }
};

enum class Unregistered { NotFound, GoesOn, Ended };

// One registration reference of a registered object goes, under the global
// lock. `exhausted` reports whether the object has no retains left.
// Registrations of objects that have no obex record are found only through
// the pointer map; counted so that freeing other such objects (hash-table
// entries, obex containers) skips that lookup.
std::atomic<int32_t> withoutRecord{0};
// Of those, the objects that had a place for an obex all the same (their
// record could not be made): only while there are some is an object with a
// place and no record looked for in the pointer map.
std::atomic<int32_t> withoutRecordPlaced{0};

void countWithoutRecord(t_object *x, int32_t delta) {
    withoutRecord.fetch_add(delta, std::memory_order_relaxed);
    if (obexHasPlace(x)) withoutRecordPlaced.fetch_add(delta, std::memory_order_relaxed);
}

// Whether an object without a record may be registered all the same.
bool mayBeRegisteredWithoutRecord(t_object *x) {
    if (withoutRecord.load(std::memory_order_relaxed) == 0) return false;
    return !obexHasPlace(x) || withoutRecordPlaced.load(std::memory_order_relaxed) > 0;
}

Unregistered unregisterLocked(t_object *x, bool &exhausted, PostsAfterLock &posts, EndedRegistration &ended) {
    TESSEL_ASSERT(tessel::kernel::globalLock().heldByCurrentThread());
    t_obex_record *r = object_obex_getreginfo(x);
    t_symbol *ns = nullptr, *name = nullptr;
    t_reg_object *rec = nullptr;
    if (r) {
        if (!(regFlags(r) & OBEX_FLAG_REGISTERED)) return Unregistered::NotFound;
        ns = regLoad(r->reg_namespace);
        name = regLoad(r->reg_name);
        rec = static_cast<t_reg_object *>(regLoad(r->reg_record));
    } else {
        t_object *v = nullptr;
        if (!mayBeRegisteredWithoutRecord(x) ||
            hashtab_lookup(pointerMap, reinterpret_cast<t_symbol *>(x), &v) != KERNEL_ERR_NONE || !v)
            return Unregistered::NotFound;
        auto *pm = reinterpret_cast<PointerMapRecord *>(v);
        ns = pm->ns;
        name = pm->name;
        rec = lookupRecord(reg_object_namespace_lookup(ns), name);
        if (!rec || rec->object != x) return Unregistered::NotFound;
    }
    t_hashtab *table = ns ? reg_object_namespace_lookup(ns) : nullptr;
    if (!name || !rec || lookupRecord(table, name) != rec) return Unregistered::NotFound;

    if (rec->count >= 2) {
        int32_t left = r ? std::atomic_ref<int32_t>(r->retain_count).fetch_sub(1, std::memory_order_acq_rel) - 1 : 1;
        if (left > 0) {
            --rec->count;
            exhausted = false;
        } else {
            exhausted = true;
        }
    } else {
        --rec->count;
        exhausted = true;
    }
    posts.diagnostic("unregistering: %s in %p. ref count now %d", name->s_name, static_cast<void *>(ns),
                     int(rec->count));
    if (rec->count > 0) return Unregistered::GoesOn;

    if (rec->clients) {
        int32_t n = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(rec->clients, &n, &keys);
        for (int32_t i = 0; i < n; ++i) removeServerLocked(reinterpret_cast<t_object *>(keys[i]), x);
        sysmem_freeptr(keys);
    }
    t_object *pm = nullptr;
    if (r) {
        regFlagsClear(r, OBEX_FLAG_REGISTERED | OBEX_FLAG_HAS_CLIENTS);
        regStore(r->reg_record, static_cast<void *>(nullptr));
        regStore(r->reg_namespace, static_cast<t_symbol *>(nullptr));
        regStore(r->reg_name, static_cast<t_symbol *>(nullptr));
    } else {
        countWithoutRecord(x, -1);
        if (hashtab_lookup(pointerMap, reinterpret_cast<t_symbol *>(x), &pm) == KERNEL_ERR_NONE)
            hashtab_chuckkey(pointerMap, reinterpret_cast<t_symbol *>(x));
    }
    hashtab_chuckkey(table, name);
    if (isUniqueName(name)) releaseUniqueName(name, posts);
    ended.object = x;
    ended.name = name;
    ended.record = rec;
    ended.pointerRecord = pm;
    return Unregistered::Ended;
}

// The pointer map holds the registrations of objects without a record
// only: an object with one finds its pair in its record, where the
// registry writes it under the same lock, so a second table kept in step
// (a record object and a table entry for every text field and box) would
// answer nothing the record does not.
void storeInPointerMap(t_object *x, t_symbol *ns, t_symbol *name, PostsAfterLock &posts) {
    auto *pm = pointerMapClass ? static_cast<PointerMapRecord *>(object_alloc(pointerMapClass)) : nullptr;
    if (pm) {
        pm->object = x;
        pm->ns = ns;
        pm->name = name;
    }
    if (!pm || hashtab_store(pointerMap, reinterpret_cast<t_symbol *>(x), &pm->ob) != KERNEL_ERR_NONE) {
        if (pm) freeobject(&pm->ob);
        posts.add(PostsAfterLock::Error, "object_register: could not create pointer map object for %s", name->s_name);
    }
}

void recordFree(t_reg_object *x) {
    if (x->clients && isLiveObject(x->clients)) freeobject(reinterpret_cast<t_object *>(x->clients));
    x->clients = nullptr;
}

void *registerIn(t_symbol *ns, t_hashtab *table, t_symbol *s, t_object *x) {
    PostsAfterLock posts;
    EndedRegistration ended;
    t_object *toFree = nullptr;
    t_object *result = nullptr;
    bool fresh = false;
    bool needCopy = false;
    {
        GlobalGuard g(tessel::kernel::globalLock());
        t_obex_record *r = object_obex_getreginfo(x);
        bool oldGoesOn = false;
        if (r && (regFlags(r) & OBEX_FLAG_REGISTERED)) {
            t_symbol *curNs = regLoad(r->reg_namespace);
            if (curNs != ns) {
                posts.add(PostsAfterLock::Error, "object_register: object already registered in %s, cannot reregister in %s",
                          curNs ? curNs->s_name : "", ns->s_name);
                return nullptr;
            }
            if (regLoad(r->reg_name) == s) {
                retainLocked(x);
                if (t_reg_object *rec = recordOfLocked(x)) ++rec->count;
                return x;
            }
            bool exhausted = false;
            oldGoesOn = unregisterLocked(x, exhausted, posts, ended) == Unregistered::GoesOn;
        }
        t_reg_object *rec = lookupRecord(table, s);
        if (rec && rec->object) {
            auto *held = static_cast<t_object *>(rec->object);
            // An object of another class is refused and left to its caller.
            if (object_classname(x) != object_classname(held)) return nullptr;
            if (held != x && !oldGoesOn) toFree = x;
            retainLocked(held);
            ++rec->count;
            result = held;
        } else if (oldGoesOn) {
            needCopy = true;
        } else {
            rec = recordClass ? static_cast<t_reg_object *>(object_alloc(recordClass)) : nullptr;
            if (!rec) return nullptr;
            rec->name = s;
            rec->object = x;
            rec->count = 1;
            if (!r) posts.add(PostsAfterLock::Error, "reg_object_new: no mobex for %s", s->s_name);
            if (hashtab_store(table, s, &rec->ob) != KERNEL_ERR_NONE) {
                freeobject(&rec->ob);
                return nullptr;
            }
            if (r) {
                regStore(r->reg_namespace, ns);
                regStore(r->reg_name, s);
                regStore(r->reg_record, static_cast<void *>(rec));
                regFlagsSet(r, OBEX_FLAG_REGISTERED);
            } else {
                countWithoutRecord(x, 1);
                storeInPointerMap(x, ns, s, posts);
            }
            result = x;
            fresh = true;
        }
    }
    ended.finish();
    if (toFree) freeobject(toFree);
    if (needCopy) {
        // Still registered under its old name: a copy takes the new one.
        auto *copy = static_cast<t_object *>(object_method(x, names().newcopy));
        return copy ? registerIn(ns, table, s, copy) : nullptr;
    }
    if (fresh) attachSubscribers(ns, s, result);
    return result;
}

} // namespace

namespace tessel::object {

// A name just drawn from symbol_unique taken by a fresh object that holds
// an obex record and no registration, in one hold of the lock: the steps
// registerIn takes for it, and, while no subscription was ever made (so no
// subscriber could be told of the name before the object hears itself),
// its attachment to itself (attachLocked's road for a client that is its
// server) in the same hold. Declined, with nothing changed, whenever any
// other road of registerIn's could be the one to take.
SelfRegistration registerUniqueAttachedToSelf(t_symbol *ns, t_hashtab *table, t_symbol *name, t_object *x,
                                              t_obex_record *r) {
    GlobalGuard g(tessel::kernel::globalLock());
    if (regFlags(r) & OBEX_FLAG_REGISTERED) return SelfRegistration::Declined;
    if (lookupRecord(table, name)) return SelfRegistration::Declined;
    auto *rec = recordClass ? static_cast<t_reg_object *>(object_alloc(recordClass)) : nullptr;
    if (!rec) return SelfRegistration::Declined;
    rec->name = name;
    rec->object = x;
    rec->count = 1;
    // The lookup above found no record, under the lock every registry
    // store takes.
    if (tessel::kernel::hashtabStoreNew(table, name, &rec->ob, 0) != KERNEL_ERR_NONE) {
        freeobject(&rec->ob);
        return SelfRegistration::Declined;
    }
    regStore(r->reg_namespace, ns);
    regStore(r->reg_name, name);
    regStore(r->reg_record, static_cast<void *>(rec));
    // Read after the record is in the table: a subscription made after
    // this read finds the object by its name when it attaches.
    if (subscriptionsMade()) {
        regFlagsSet(r, OBEX_FLAG_REGISTERED);
        return SelfRegistration::Registered;
    }
    regFlagsSet(r, OBEX_FLAG_REGISTERED | OBEX_FLAG_ATTACHED_TO_SELF);
    return SelfRegistration::AttachedToSelf;
}

bool objectMayBeRegisteredWithoutRecord(t_object *x) { return mayBeRegisteredWithoutRecord(x); }

void PostsAfterLock::add(Kind kind, const char *fmt, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    texts_.emplace_back(kind, text);
}

void PostsAfterLock::diagnostic(const char *fmt, ...) {
    if (!tessel::kernel::diagnosticsOn()) return;
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    texts_.emplace_back(Post, text);
}

void PostsAfterLock::flush() {
    for (auto &[kind, text] : texts_) {
        if (kind == Error) postError("%s", text.c_str());
        else postMessage("%s", text.c_str());
    }
    texts_.clear();
}

t_reg_object *recordOfLocked(t_object *x) {
    TESSEL_ASSERT(tessel::kernel::globalLock().heldByCurrentThread());
    t_obex_record *r = object_obex_getreginfo(x);
    if (!r || !(regFlags(r) & OBEX_FLAG_REGISTERED)) return nullptr;
    return static_cast<t_reg_object *>(regLoad(r->reg_record));
}

bool registryTablesInit() {
    if (namespaceMap) return true;
    namespaceMap = makeTable(0, 0);
    pointerMap = makeTable(3499, 0);
    return namespaceMap && pointerMap;
}

void registryClassesInit() {
    if (recordClass) return;
    t_class *c = class_new("reg_object", nullptr, reinterpret_cast<method>(recordFree), int32_t(sizeof(t_reg_object)),
                           nullptr, 0);
    if (!c) return;
    class_addattr(c, attr_offset_new("refcount", gensym("long"), ATTR_FLAG_USER_NO_GET | ATTR_FLAG_USER_NO_SET,
                                     nullptr, nullptr, int32_t(offsetof(t_reg_object, count))));
    class_register(names().nobox, c);
    t_class *p = class_new("reg_object_pmap", nullptr, nullptr, int32_t(sizeof(PointerMapRecord)), nullptr, 0);
    if (p) class_register(names().nobox, p);
    pointerMapClass = p;
    recordClass = c;
}

void registryDecrement(t_object *x) {
    PostsAfterLock posts;
    GlobalGuard g(tessel::kernel::globalLock());
    t_obex_record *r = object_obex_getreginfo(x);
    t_reg_object *rec = recordOfLocked(x);
    if (!rec || rec->count <= 1) return;
    --rec->count;
    t_symbol *name = regLoad(r->reg_name);
    posts.diagnostic("decrementing: %s in %p. ref count now %d", name ? name->s_name : "",
                     static_cast<void *>(regLoad(r->reg_namespace)), int(rec->count));
}

} // namespace tessel::object

t_hashtab *reg_object_namespace_lookup(t_symbol *ns) {
    if (emptyName(ns) || !namespaceMap) return nullptr;
    // A namespace's table, once made, stays its namespace's for good: those
    // of "nobox" and "box", asked for at every box and text field, are kept
    // once found.
    static std::atomic<t_hashtab *> nobox{nullptr}, box{nullptr};
    const Names &n = names();
    std::atomic<t_hashtab *> *kept = ns == n.nobox ? &nobox : ns == n.box ? &box : nullptr;
    if (kept)
        if (t_hashtab *t = kept->load(std::memory_order_acquire)) return t;
    t_object *t = nullptr;
    hashtab_lookup(namespaceMap, ns, &t);
    if (kept && t) kept->store(reinterpret_cast<t_hashtab *>(t), std::memory_order_release);
    return reinterpret_cast<t_hashtab *>(t);
}

t_hashtab *reg_object_namespace_findorcreate(t_symbol *ns) {
    if (emptyName(ns) || !namespaceMap) return nullptr;
    if (t_hashtab *t = reg_object_namespace_lookup(ns)) return t;
    std::lock_guard<std::mutex> g(namespaceMaking);
    if (t_hashtab *t = reg_object_namespace_lookup(ns)) return t;
    t_hashtab *t = makeTable(slotsFor(ns), 0);
    if (!t) return nullptr;
    if (hashtab_store(namespaceMap, ns, reinterpret_cast<t_object *>(t)) != KERNEL_ERR_NONE) {
        freeobject(reinterpret_cast<t_object *>(t));
        return nullptr;
    }
    return t;
}

t_reg_object *reg_object_findregistered(t_symbol *ns, t_symbol *s) {
    if (emptyName(s)) return nullptr;
    t_symbol *name = resolveName(ns, s);
    if (!name) return nullptr;
    t_hashtab *table = reg_object_namespace_findorcreate(ns);
    if (!table) return nullptr;
    GlobalGuard g(tessel::kernel::globalLock());
    return lookupRecord(table, name);
}

void *object_findregistered(t_symbol *ns, t_symbol *s) {
    if (emptyName(s)) return nullptr;
    t_symbol *name = resolveName(ns, s);
    if (!name) return nullptr;
    t_hashtab *table = reg_object_namespace_findorcreate(ns);
    if (!table) return nullptr;
    // The record is read under the lock: an unregistration on another thread
    // frees it.
    GlobalGuard g(tessel::kernel::globalLock());
    t_reg_object *rec = lookupRecord(table, name);
    return rec ? rec->object : nullptr;
}

t_max_err object_findregisteredbyptr(t_symbol **ns, t_symbol **s, void *x) {
    if (ns) *ns = nullptr;
    if (s) *s = nullptr;
    if (!s || !x || !pointerMap) return KERNEL_ERR_GENERIC;
    // Only a live object can be registered: a free ends the registration
    // before the memory goes.
    auto *o = static_cast<t_object *>(x);
    if (!isLiveObject(o)) return KERNEL_ERR_GENERIC;
    GlobalGuard g(tessel::kernel::globalLock());
    t_obex_record *r = obexRecordOfLiveObject(o);
    if (r && (regFlags(r) & OBEX_FLAG_REGISTERED)) {
        if (ns) *ns = regLoad(r->reg_namespace);
        *s = regLoad(r->reg_name);
        return KERNEL_ERR_NONE;
    }
    t_object *v = nullptr;
    if (!mayBeRegisteredWithoutRecord(o) ||
        hashtab_lookup(pointerMap, static_cast<t_symbol *>(x), &v) != KERNEL_ERR_NONE || !v)
        return KERNEL_ERR_GENERIC;
    auto *pm = reinterpret_cast<PointerMapRecord *>(v);
    if (ns) *ns = pm->ns;
    *s = pm->name;
    return KERNEL_ERR_NONE;
}

t_max_err object_register_getnames(t_symbol *ns, int32_t *count, t_symbol ***out) {
    if (emptyName(ns) || !count || !out) return KERNEL_ERR_GENERIC;
    *count = 0;
    *out = nullptr;
    t_hashtab *table = reg_object_namespace_findorcreate(ns);
    if (!table) return KERNEL_ERR_GENERIC;
    return hashtab_getkeys(table, count, out);
}

t_max_err reg_object_parse_objname(t_symbol *objname, t_symbol **ns, t_symbol **s) {
    if (ns) *ns = nullptr;
    if (s) *s = nullptr;
    t_symbol *innerNs = nullptr, *inner = nullptr;
    if (!splitSingleName(objname, &innerNs, &inner)) return KERNEL_ERR_GENERIC;
    {
        GlobalGuard g(tessel::kernel::globalLock());
        if (!registeredObjectLocked(innerNs, inner)) return KERNEL_ERR_GENERIC;
    }
    if (ns) *ns = innerNs;
    if (s) *s = inner;
    return KERNEL_ERR_NONE;
}

t_symbol *reg_object_objname(t_symbol *ns, t_symbol *s) {
    if (emptyName(ns) || emptyName(s) || !object_findregistered(ns, s)) return nullptr;
    char text[2048];
    int n = snprintf(text, sizeof text, "obj:%s:%s", ns->s_name, s->s_name);
    // A cut name would name another pair.
    if (n < 0 || size_t(n) >= sizeof text) return nullptr;
    return gensym(text);
}

void *object_register(t_symbol *ns, t_symbol *s, void *p) {
    auto *x = static_cast<t_object *>(p);
    // Only live objects: the registry keeps the pointer and frees it later.
    if (!x || !isLiveObject(x)) return nullptr;
    if (!tessel::object::obexEnforceRecord(x)) tessel::platform::debugOutput("trying to register object, but no obex pointer\n");
    if (s && !s->s_name[0]) {
        object_unregister(x);
        return x;
    }
    if (!s) s = symbol_unique();
    if (!ns) ns = names().nobox;
    if (tessel::kernel::diagnosticsOn()) postMessage("registering: %s in %p", s->s_name, static_cast<void *>(ns));
    if (std::strncmp(s->s_name, "obj:", 4) == 0) {
        postError("object_register: trying to register object using single symbol registered object syntax %s",
                  s->s_name);
        return x;
    }
    t_hashtab *table = reg_object_namespace_findorcreate(ns);
    if (!table) return nullptr;
    return registerIn(ns, table, s, x);
}

t_max_err object_unregister(void *p) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_NONE;
    t_obex_record *r = object_obex_getreginfo(x);
    bool exhausted = !r || regLoad(r->retain_count) <= 0;
    bool registered = r ? (regFlags(r) & OBEX_FLAG_REGISTERED) != 0 : mayBeRegisteredWithoutRecord(x);
    // Without a record and a registration there is nothing to end or tell.
    if (!r && !registered) return KERNEL_ERR_NONE;
    if (registered) {
        PostsAfterLock posts;
        EndedRegistration ended;
        Unregistered result;
        {
            GlobalGuard g(tessel::kernel::globalLock());
            result = unregisterLocked(x, exhausted, posts, ended);
        }
        if (result == Unregistered::GoesOn) return KERNEL_ERR_GENERIC;
        if (result == Unregistered::Ended) return KERNEL_ERR_NONE;
    }
    if (exhausted && isLiveObject(x)) {
        r = object_obex_getreginfo(x);
        if (r && (regFlags(r) & OBEX_FLAG_ATTACHED_TO_SELF)) object_notify(x, names().free, nullptr);
    }
    return KERNEL_ERR_NONE;
}

t_max_err object_retain(t_object *x) {
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    GlobalGuard g(tessel::kernel::globalLock());
    if (!tessel::object::obexEnforceRecord(x)) return KERNEL_ERR_GENERIC;
    retainLocked(x);
    return KERNEL_ERR_NONE;
}

t_max_err object_release(t_object *x) {
    if (x) object_free(x);
    return KERNEL_ERR_NONE;
}
