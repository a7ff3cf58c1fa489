// Hash tables: symbol- and integer-keyed tables, objects of class "hashtab".
// The table has no lock of its own: each slot list's lock guards its slot,
// and a store looks up and inserts under one hold of it.
//
// Slot lists are published once with release order and read without a lock.
// A lookup first asks its slot's record (hashtab_mirror.h), which every
// change of the slot rewrites under the list's lock, and walks the list
// only when the record cannot answer. A table makes its records once it
// has been looked up often (kLookupsBeforeRecords in hashtab.h).
#include "kernel/hashtab.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "kernel/collection_classes.h"
#include "kernel/hashtab_mirror.h"
#include "kernel/linklist.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/object_alloc.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

using namespace tessel::kernel;

namespace {

t_class *hashtabClass = nullptr;
t_class *entryClass = nullptr;
t_symbol *symEntryNew = nullptr;
t_symbol *symEntryFree = nullptr;
t_symbol *symTableFree = nullptr;

constexpr int32_t kNotOwned = COLLFLAG_REF | COLLFLAG_DATA;

bool owned(int32_t tableFlags, int32_t entryFlags) { return !((tableFlags | entryFlags) & kNotOwned); }
bool silent(int32_t tableFlags, int32_t entryFlags) { return (tableFlags | entryFlags) & COLLFLAG_NONOTIFY; }

// Frees an owned value: a memory block when either flag word says so, else
// an object, and only a live one.
void freeValue(t_object *value, int32_t tableFlags, int32_t entryFlags) {
    if (!value) return;
    if ((tableFlags | entryFlags) & COLLFLAG_MEMORY) sysmem_freeptr(value);
    else if (tessel::object::isLiveObject(value)) freeobject(value);
}

uint32_t slotIndex(const t_hashtab *x, const t_symbol *key) {
    return uint32_t(reinterpret_cast<uintptr_t>(key)) % uint32_t(x->slotcount);
}

// Slot lists appear once and stay until clear or free; lookups read the slot
// without a lock, so a new list is published with release order and read
// with acquire order (its fields are set before it is seen).
t_linklist *slotList(const t_hashtab *x, uint32_t slot) {
    return std::atomic_ref<t_linklist *>(x->slots[slot]).load(std::memory_order_acquire);
}

t_linklist *slotListFor(const t_hashtab *x, const t_symbol *key) { return slotList(x, slotIndex(x, key)); }

// The table's lookup records, or null while it has none. Sequentially
// consistent, as their publication is: a store that makes a slot's list and
// then finds no records is seen by the records' maker (makeLookupRecords).
SlotMirror *mirrorsOf(const t_hashtab *x) {
    return std::atomic_ref<SlotMirror *>(const_cast<t_hashtab *>(x)->mirrors).load(std::memory_order_seq_cst);
}

// The lookup record of a key's slot; null for a table without records.
SlotMirror *mirrorFor(t_hashtab *x, const t_symbol *key) {
    SlotMirror *m = mirrorsOf(x);
    return m ? m + slotIndex(x, key) : nullptr;
}

void describeSlot(t_hashtab *x, const t_symbol *key, t_linklist *list) {
    if (SlotMirror *m = mirrorFor(x, key)) mirrorDescribe(*m, list);
}

// The slot list of a key, made when missing. Two threads making the same
// slot's list at once keep one; the other is freed unused.
t_linklist *slotListForStore(t_hashtab *x, const t_symbol *key) {
    uint32_t slot = slotIndex(x, key);
    t_linklist *list = slotList(x, slot);
    if (list) return list;
    t_linklist *fresh = linklist_new();
    if (!fresh) return nullptr;
    if (tessel::kernel::allocationsWatched()) [[unlikely]]
        tessel::kernel::noteLastingBlock(fresh); // it stays for the table's life
    if (x->readonly) linklist_readonly(fresh, 1);
    if (std::atomic_ref<t_linklist *>(x->slots[slot])
            .compare_exchange_strong(list, fresh, std::memory_order_seq_cst, std::memory_order_acquire))
        return fresh;
    freeobject(&fresh->ob);
    return list;
}

bool usable(const t_hashtab *x) { return x && x->slots; }

std::atomic<HashtabNotifyObserver> notifyObserver{nullptr};

// Sent on the calling thread with no slot lock held.
void notify(t_hashtab *x, t_symbol *message, void *data) {
    object_notify(x, message, data);
    if (HashtabNotifyObserver observe = notifyObserver.load(std::memory_order_acquire)) observe(x, message, data);
}

// The store of every store function, in one hold of the slot's lock.
// replace: an existing entry gets the new value and flags, its old value
// freed when owned; else (store_safe) only the value changes. knownNew: the
// caller knows the key is not in the table, so the slot is not searched.
t_max_err storeEntry(t_hashtab *x, t_symbol *key, t_object *value, int32_t flags, bool replace,
                     bool knownNew = false) {
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    t_linklist *list = slotListForStore(x, key);
    if (!list) return KERNEL_ERR_GENERIC;
    t_object *doomed = nullptr;
    int32_t doomedFlags = 0;
    int32_t storedFlags;
    {
        ListLock lock(list);
        _llelem *node = knownNew ? nullptr : findSlotKeyLocked(list, key);
        if (node) {
            auto *e = static_cast<t_hashtab_entry *>(node->thing);
            if (replace) {
                // Storing the very value a key holds keeps it.
                if (e->value != value && owned(x->flags, e->flags)) {
                    doomed = e->value;
                    doomedFlags = e->flags;
                }
                e->flags = flags;
            }
            e->value = value;
            storedFlags = e->flags;
        } else {
            t_hashtab_entry *e = hashtab_entry_create(key, value, flags);
            if (!e) return KERNEL_ERR_GENERIC;
            e->owner = x;
            if (!appendKeyedLocked(list, e, key)) {
                e->value = nullptr; // the caller keeps the value of a failed store
                lock.unlock();
                freeobject(&e->ob);
                return KERNEL_ERR_GENERIC;
            }
            storedFlags = flags;
        }
        describeSlot(x, key, list);
    }
    // Freed after the hold: a free method never runs under a kernel lock.
    freeValue(doomed, x->flags, doomedFlags);
    if (!silent(x->flags, storedFlags)) notify(x, symEntryNew, key);
    return KERNEL_ERR_NONE;
}

// Reads one entry's fields under its slot's lock.
template <typename Read>
bool readEntry(t_hashtab *x, t_symbol *key, Read read) {
    if (!usable(x)) return false;
    t_linklist *list = slotListFor(x, key);
    if (!list) return false;
    ListLock lock(list);
    _llelem *node = findSlotKeyLocked(list, key);
    if (!node) return false;
    read(static_cast<t_hashtab_entry *>(node->thing));
    return true;
}

// Removes a key. Listeners of "hashtab_entry_free" are told first, with the
// entry still findable; the entry is then taken out by identity, so an entry
// that another thread replaced or removed meanwhile is left alone.
t_max_err removeKey(t_hashtab *x, t_symbol *key, bool chuck) {
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    t_linklist *list = slotListFor(x, key);
    if (!list) return KERNEL_ERR_GENERIC;
    t_hashtab_entry *entry = nullptr;
    bool tell;
    {
        Reaper reaper; // declared first: frees the entry after the lock is left
        ListLock lock(list);
        _llelem *node = findSlotKeyLocked(list, key);
        if (!node) return KERNEL_ERR_GENERIC;
        entry = static_cast<t_hashtab_entry *>(node->thing);
        if (!chuck && !owned(x->flags, entry->flags)) entry->value = nullptr;
        tell = !silent(x->flags, entry->flags);
        if (!tell) {
            if (chuck) entry->value = nullptr;
            removeLocked(list, node, true, reaper);
        }
        describeSlot(x, key, list);
    }
    if (!tell) return KERNEL_ERR_NONE;
    notify(x, symEntryFree, key);
    Reaper reaper;
    ListLock lock(list);
    _llelem *node = findNodeLocked(list, entry);
    if (node && entry->key == key) {
        if (chuck) entry->value = nullptr;
        removeLocked(list, node, true, reaper);
    }
    describeSlot(x, key, list);
    return KERNEL_ERR_NONE;
}

// Counts a walk over the table's slot lists for its duration.
class TableWalk {
public:
    explicit TableWalk(t_hashtab *x) : x_(x) { std::atomic_ref<int32_t>(x_->walking).fetch_add(1, std::memory_order_acq_rel); }
    ~TableWalk() { std::atomic_ref<int32_t>(x_->walking).fetch_sub(1, std::memory_order_acq_rel); }
    TableWalk(const TableWalk &) = delete;
    TableWalk &operator=(const TableWalk &) = delete;

private:
    t_hashtab *x_;
};

// Frees every slot list, and with them the entries and owned values; each
// slot's record is forgotten before its entries go.
void freeSlotLists(t_hashtab *x) {
    for (int32_t i = 0; i < x->slotcount; ++i) {
        t_linklist *list = std::atomic_ref<t_linklist *>(x->slots[i]).exchange(nullptr, std::memory_order_acq_rel);
        if (!list) continue;
        if (SlotMirror *m = mirrorsOf(x)) mirrorForget(m[i]);
        freeobject(&list->ob);
    }
}

// Every record forgets its list: lookups walk the lists meanwhile.
void forgetMirrors(t_hashtab *x) {
    SlotMirror *m = mirrorsOf(x);
    if (!m) return;
    for (int32_t i = 0; i < x->slotcount; ++i) mirrorForget(m[i]);
}

struct ForwardCall {
    t_symbol *msg;
    void *p[8];
};

void *forwardEntry(t_hashtab_entry *e, ForwardCall *c) {
    if (!e->value || ((e->flags | (e->owner ? e->owner->flags : 0)) & (COLLFLAG_DATA | COLLFLAG_MEMORY))) return nullptr;
    if (!tessel::object::isLiveObject(e->value)) return nullptr;
    return object_method_imp(e->value, c->msg, c->p[0], c->p[1], c->p[2], c->p[3], c->p[4], c->p[5], c->p[6],
                             c->p[7]);
}

struct ObjfunCall {
    method fun;
    void *arg;
};

void *objfunEntry(t_hashtab_entry *e, ObjfunCall *c) { return hashtab_entry_objfun(e, c->fun, c->arg); }

struct MatchCall {
    t_cmpfn match;
    void *data;
};

t_atom_long matchEntry(void *entry, void *call) {
    auto *e = static_cast<t_hashtab_entry *>(entry);
    auto *c = static_cast<MatchCall *>(call);
    return c->match(e->value, c->data);
}

void *methodallMessage(t_hashtab *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                       void *p7) {
    return reinterpret_cast<void *>(hashtab_methodall_imp(x, s, p1, p2, p3, p4, p5, p6, p7, nullptr));
}

// The keys of the table in slot order, at most capacity of them, written
// into keys: the count written; more is set when a key was left out.
int32_t copyKeys(t_hashtab *x, t_symbol **keys, int32_t capacity, bool *more) {
    int32_t written = 0;
    for (int32_t i = 0; i < x->slotcount; ++i) {
        t_linklist *list = slotList(x, uint32_t(i));
        if (!list) continue;
        ListLock lock(list);
        for (_llelem *node = list->head; node; node = node->next) {
            if (node->marked || !node->thing) continue;
            if (written == capacity) {
                *more = true;
                return written;
            }
            keys[written++] = static_cast<t_hashtab_entry *>(node->thing)->key;
        }
    }
    return written;
}

} // namespace

namespace tessel::kernel {
t_max_err hashtabStoreNew(t_hashtab *x, t_symbol *key, t_object *value, int32_t flags) {
    return storeEntry(x, key, value, flags, true, true);
}
int32_t hashtabKeysInto(t_hashtab *x, t_symbol **keys, int32_t capacity) {
    if (!usable(x)) return 0;
    bool more = false;
    int32_t written = copyKeys(x, keys, capacity, &more);
    return more ? -1 : written;
}

void hashtabPrefetchSlot(const t_hashtab *x, const t_symbol *key, bool list) {
    if (!x || x->slotcount <= 0 || !x->slots) return;
    const uint32_t slot = slotIndex(x, key);
    if (!list) {
        __builtin_prefetch(x->slots + slot);
        if (SlotMirror *m = mirrorsOf(x)) __builtin_prefetch(m + slot);
        return;
    }
    // A prefetch reads nothing, so a list freed meanwhile is no matter.
    if (t_linklist *l = slotList(x, slot))
        for (size_t at = 0; at < sizeof(t_linklist); at += 64) __builtin_prefetch(reinterpret_cast<char *>(l) + at, 1);
}

void setHashtabNotifyObserver(HashtabNotifyObserver observer) { notifyObserver.store(observer, std::memory_order_release); }
} // namespace tessel::kernel

// ---- entries ----

t_hashtab_entry *hashtab_entry_create(t_symbol *key, t_object *value, int32_t flags) {
    if (!entryClass) hashtab_initclass();
    auto *x = static_cast<t_hashtab_entry *>(object_alloc(entryClass));
    if (!x) return nullptr;
    x->key = key;
    x->value = value;
    x->flags = flags;
    x->owner = nullptr;
    return x;
}

// Frees the value only when it is owned by both flag words: a memory block
// when either has COLLFLAG_MEMORY, else a live object.
void hashtab_entry_destroy(t_hashtab_entry *x) {
    int32_t tableFlags = x->owner ? x->owner->flags : 0;
    if (x->value && owned(tableFlags, x->flags)) freeValue(x->value, tableFlags, x->flags);
    x->value = nullptr;
    x->flags = 0;
    x->owner = nullptr;
}

void *hashtab_entry_forward(t_hashtab_entry *x, t_symbol *msg, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7) {
    if (!x || !msg) return nullptr;
    ForwardCall call{msg, {p1, p2, p3, p4, p5, p6, p7, nullptr}};
    return forwardEntry(x, &call);
}

// Values that the flags declare not to be objects (integers, symbols, foreign
// data, memory blocks) are not probed: reading an integer as an address
// would fault.
void *hashtab_entry_objfun(t_hashtab_entry *x, method fun, void *arg) {
    if (!x || !fun || !x->value) return nullptr;
    int32_t flags = x->flags | (x->owner ? x->owner->flags : 0);
    if (flags & (COLLFLAG_DATA | COLLFLAG_MEMORY)) return nullptr;
    if (tessel::object::isLiveObject(x->value)) fun(x->value, arg);
    return nullptr;
}

void *hashtab_entry_clearvalue(t_hashtab_entry *x, void *) {
    if (x) x->value = nullptr;
    return nullptr;
}

// ---- tables ----

void hashtab_initclass() {
    static std::once_flag once;
    std::call_once(once, [] {
        symEntryNew = gensym("hashtab_entry_new");
        symEntryFree = gensym("hashtab_entry_free");
        symTableFree = gensym("hashtab_free");

        t_class *c = class_new("hashtab", reinterpret_cast<method>(hashtab_new),
                               reinterpret_cast<method>(hashtab_destroy), int32_t(sizeof(t_hashtab)), nullptr,
                               ATOMTYPE_CANT, 0);
        t_class *e = class_new("hashtab_entry", reinterpret_cast<method>(hashtab_entry_create),
                               reinterpret_cast<method>(hashtab_entry_destroy), int32_t(sizeof(t_hashtab_entry)),
                               nullptr, ATOMTYPE_CANT, 0);
        if (!c || !e) return;
        // The constructors set every field.
        c->flags |= CLASS_FLAG_DO_NOT_ZERO;
        e->flags |= CLASS_FLAG_DO_NOT_ZERO;
        struct Message {
            const char *name;
            method fn;
        };
        const Message messages[] = {
            {"store", reinterpret_cast<method>(hashtab_store)},
            {"storeflags", reinterpret_cast<method>(hashtab_storeflags)},
            {"lookup", reinterpret_cast<method>(hashtab_lookup)},
            {"lookupflags", reinterpret_cast<method>(hashtab_lookupflags)},
            {"lookupentry", reinterpret_cast<method>(hashtab_lookupentry)},
            {"delete", reinterpret_cast<method>(hashtab_delete)},
            {"chuckkey", reinterpret_cast<method>(hashtab_chuckkey)},
            {"clear", reinterpret_cast<method>(hashtab_clear)},
            {"chuck", reinterpret_cast<method>(hashtab_chuck)},
            {"getsize", reinterpret_cast<method>(hashtab_getsize)},
            {"getkeys", reinterpret_cast<method>(hashtab_getkeys)},
            {"funall", reinterpret_cast<method>(hashtab_funall)},
            {"funall_sorted", reinterpret_cast<method>(hashtab_funall_sorted)},
            {"objfunall", reinterpret_cast<method>(hashtab_objfunall)},
            {"methodall", reinterpret_cast<method>(methodallMessage)},
            {"findfirst", reinterpret_cast<method>(hashtab_findfirst)},
            {"tolinklist", reinterpret_cast<method>(hashtab_tolinklist)},
            {"print", reinterpret_cast<method>(hashtab_print)},
            {"readonly", reinterpret_cast<method>(hashtab_readonly)},
            {"flags", reinterpret_cast<method>(hashtab_flags)},
            {"getflags", reinterpret_cast<method>(hashtab_getflags)},
            {"keyflags", reinterpret_cast<method>(hashtab_keyflags)},
            {"getkeyflags", reinterpret_cast<method>(hashtab_getkeyflags)},
            {"class_hashtab", reinterpret_cast<method>(method_true)},
        };
        for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
        class_addmethod(e, reinterpret_cast<method>(hashtab_entry_forward), "forward", ATOMTYPE_CANT, 0);
        class_addmethod(e, reinterpret_cast<method>(hashtab_entry_objfun), "objfun", ATOMTYPE_CANT, 0);
        t_symbol *nobox = gensym("nobox");
        class_register(nobox, c);
        class_register(nobox, e);
        hashtabClass = c;
        entryClass = e;
    });
}

namespace {

// A small table keeps its slot array at the end of its own block: every
// object's store, every registry namespace and client list is one, and a
// load of 5,000 boxes makes 25,000 of them, each a second block to make and
// free. A larger array has a block of its own.
constexpr int32_t kSlotsInBlockUpTo = 61;

// The per-object stores (the obex, an object's own attributes) are tables
// of three slots or fewer, one for nearly every object: they keep no lookup
// records, which would add a third to their size. The tables of classes,
// attributes and namespaces, which take most lookups, have them once they
// are looked up often (kLookupsBeforeRecords).
constexpr int32_t kMirroredFromSlots = 5;

bool mirrored(int32_t slotcount) { return slotcount >= kMirroredFromSlots; }

uint64_t slotBytes(int32_t slotcount) { return sizeof(t_linklist *) * uint64_t(slotcount); }

t_linklist **slotsInBlock(t_hashtab *x) {
    const uint64_t block = tessel::kernel::headerOf(x)->size, bytes = slotBytes(x->slotcount);
    return block > bytes ? reinterpret_cast<t_linklist **>(reinterpret_cast<char *>(x) + (block - bytes)) : nullptr;
}

// Held while a table's records are made, and by a clear inside a walk,
// which must not see them appear halfway. Recursive: a value the clear
// frees may look a table up.
std::recursive_mutex &recordsMaking() {
    static auto *m = new std::recursive_mutex; // never destroyed: tables are freed at exit
    return *m;
}

// Makes a table's lookup records, each describing its slot. They are
// published first, all forgotten (lookups walk), so that no change made
// after the publication goes unwritten: a store that changes a slot under
// its lock after it sees them writes the record itself; one before, the
// description below sees. A slot without a list is described as empty only
// if it still has none while its record is held: a store that made the list
// meanwhile and saw no records leaves it forgotten for the walk to answer.
// Records stay until the table is freed; a table makes one set.
void makeLookupRecords(t_hashtab *x) {
    std::lock_guard<std::recursive_mutex> g(recordsMaking());
    if (mirrorsOf(x)) return;
    auto *m = reinterpret_cast<SlotMirror *>(sysmem_newptr(sizeof(SlotMirror) * uint64_t(x->slotcount)));
    if (!m) return; // the walk answers, as before the count
    if (tessel::kernel::allocationsWatched()) [[unlikely]]
        tessel::kernel::noteLastingBlock(m); // it stays for the table's life
    for (int32_t i = 0; i < x->slotcount; ++i) m[i] = SlotMirror{0, kMirrorForgotten, {}, {}};
    std::atomic_ref<SlotMirror *>(x->mirrors).store(m, std::memory_order_seq_cst);
    for (int32_t i = 0; i < x->slotcount; ++i) {
        if (t_linklist *list = std::atomic_ref<t_linklist *>(x->slots[i]).load(std::memory_order_seq_cst)) {
            ListLock lock(list);
            mirrorDescribe(m[i], list);
        } else {
            mirrorDescribeEmptyIfNoList(m[i], &x->slots[i]);
        }
    }
}

// Counts a lookup of a table without records, and makes them at the count.
// Every count is one more than a count seen, so some lookup reaches it; a
// table whose records could not be had counts no further.
void countLookup(t_hashtab *x) {
    if (!mirrored(x->slotcount)) return;
    std::atomic_ref<int32_t> lookups(x->lookups);
    const int32_t seen = lookups.load(std::memory_order_relaxed);
    if (seen >= kLookupsBeforeRecords) return;
    lookups.store(seen + 1, std::memory_order_relaxed);
    if (seen + 1 == kLookupsBeforeRecords) makeLookupRecords(x);
}

} // namespace

t_hashtab *hashtab_new(int32_t slotcount) { return tessel::kernel::hashtabNewWithRoom(slotcount, 0); }

t_hashtab *tessel::kernel::hashtabNewWithRoom(int32_t slotcount, uint64_t room) {
    if (!hashtabClass) hashtab_initclass();
    if (slotcount <= 0) slotcount = 59;
    else if (!(slotcount & 1)) ++slotcount; // the largest even count plus one is INT32_MAX
    const bool inBlock = slotcount <= kSlotsInBlockUpTo;
    auto *x = static_cast<t_hashtab *>(
        tessel::object::objectAllocWithExtra(hashtabClass, room + (inBlock ? slotBytes(slotcount) : 0)));
    if (!x) return nullptr;
    if (room) std::memset(hashtabRoom(x), 0, room);
    x->slotcount = slotcount;
    x->readonly = 0;
    x->flags = 0;
    x->reserved = nullptr;
    x->walking = 0;
    x->mirrors = nullptr;
    x->lookups = 0;
    if (inBlock) {
        x->slots = slotsInBlock(x);
        std::memset(x->slots, 0, slotBytes(slotcount));
        return x;
    }
    x->slots = reinterpret_cast<t_linklist **>(sysmem_newptrclear(slotBytes(slotcount)));
    if (!x->slots) {
        freeobject(&x->ob); // a table without slots frees nothing and tells no one
        return nullptr;
    }
    return x;
}

void hashtab_destroy(t_hashtab *x) {
    if (!x->slots) return;
    freeSlotLists(x);
    if (x->slots != slotsInBlock(x)) sysmem_freeptr(x->slots);
    x->slots = nullptr;
    sysmem_freeptr(mirrorsOf(x));
    x->mirrors = nullptr;
    if (!silent(x->flags, 0)) notify(x, symTableFree, nullptr);
}

t_max_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val) { return storeEntry(x, key, val, 0, true); }

t_max_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, int32_t flags) {
    return storeEntry(x, key, val, flags, true);
}

t_max_err hashtab_storesym(t_hashtab *x, t_symbol *key, t_symbol *val) {
    return storeEntry(x, key, reinterpret_cast<t_object *>(val), COLLFLAG_DATA, true);
}

t_max_err hashtab_storelong(t_hashtab *x, t_symbol *key, t_atom_long val) {
    return storeEntry(x, key, reinterpret_cast<t_object *>(val), COLLFLAG_DATA, true);
}

t_max_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val) { return storeEntry(x, key, val, 0, false); }

t_max_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val) {
    if (!val) return KERNEL_ERR_GENERIC;
    *val = nullptr;
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    if (SlotMirror *m = mirrorFor(x, key)) {
        switch (mirrorLookup(*m, key, val)) {
        case MirrorAnswer::Found: return KERNEL_ERR_NONE;
        case MirrorAnswer::Absent: return KERNEL_ERR_GENERIC;
        case MirrorAnswer::Unsure: break;
        }
    } else {
        countLookup(x);
    }
    return readEntry(x, key, [&](t_hashtab_entry *e) { *val = e->value; }) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

bool tessel::kernel::hashtabSlotStamp(const t_hashtab *x, const t_symbol *key, uint32_t *stamp) {
    SlotMirror *records = usable(x) ? mirrorsOf(x) : nullptr;
    if (!records) return false;
    SlotMirror &m = records[slotIndex(x, key)];
    std::atomic_ref<uint32_t> seq(m.seq);
    const uint32_t before = seq.load(std::memory_order_acquire);
    if (before & 1) return false;
    const uint32_t count = std::atomic_ref<uint32_t>(m.count).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq.load(std::memory_order_relaxed) != before || count == kMirrorForgotten) return false;
    *stamp = before;
    return true;
}

t_max_err hashtab_lookupsym(t_hashtab *x, t_symbol *key, t_symbol **val) {
    return hashtab_lookup(x, key, reinterpret_cast<t_object **>(val));
}

t_max_err hashtab_lookuplong(t_hashtab *x, t_symbol *key, t_atom_long *val) {
    if (!val) return KERNEL_ERR_GENERIC;
    *val = 0;
    return readEntry(x, key, [&](t_hashtab_entry *e) { *val = reinterpret_cast<t_atom_long>(e->value); })
               ? KERNEL_ERR_NONE
               : KERNEL_ERR_GENERIC;
}

t_max_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, int32_t *flags) {
    if (!val || !flags) return KERNEL_ERR_GENERIC;
    *val = nullptr;
    *flags = 0;
    return readEntry(x, key,
                     [&](t_hashtab_entry *e) {
                         *val = e->value;
                         *flags = e->flags;
                     })
               ? KERNEL_ERR_NONE
               : KERNEL_ERR_GENERIC;
}

t_max_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry) {
    if (!entry) return KERNEL_ERR_GENERIC;
    *entry = nullptr;
    return readEntry(x, key, [&](t_hashtab_entry *e) { *entry = e; }) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err hashtab_delete(t_hashtab *x, t_symbol *key) { return removeKey(x, key, false); }
t_max_err hashtab_chuckkey(t_hashtab *x, t_symbol *key) { return removeKey(x, key, true); }

t_max_err hashtab_clear(t_hashtab *x) {
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    // A walk (a funall whose function clears, say) stands on the slot
    // lists: they are emptied, which is safe under an iteration, and kept.
    if (std::atomic_ref<int32_t>(x->walking).load(std::memory_order_acquire) > 0) {
        std::lock_guard<std::recursive_mutex> g(recordsMaking());
        for (int32_t i = 0; i < x->slotcount; ++i) {
            t_linklist *list = slotList(x, uint32_t(i));
            if (!list) continue;
            // The clear frees entries after leaving the list's lock; the
            // record is forgotten first and describes the list again after
            // (records made by a lookup among the frees describe it cleared).
            if (SlotMirror *m = mirrorsOf(x)) {
                ListLock lock(list);
                mirrorForget(m[i]);
            }
            linklist_clear(list);
            if (SlotMirror *m = mirrorsOf(x)) {
                ListLock lock(list);
                mirrorDescribe(m[i], list);
            }
        }
    } else {
        freeSlotLists(x);
    }
    if (!silent(x->flags, 0)) notify(x, symTableFree, nullptr);
    return KERNEL_ERR_NONE;
}

// The values stay the caller's. "hashtab_free" is told while the table is
// still registered, so attached clients hear it; the free method then stays
// silent, so it is told once.
t_max_err hashtab_chuck(t_hashtab *x) {
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    // The values are cleared in the entries alone: lookups walk the lists
    // from here on (a client told "hashtab_free" finds them cleared).
    forgetMirrors(x);
    hashtab_funall(x, reinterpret_cast<method>(hashtab_entry_clearvalue), nullptr);
    if (!silent(x->flags, 0)) notify(x, symTableFree, nullptr);
    x->flags |= COLLFLAG_NONOTIFY;
    freeobject(&x->ob);
    return KERNEL_ERR_NONE;
}

t_atom_long hashtab_getsize(t_hashtab *x) {
    if (!usable(x)) return 0;
    t_atom_long n = 0;
    for (int32_t i = 0; i < x->slotcount; ++i)
        if (t_linklist *list = slotList(x, uint32_t(i))) n += linklist_getsize(list);
    return n;
}

t_max_err hashtab_getkeys(t_hashtab *x, int32_t *kc, t_symbol ***kv) {
    if (!kc || !kv) return KERNEL_ERR_NONE;
    bool callerArray = *kc > 0 && *kv;
    if (!usable(x)) {
        *kc = 0;
        *kv = nullptr;
        return KERNEL_ERR_NONE;
    }
    t_atom_long n = hashtab_getsize(x);
    if (n == 0) {
        *kc = 0;
        *kv = nullptr;
        return KERNEL_ERR_NONE;
    }
    int32_t capacity;
    t_symbol **keys;
    if (callerArray) {
        capacity = *kc;
        keys = *kv;
    } else {
        capacity = n > INT32_MAX ? INT32_MAX : int32_t(n);
        keys = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * uint64_t(capacity)));
        if (!keys) {
            *kc = 0;
            *kv = nullptr;
            return KERNEL_ERR_NONE;
        }
    }
    // Entries may come and go between the count and the copy: at most
    // capacity keys are written, and the count says how many.
    bool more = false;
    int32_t written = copyKeys(x, keys, capacity, &more);
    *kc = written;
    *kv = keys;
    return KERNEL_ERR_NONE;
}

t_max_err hashtab_funall(t_hashtab *x, method fun, void *arg) {
    if (!usable(x) || !fun) return KERNEL_ERR_NONE;
    TableWalk walk(x);
    for (int32_t i = 0; i < x->slotcount; ++i)
        if (t_linklist *list = slotList(x, uint32_t(i))) linklist_funall(list, fun, arg);
    return KERNEL_ERR_NONE;
}

// The entries are sorted in a list of their own; each call then reaches its
// entry through the slot list, found again by key, so a called function may
// delete other keys without leaving the walk a freed entry.
t_max_err hashtab_funall_sorted(t_hashtab *x, method fun, void *arg, t_cmpfn cmpfn) {
    if (!usable(x) || !fun || !cmpfn) return KERNEL_ERR_NONE;
    t_linklist *entries = hashtab_makeentrylist(x);
    if (!entries) return KERNEL_ERR_NONE;
    linklist_sort(entries, cmpfn);
    int32_t n = int32_t(linklist_getsize(entries));
    auto **keys = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * uint64_t(n > 0 ? n : 1)));
    int32_t k = 0;
    if (keys) {
        ListLock lock(entries);
        for (_llelem *node = entries->head; node && k < n; node = node->next)
            if (!node->marked) keys[k++] = static_cast<t_hashtab_entry *>(node->thing)->key;
    }
    linklist_chuck(entries);
    TableWalk walk(x);
    for (int32_t i = 0; i < k; ++i)
        if (t_linklist *list = slotListFor(x, keys[i])) visitKey(list, keys[i], fun, arg);
    sysmem_freeptr(keys);
    return KERNEL_ERR_NONE;
}

t_max_err hashtab_objfunall(t_hashtab *x, method fun, void *arg) {
    if (!usable(x) || !fun) return KERNEL_ERR_NONE;
    ObjfunCall call{fun, arg};
    return hashtab_funall(x, reinterpret_cast<method>(objfunEntry), &call);
}

t_max_err(hashtab_methodall)(t_hashtab *x, t_symbol *s, ...) {
    va_list ap;
    va_start(ap, s);
    void *w[8];
    for (auto &p : w) p = va_arg(ap, void *);
    va_end(ap);
    return hashtab_methodall_imp(x, s, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
}

// Every entry forwards the message to its value, as its "forward" message
// does; called directly so that all eight arguments reach the value.
t_max_err hashtab_methodall_imp(void *hx, void *sym, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                                void *p7, void *p8) {
    auto *x = static_cast<t_hashtab *>(hx);
    if (!usable(x) || !sym) return KERNEL_ERR_NONE;
    ForwardCall call{static_cast<t_symbol *>(sym), {p1, p2, p3, p4, p5, p6, p7, p8}};
    return hashtab_funall(x, reinterpret_cast<method>(forwardEntry), &call);
}

t_max_err hashtab_findfirst(t_hashtab *x, void **o, t_cmpfn cmpfn, void *cmpdata) {
    if (o) *o = nullptr;
    if (!usable(x) || !o || !cmpfn) return KERNEL_ERR_GENERIC;
    MatchCall call{cmpfn, cmpdata};
    for (int32_t i = 0; i < x->slotcount; ++i) {
        t_linklist *list = slotList(x, uint32_t(i));
        if (!list) continue;
        void *entry = nullptr;
        if (linklist_findfirst(list, &entry, matchEntry, &call) >= 0 && entry) {
            // The entry may go once its list is left; its value is read under the lock.
            ListLock lock(list);
            if (findNodeLocked(list, entry)) {
                *o = static_cast<t_hashtab_entry *>(entry)->value;
                return KERNEL_ERR_NONE;
            }
        }
    }
    return KERNEL_ERR_GENERIC;
}

t_linklist *hashtab_tolinklist(t_hashtab *x, t_linklist *ll) {
    if (!usable(x)) return ll;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x, &n, &keys);
    if (!ll) {
        ll = linklist_new();
        // The values stay the table's: the new list must not free them.
        if (ll) linklist_flags(ll, COLLFLAG_REF);
    }
    if (ll) {
        for (int32_t i = 0; i < n; ++i) {
            t_object *value = nullptr;
            if (hashtab_lookup(x, keys[i], &value) == KERNEL_ERR_NONE) linklist_append(ll, value);
        }
    }
    sysmem_freeptr(keys);
    return ll;
}

t_linklist *hashtab_makeentrylist(t_hashtab *x) {
    if (!usable(x)) return nullptr;
    int32_t n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x, &n, &keys);
    if (n == 0) return nullptr;
    t_linklist *list = linklist_new();
    if (list) {
        linklist_flags(list, COLLFLAG_REF);
        for (int32_t i = 0; i < n; ++i) {
            t_hashtab_entry *e = nullptr;
            if (hashtab_lookupentry(x, keys[i], &e) == KERNEL_ERR_NONE) linklist_append(list, e);
        }
    }
    sysmem_freeptr(keys);
    return list;
}

t_max_err hashtab_print(t_hashtab *x) {
    if (!usable(x)) return KERNEL_ERR_GENERIC;
    t_atom_long total = 0, used = 0, largest = 0;
    for (int32_t i = 0; i < x->slotcount; ++i) {
        t_linklist *list = slotList(x, uint32_t(i));
        if (!list) continue;
        t_atom_long n = linklist_getsize(list);
        postMessage("slot[%d] contains %d entries", int(i), int(n));
        total += n;
        ++used;
        if (n > largest) largest = n;
    }
    postMessage("total size is %d entries", int(total));
    postMessage("using %d out of %d slots", int(used), int(x->slotcount));
    postMessage("average entries per non-empty slot is %f", used ? double(total) / double(used) : 0.0);
    postMessage("maximum entries in a slot is %d", int(largest));
    return KERNEL_ERR_NONE;
}

void hashtab_readonly(t_hashtab *x, int32_t readonly) {
    if (!usable(x)) return;
    x->readonly = readonly;
    for (int32_t i = 0; i < x->slotcount; ++i)
        if (t_linklist *list = slotList(x, uint32_t(i))) linklist_readonly(list, readonly);
}

void hashtab_flags(t_hashtab *x, int32_t flags) {
    if (x) x->flags = flags;
}

int32_t hashtab_getflags(t_hashtab *x) { return x ? x->flags : 0; }

t_max_err hashtab_keyflags(t_hashtab *x, t_symbol *key, int32_t flags) {
    return readEntry(x, key, [&](t_hashtab_entry *e) { e->flags = flags; }) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_atom_long hashtab_getkeyflags(t_hashtab *x, t_symbol *key) {
    t_atom_long flags = 0;
    readEntry(x, key, [&](t_hashtab_entry *e) { flags = e->flags; });
    return flags;
}
