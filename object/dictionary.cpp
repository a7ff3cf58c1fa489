// Dictionaries: the entry list in key order, the key index, the common store,
// removal, iteration and the two classes. Every operation holds the
// dictionary's operation lock for its own few steps only (never while a
// callback or a free method runs); read-only dictionaries take no lock.
//
// Entries are a doubly linked list in key order, with an open-addressing
// index from key to entry once there are more than sixteen (smaller ones walk
// the list, unless a filter of the keys linked says the key is absent); an entry a store makes is an object of the header-only class
// "dictionary_entry" in a block of its own. A removal during an iteration
// only marks the entry, which stays linked until the last iteration ends, so
// dictionary_funall calls out without the lock and its callback may store or
// delete. The entry table (dictionaryEntryTable, made on first request) is
// the sender attached objects hear "hashtab_entry_new" from after every store
// (unless the table or entry carries COLLFLAG_NONOTIFY) and
// "hashtab_entry_free" from after a removal. Read-only dictionaries (those
// the JSON reader makes, class prototypes) lock only to turn a compact value
// into its object, or a string into a symbol, so threads asking at once make
// it once. The transaction lock is a critical section made on first use.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "object/class_record.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_region.h"
#include "kernel/memory.h"
#include "kernel/prefetch.h"
#include "kernel/thread_block.h"
#include "object/liveness.h"
#include "object/object_alloc.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

using tessel::object::isLiveObject;

namespace tessel::object {

namespace {

t_class *dictionaryClass = nullptr;
t_class *entryClass = nullptr;
std::once_flag classesOnce;
std::atomic<int32_t> liveDictionaries{0};

// Dictionaries up to this many entries find keys by walking their list.
constexpr int32_t kScanLimit = 16;

// The dictionary lies in its region, as a held block of it (made of a
// record): the block's own reference keeps the region, so the dictionary
// holds none of its own besides.
bool heldInItsRegion(const t_dictionary *d) {
    return d->region &&
           tessel::kernel::headerOf(const_cast<t_dictionary *>(d))->magic == tessel::kernel::kBlockMagicHeld;
}

uint32_t hashKey(const t_symbol *key) { return dictionaryKeyHash(key); }

// With up to sixteen keys set, about one absent key in seven still walks.
uint64_t keyBitsOf(const t_symbol *key) { return dictionaryKeyBits(key); }

// The values waiting to be freed by the outermost dictionary free running on
// this thread.
struct NestedFrees {
    int32_t depth = 0; // dictionary frees running on this thread
    size_t count = 0, capacity = 0;
    t_object **values = nullptr;
    ~NestedFrees() { std::free(values); }
    bool push(t_object *o) {
        if (count == capacity) {
            size_t grown = capacity ? capacity * 2 : 64;
            void *block = std::realloc(values, grown * sizeof(t_object *));
            if (!block) return false;
            values = static_cast<t_object **>(block);
            capacity = grown;
        }
        values[count++] = o;
        return true;
    }
};

NestedFrees *nestedFrees() { return tessel::kernel::threadBlock<NestedFrees>(); }

void prefetchForDestroy(t_dictionary *d);

// Held by every dictionary free: the outermost one frees what waits. The
// values waiting are mostly dictionaries last touched long before (a read
// document's box dictionaries, 5,000 of them for a large patcher), so the
// memory of those a few frees on is asked for ahead: the start of each
// block eight frees before it, and a dictionary's block and entries four
// frees before, once its start has come in.
class NestedFreeScope {
public:
    NestedFreeScope() : n_(nestedFrees()), outermost_(n_ && n_->depth++ == 0) {}
    ~NestedFreeScope() {
        if (!n_) return;
        constexpr size_t kStartsAhead = 8, kBodiesAhead = 4;
        if (outermost_)
            while (n_->count > 0) {
                if (n_->count > kStartsAhead)
                    tessel::kernel::prefetchBytes(tessel::kernel::headerOf(n_->values[n_->count - 1 - kStartsAhead]),
                                                  4 * tessel::kernel::kCacheLineBytes);
                if (n_->count > kBodiesAhead)
                    if (t_object *ahead = n_->values[n_->count - 1 - kBodiesAhead]; isDictionary(ahead))
                        prefetchForDestroy(reinterpret_cast<t_dictionary *>(ahead));
                t_object *o = n_->values[--n_->count];
                if (isLiveObject(o)) freeobject(o);
            }
        --n_->depth;
    }
    NestedFreeScope(const NestedFreeScope &) = delete;
    NestedFreeScope &operator=(const NestedFreeScope &) = delete;

private:
    NestedFrees *n_;
    bool outermost_;
};

// The objects a compact array came to hold, each handed to take once: its
// items made into objects, and the dictionaries made inside the items that
// were read item by item. The array is left empty: they are taken.
template <typename Take>
void takeObjectsOfItems(CompactAtoms *c, Take take) {
    t_atom *a = c->atoms();
    for (int32_t i = 0; i < c->count; ++i) {
        if (a[i].a_type == ATOMTYPE_OBJ) {
            if (a[i].a_w.w_obj) take(a[i].a_w.w_obj);
        } else if (a[i].a_type == kCompactDictionary) {
            DictionaryRecord *r = compactRecord(a[i]);
            if (!r->holdsObjects) continue;
            RecordEntry *entries = r->entries();
            for (int32_t k = 0; k < r->count; ++k)
                if (entries[k].value.a_type == ATOMTYPE_OBJ && entries[k].value.a_w.w_obj)
                    take(entries[k].value.a_w.w_obj);
            r->holdsObjects = 0;
        }
    }
    c->count = 0;
}

// Frees what a value owns: an owned object, or the objects a compact array
// came to hold.
void freeValueOf(t_dictionary_entry *e) {
    if (ownsObjectValue(e)) {
        freeOwnedValue(e->value.a_w.w_obj);
    } else if (e->value.a_type == kCompactArray && e->itemObjects && !(e->flags & kNotOwned)) {
        takeObjectsOfItems(compactAtoms(e->value), [](t_object *o) { freeOwnedValue(o); });
    }
}

void entryDestroy(t_dictionary_entry *e) {
    freeValueOf(e);
    e->value.a_type = ATOMTYPE_LONG;
    e->value.a_w.w_long = 0;
}

// The end of an entry. One that a caller was handed as a live object goes
// as objects go; any other is let go by hand: one in its dictionary's block
// leaves its memory to the block, one in a block of its own frees it.
void releaseEntry(t_dictionary_entry *e) {
    if (!e->inDictionary && e->registered) {
        freeobject(reinterpret_cast<t_object *>(e));
        return;
    }
    entryDestroy(e);
    if (e->registered) {
        e->ob.o_magic = 0;
        unregisterLiveObject(e);
        e->registered = 0;
    }
    if (!e->inDictionary) sysmem_freeptr(e);
}

void freeIndex(t_dictionary *d) {
    if (!d->indexInBlock) sysmem_freeptr(d->index);
    d->index = nullptr;
    d->indexInBlock = 0;
    d->indexUsed = 0;
}

// Empties d: its index and every entry go; the caller holds a
// NestedFreeScope so the values' frees wait until the walk is done.
void releaseAllEntries(t_dictionary *d) {
    t_dictionary_entry *e = d->head;
    d->head = d->tail = nullptr;
    d->count = 0;
    d->keyBits = 0;
    freeIndex(d);
    while (e) {
        t_dictionary_entry *next = e->next;
        releaseEntry(e);
        e = next;
    }
}

// Asks for the lines of bytes at p, at most 32 of them: a hint only.
void prefetchLines(const void *p, uint64_t bytes) {
    tessel::kernel::prefetchBytes(p, size_t(std::min<uint64_t>(bytes, 32 * tessel::kernel::kCacheLineBytes)));
}

// The entries of a dictionary made of a record lie in order in its block
// and in its room: asked for at once, their lines come in together rather
// than one after another down the list.
void prefetchForDestroy(t_dictionary *d) {
    if (heldInItsRegion(d)) {
        prefetchLines(d, tessel::kernel::headerOf(d)->size);
        if (d->roomBlock) prefetchLines(d->roomBlock, uint64_t(d->room - d->roomBlock) * sizeof(t_dictionary_entry));
    }
}

void dictionaryDestroy(t_dictionary *d) {
    NestedFreeScope nested;
    prefetchForDestroy(d);
    releaseAllEntries(d);
    if (t_critical c = d->transaction.load(std::memory_order_acquire);
        c && c != reinterpret_cast<t_critical>(intptr_t(-1)))
        critical_free(c);
    if (t_hashtab *table = d->entryTable.load(std::memory_order_acquire)) hashtab_chuck(table);
    if (d->roomBlock) sysmem_freeptr(d->roomBlock);
    d->roomBlock = nullptr;
    // Last: the entries' compact values may lie in the region.
    if (d->region && !heldInItsRegion(d)) regionRelease(d->region);
    d->region = nullptr;
    d->opLock.~OpLock();
    liveDictionaries.fetch_sub(1, std::memory_order_relaxed);
}

// An entry in a block of its own. It becomes a live object of the entry
// class only when a caller is handed one (dictionary_funall), as the
// entries of a built dictionary do: the stores of a patcher load make
// hundreds of thousands of entries that no caller ever sees as objects.
// A new entry's fields, not yet linked nor a live object.
void fillEntry(t_dictionary_entry *e, t_symbol *key, const t_atom *value, int32_t flags, bool inDictionary) {
    e->ob.o_messlist = nullptr;
    e->ob.o_magic = 0;
    e->key = key;
    e->value = *value;
    e->flags = flags;
    e->removed = 0;
    e->inDictionary = inDictionary ? 1 : 0;
    e->registered = 0;
    // A compact array stored from outside a read may hold objects already
    // (the wrappers of a save's items): its end looks through it.
    e->itemObjects = value->a_type == kCompactArray ? 1 : 0;
    e->prev = e->next = nullptr;
}

t_dictionary_entry *newEntry(t_symbol *key, const t_atom *value, int32_t flags) {
    if (!entryClass) dictionary_initclass();
    // The kernel allocator's blocks are 16-byte aligned, as entries are.
    auto *e = reinterpret_cast<t_dictionary_entry *>(sysmem_newptr(sizeof(t_dictionary_entry)));
    if (!e) return nullptr;
    fillEntry(e, key, value, flags, false);
    return e;
}

// Under the operation lock: the next unused entry of the dictionary's own
// block, filled as newEntry fills one; its memory is the block's, as the
// entries of a built dictionary are.
t_dictionary_entry *entryInRoom(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags) {
    t_dictionary_entry *e = d->room++;
    --d->roomLeft;
    fillEntry(e, key, value, flags, true);
    return e;
}

// ---- the key index: open addressing, linear probing, load at most 1/2 ----

void indexPut(t_dictionary_entry **slots, uint32_t mask, t_dictionary_entry *e) {
    uint32_t i = hashKey(e->key) & mask;
    while (slots[i]) i = (i + 1) & mask;
    slots[i] = e;
}

// Builds the index afresh with room for at least twice the live entries.
// Without memory the dictionary goes on without one (and walks its list).
// A dictionary made of a record keeps its index in its region, beside
// itself, where it goes with the region (an outgrown one's bytes stay
// unused): the box dictionaries a load's defaults grow past the scan limit
// are freed without a heap block each.
void rebuildIndex(t_dictionary *d) {
    uint32_t capacity = 16;
    while (capacity < uint32_t(d->count) * 2 + 2) capacity <<= 1;
    const size_t bytes = capacity * sizeof(void *);
    const bool inRegion = heldInItsRegion(d);
    t_dictionary_entry **slots;
    if (inRegion) {
        slots = static_cast<t_dictionary_entry **>(regionCarve(d->region, bytes));
        if (slots) std::memset(slots, 0, bytes);
    } else {
        slots = reinterpret_cast<t_dictionary_entry **>(sysmem_newptrclear(bytes));
    }
    freeIndex(d);
    d->index = slots;
    if (!slots) return;
    d->indexInBlock = inRegion ? 1 : 0;
    d->indexMask = capacity - 1;
    for (t_dictionary_entry *e = d->head; e; e = e->next)
        if (!e->removed) {
            indexPut(slots, d->indexMask, e);
            ++d->indexUsed;
        }
}

void indexAdd(t_dictionary *d, t_dictionary_entry *e) {
    if (!d->index) {
        if (d->count > kScanLimit) rebuildIndex(d);
        return;
    }
    if ((d->indexUsed + 1) * 2 > d->indexMask + 1) {
        rebuildIndex(d);
        return;
    }
    indexPut(d->index, d->indexMask, e);
    ++d->indexUsed;
}

// Backward-shift deletion keeps every probe run unbroken without tombstones.
void indexRemove(t_dictionary *d, t_dictionary_entry *e) {
    if (!d->index) return;
    uint32_t mask = d->indexMask;
    uint32_t i = hashKey(e->key) & mask;
    while (d->index[i] && d->index[i] != e) i = (i + 1) & mask;
    if (!d->index[i]) return;
    d->index[i] = nullptr;
    --d->indexUsed;
    for (uint32_t j = (i + 1) & mask; d->index[j]; j = (j + 1) & mask) {
        uint32_t home = hashKey(d->index[j]->key) & mask;
        // The entry at j may move to the hole at i when its home does not lie
        // cyclically in (i, j].
        bool stays = (i <= j) ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        d->index[i] = d->index[j];
        d->index[j] = nullptr;
        i = j;
    }
}

void linkAtTail(t_dictionary *d, t_dictionary_entry *e) {
    d->keyBits |= keyBitsOf(e->key);
    e->prev = d->tail;
    e->next = nullptr;
    if (d->tail) d->tail->next = e;
    else d->head = e;
    d->tail = e;
}

void unlink(t_dictionary *d, t_dictionary_entry *e) {
    if (e->prev) e->prev->next = e->next;
    else d->head = e->next;
    if (e->next) e->next->prev = e->prev;
    else d->tail = e->prev;
    e->prev = e->next = nullptr;
}

// Unlinks the removed entries once no iteration runs.
void purgeLocked(t_dictionary *d, Disposal &out) {
    for (t_dictionary_entry *e = d->head, *next; e && d->pending > 0; e = next) {
        next = e->next;
        if (!e->removed) continue;
        unlink(d, e);
        --d->pending;
        out.addEntry(e);
    }
    d->pending = 0;
}

t_symbol *entryNewMessage() {
    static t_symbol *const s = gensym("hashtab_entry_new");
    return s;
}

// Tells the entry table's clients, if it has been made, and unless a flag
// silences it. Called with no lock held.
void notifyEntry(t_dictionary *d, t_symbol *message, t_symbol *key, int32_t entryFlags) {
    t_hashtab *table = d->entryTable.load(std::memory_order_acquire);
    if (!table || ((hashtab_getflags(table) | entryFlags) & COLLFLAG_NONOTIFY)) return;
    object_notify(table, message, key);
}

t_max_err removeKey(t_dictionary *d, t_symbol *key, bool chuck) {
    if (!d || !key) return KERNEL_ERR_GENERIC;
    int32_t flags;
    {
        Disposal out;
        OpGuard g(d);
        t_dictionary_entry *e = findLocked(d, key);
        if (!e) return KERNEL_ERR_GENERIC;
        if (chuck) {
            e->value.a_type = ATOMTYPE_LONG;
            e->value.a_w.w_long = 0;
        }
        flags = e->flags;
        removeLocked(d, e, out);
    }
    static t_symbol *const entryFree = gensym("hashtab_entry_free");
    notifyEntry(d, entryFree, key, flags);
    return KERNEL_ERR_NONE;
}

void *entryGetKeyMessage(t_dictionary_entry *e) { return dictionary_entry_getkey(e); }
void *entryGetValueMessage(t_dictionary_entry *e, t_atom *a) {
    dictionary_entry_getvalue(e, a);
    return nullptr;
}
void *entryGetValuesMessage(t_dictionary_entry *e, t_atom_long *ac, t_atom **av) {
    dictionary_entry_getvalues(e, ac, av);
    return nullptr;
}

// Under the operation lock: a new entry for a key the dictionary lacks, at
// the end of the key order. False without memory. Inlined: every store of a
// new key, a copy's too, runs it.
[[gnu::always_inline]] inline bool addEntryLocked(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags) {
    t_dictionary_entry *n = d->roomLeft > 0 ? entryInRoom(d, key, value, flags) : newEntry(key, value, flags);
    if (!n) return false;
    linkAtTail(d, n);
    ++d->count;
    indexAdd(d, n);
    return true;
}

// Under the operation lock: addEntryLocked for a compact list of numbers
// and symbols only (placeableList). None of its atoms is, or can become,
// an object of the entry's, so its end need not look through them: the
// defaults a read box dictionary takes are freed with the read document,
// long after their lines were last touched.
bool addPlainListLocked(t_dictionary *d, t_symbol *key, const t_atom *list) {
    if (!addEntryLocked(d, key, list, 0)) return false;
    d->tail->itemObjects = 0;
    return true;
}

} // namespace

// ---- shared inside the dictionary code ----

void Disposal::addEntry(t_dictionary_entry *e) {
    e->next = entries_;
    entries_ = e;
}

void Disposal::addValue(t_object *o) {
    if (!o) return;
    if (valueCount_ < kInline) {
        values_[valueCount_++] = o;
        return;
    }
    int32_t k = valueCount_ - kInline;
    if (k == extraCapacity_) {
        int32_t grown = extraCapacity_ ? extraCapacity_ * 2 : 16;
        uint64_t bytes = uint64_t(grown) * sizeof(void *);
        void *block = extra_ ? sysmem_resizeptr(extra_, bytes) : sysmem_newptr(bytes);
        if (!block) return; // the value stays alive: a leak rather than a fault
        extra_ = static_cast<t_object **>(block);
        extraCapacity_ = grown;
    }
    extra_[k] = o;
    ++valueCount_;
}

void Disposal::run() {
    for (int32_t i = 0; i < valueCount_; ++i) freeOwnedValue(i < kInline ? values_[i] : extra_[i - kInline]);
    valueCount_ = 0;
    sysmem_freeptr(extra_);
    extra_ = nullptr;
    extraCapacity_ = 0;
    while (t_dictionary_entry *e = entries_) {
        entries_ = e->next;
        releaseEntry(e);
    }
}

void freeOwnedValue(t_object *o) {
    NestedFrees *n = nestedFrees();
    if (n && n->depth > 0 && n->push(o)) return;
    if (isLiveObject(o)) freeobject(o);
}

void cursorBegin(EntryCursor &c, t_dictionary *d) {
    c.d = d;
    c.at = nullptr;
    OpGuard g(d);
    ++d->iterating;
}

t_dictionary_entry *cursorNext(EntryCursor &c, bool asObject) {
    OpGuard g(c.d);
    t_dictionary_entry *e = c.at ? c.at->next : c.d->head;
    while (e && e->removed) e = e->next;
    if (!e) return nullptr;
    c.at = e;
    if (asObject && (isCompact(e->value) || !e->registered)) {
        g.lockToPublish(c.d);
        publishEntryValue(e);
        makeEntryObject(e);
    }
    return e;
}

bool appendToUnshared(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags) {
    return addEntryLocked(d, key, value, flags);
}

t_dictionary_entry *newEntryFor(t_symbol *key, const t_atom *value, int32_t flags) {
    return newEntry(key, value, flags);
}

void makeEntryObject(t_dictionary_entry *e) {
    if (e->registered) return;
    e->ob.o_messlist = entryClass->messages + 1;
    e->ob.o_magic = OBJECT_MAGIC;
    // Only an address no object can have is refused; the entries of a block
    // are 16-byte aligned, so this holds.
    if (registerLiveObject(e)) e->registered = 1;
}

namespace {

// A compact value inside a compact array as the object it stands for, in
// place; other atoms are left alone. False when it cannot be made.
bool publishItem(t_atom &a) {
    if (a.a_type == kCompactString) {
        t_string *s = string_new(compactText(a));
        if (!s) return false;
        a.a_type = ATOMTYPE_OBJ;
        a.a_w.w_obj = reinterpret_cast<t_object *>(s);
    } else if (a.a_type == kCompactDictionary) {
        t_dictionary *d = dictionaryFromRecord(compactRecord(a));
        if (!d) return false;
        a.a_type = ATOMTYPE_OBJ;
        a.a_w.w_obj = reinterpret_cast<t_object *>(d);
    }
    return true;
}

} // namespace

bool publishItems(CompactAtoms *c) {
    t_atom *a = c->atoms();
    for (int32_t i = 0; i < c->count; ++i)
        if (!publishItem(a[i])) return false; // those made so far stay the entry's
    return true;
}

bool publishValue(t_atom &v) {
    if (v.a_type == kCompactString || v.a_type == kCompactDictionary) return publishItem(v);
    if (v.a_type != kCompactArray) return true;
    CompactAtoms *c = compactAtoms(v);
    if (!publishItems(c)) return false;
    t_atomarray *array = atomarray_new(c->count, c->atoms());
    if (!array) return false;
    if (atomarray_getsize(array) != c->count) {
        object_free(array);
        return false;
    }
    atomarray_flags(array, c->leavesChildren ? 0 : ATOMARRAY_FLAG_FREECHILDREN);
    // Its objects are the array's now. The atoms stay where they were, so a
    // pointer a getter handed out earlier can still be read.
    c->count = 0;
    v.a_type = ATOMTYPE_OBJ;
    v.a_w.w_obj = reinterpret_cast<t_object *>(array);
    return true;
}

bool publishEntryValue(t_dictionary_entry *e) {
    if (e->value.a_type == kCompactArray) e->itemObjects = 1;
    return publishValue(e->value);
}

void collectOwnedValue(t_dictionary_entry *e, Disposal &out) {
    if (e->flags & kNotOwned) return;
    if (e->value.a_type == ATOMTYPE_OBJ) {
        out.addValue(e->value.a_w.w_obj);
    } else if (e->value.a_type == kCompactArray && e->itemObjects) {
        takeObjectsOfItems(compactAtoms(e->value), [&out](t_object *o) { out.addValue(o); });
    }
}

void cursorEnd(EntryCursor &c) {
    if (!c.d) return;
    Disposal out; // declared first: frees after the lock is left
    OpGuard g(c.d);
    if (--c.d->iterating == 0 && c.d->pending > 0) purgeLocked(c.d, out);
    c.d = nullptr;
}

uint64_t dictionaryKeyFilter(t_dictionary *d) {
    OpGuard g(d);
    return d->keyBits;
}

t_dictionary_entry *findLocked(t_dictionary *d, t_symbol *key) {
    if (t_dictionary_entry **slots = d->index) {
        uint32_t mask = d->indexMask;
        for (uint32_t i = hashKey(key) & mask;; i = (i + 1) & mask) {
            t_dictionary_entry *e = slots[i];
            if (!e || e->key == key) return e;
        }
    }
    if (uint64_t bits = keyBitsOf(key); (d->keyBits & bits) != bits) return nullptr;
    for (t_dictionary_entry *e = d->head; e; e = e->next)
        if (e->key == key && !e->removed) return e;
    return nullptr;
}

void rebuildIndexLocked(t_dictionary *d) {
    if (d->count > kScanLimit) {
        rebuildIndex(d);
        return;
    }
    freeIndex(d);
}

void clearLocked(t_dictionary *d, Disposal &out) {
    // The index goes first: removing entries one by one from an index that
    // is dropped anyway would probe and shift it for nothing.
    freeIndex(d);
    for (t_dictionary_entry *e = d->head, *next; e; e = next) {
        next = e->next;
        if (!e->removed) removeLocked(d, e, out);
    }
    // What stays linked is removed, and a lookup never finds it.
    d->keyBits = 0;
}

void appendEntryLocked(t_dictionary *d, t_dictionary_entry *e) {
    linkAtTail(d, e);
    ++d->count;
}

void removeLocked(t_dictionary *d, t_dictionary_entry *e, Disposal &out) {
    indexRemove(d, e);
    --d->count;
    if (d->iterating > 0) {
        e->removed = 1;
        ++d->pending;
        return;
    }
    unlink(d, e);
    out.addEntry(e);
}

t_max_err dictionaryStore(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags) {
    if (!d || !key || !value) return KERNEL_ERR_GENERIC;
    {
        Disposal out;
        OpGuard g(d);
        if (t_dictionary_entry *e = findLocked(d, key)) {
            bool same = value->a_type == ATOMTYPE_OBJ && e->value.a_type == ATOMTYPE_OBJ &&
                        value->a_w.w_obj == e->value.a_w.w_obj;
            if (!same) collectOwnedValue(e, out);
            e->value = *value;
            e->flags = flags;
            e->itemObjects = value->a_type == kCompactArray ? 1 : 0;
        } else if (!addEntryLocked(d, key, value, flags)) {
            return KERNEL_ERR_GENERIC;
        }
    }
    notifyEntry(d, entryNewMessage(), key, flags);
    return KERNEL_ERR_NONE;
}

bool dictionaryStoreMissing(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags) {
    if (!d || !key || !value) return false;
    {
        OpGuard g(d);
        if (findLocked(d, key) || !addEntryLocked(d, key, value, flags)) return false;
    }
    notifyEntry(d, entryNewMessage(), key, flags);
    return true;
}

bool dictionaryStoreMissingList(t_dictionary *d, t_symbol *key, ValueRoom &room, int64_t ac, const t_atom *av,
                                bool leavesChildren) {
    if (!d || !key) return false;
    {
        OpGuard g(d);
        if (findLocked(d, key)) return true;
        t_atom compact;
        if (!placeCompactList(room, ac, av, leavesChildren, &compact)) return false;
        // The room is the dictionary's block: nothing to free if the store fails.
        if (!addPlainListLocked(d, key, &compact)) return true;
    }
    notifyEntry(d, entryNewMessage(), key, 0);
    return true;
}

bool dictionaryStoreMissingRun(t_dictionary *d, const MissingValue *values, int32_t n, ValueRoom &room) {
    if (!d || !values || n < 0) return false;
    OpGuard g(d);
    if (d->entryTable.load(std::memory_order_acquire)) return false;
    size_t need = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!values[i].key) return false;
        if (values[i].av) {
            if (!placeableList(values[i].ac, values[i].av)) return false;
            need += compactListBytes(values[i].ac);
        }
    }
    if (need > 0 && (!room.at || need > room.left)) return false;
    for (int32_t i = 0; i < n; ++i) {
        const MissingValue &v = values[i];
        if (findLocked(d, v.key)) continue;
        t_atom value = v.value;
        // Checked above: the list is placeable and the room holds it.
        if (v.av) value = compactArrayAt(room.take(compactListBytes(v.ac)), int32_t(v.ac), v.av, v.leavesChildren);
        // Without memory the key stays missing, as a single store leaves it.
        if (v.av) addPlainListLocked(d, v.key, &value);
        else addEntryLocked(d, v.key, &value, 0);
    }
    return true;
}

t_hashtab *dictionaryEntryTable(t_dictionary *d) {
    if (!d) return nullptr;
    t_hashtab *table = d->entryTable.load(std::memory_order_acquire);
    if (table) return table;
    t_hashtab *fresh = hashtab_new(1);
    if (!fresh) return nullptr;
    if (d->entryTable.compare_exchange_strong(table, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    hashtab_chuck(fresh);
    return table;
}

void initDictionary(t_dictionary *d) {
    d->head = d->tail = nullptr;
    d->count = 0;
    d->readonly = 0;
    d->iterating = 0;
    d->pending = 0;
    d->index = nullptr;
    d->indexMask = 0;
    d->indexUsed = 0;
    d->indexInBlock = 0;
    new (&d->opLock) OpLock;
    new (&d->transaction) std::atomic<t_critical>(nullptr);
    new (&d->entryTable) std::atomic<t_hashtab *>(nullptr);
    d->region = nullptr;
    d->room = nullptr;
    d->roomLeft = 0;
    d->roomBlock = nullptr;
    d->keyBits = 0;
    liveDictionaries.fetch_add(1, std::memory_order_relaxed);
}

t_dictionary *dictionaryNew() {
    if (!dictionaryClass) dictionary_initclass();
    auto *d = static_cast<t_dictionary *>(object_alloc(dictionaryClass));
    if (!d) return nullptr;
    initDictionary(d);
    return d;
}

namespace {

constexpr uint64_t roundUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

} // namespace

t_dictionary *dictionaryNewWithRoom(int32_t entries, size_t valueBytes, char **values) {
    if (values) *values = nullptr;
    if (entries <= 0) return dictionaryNew();
    if (!dictionaryClass) dictionary_initclass();
    if (!dictionaryClass || !entryClass) return nullptr;
    const uint64_t entriesAt = roundUp(sizeof(t_dictionary), 16);
    const uint64_t valuesAt = entriesAt + uint64_t(entries) * sizeof(t_dictionary_entry);
    const uint64_t size = valuesAt + (values ? roundUp(valueBytes, 16) : 0);
    auto *d = static_cast<t_dictionary *>(objectAllocWithExtra(dictionaryClass, size - sizeof(t_dictionary)));
    if (!d) return nullptr;
    initDictionary(d);
    d->room = reinterpret_cast<t_dictionary_entry *>(reinterpret_cast<char *>(d) + entriesAt);
    d->roomLeft = entries;
    if (values && valueBytes > 0) *values = reinterpret_cast<char *>(d) + valuesAt;
    return d;
}

bool dictionaryEmptyForRefill(t_dictionary *d, int32_t entries) {
    if (!d || d->iterating || d->pending || d->roomBlock || d->entryTable.load(std::memory_order_acquire) ||
        d->transaction.load(std::memory_order_acquire))
        return false;
    // The room must be the block dictionaryNewWithRoom(entries) made, used
    // from its start: it is handed out from its start again.
    auto *start = entries > 0 ? reinterpret_cast<t_dictionary_entry *>(reinterpret_cast<char *>(d) +
                                                                       roundUp(sizeof(t_dictionary), 16))
                              : nullptr;
    if (entries < 0 || d->roomLeft < 0 || d->roomLeft > entries || d->room != start + (entries - d->roomLeft))
        return false;
    {
        NestedFreeScope nested;
        releaseAllEntries(d);
    }
    d->room = start;
    d->roomLeft = entries;
    return true;
}

void dictionaryReserveEntries(t_dictionary *d, int32_t entries, size_t valueBytes, char **values) {
    if (values) *values = nullptr;
    if (!d || entries < 2) return;
    OpGuard g(d);
    if (d->roomLeft > 0 || d->roomBlock) return;
    const size_t entryBytes = sizeof(t_dictionary_entry) * size_t(entries);
    const size_t extra = values ? size_t(roundUp(valueBytes, 16)) : 0;
    // The kernel allocator's blocks are 16-byte aligned, as entries are; a
    // dictionary made of a record takes its room where it lies itself.
    char *held = heldInItsRegion(d) ? regionHeldBlock(d->region, entryBytes + extra) : nullptr;
    auto *block = reinterpret_cast<t_dictionary_entry *>(held ? held : sysmem_newptr(entryBytes + extra));
    if (!block) return;
    d->roomBlock = d->room = block;
    d->roomLeft = entries;
    if (values && valueBytes > 0) *values = reinterpret_cast<char *>(block) + entryBytes;
}

namespace {

// A built dictionary's block: the dictionary, its entries side by side and
// its index when it needs one.
struct BuiltBlock {
    t_dictionary *d;
    t_dictionary_entry *entries;
};

char *heldInRegion(void *region, uint64_t bytes) { return regionHeldBlock(static_cast<Region *>(region), bytes); }

// With a region: the block is a held block of it (see buildFromRecord).
bool allocBuilt(int32_t entryCount, BuiltBlock &out, Region *region = nullptr) {
    if (!dictionaryClass) dictionary_initclass();
    if (!dictionaryClass || entryCount < 0) return false;
    uint64_t entriesAt = roundUp(sizeof(t_dictionary), 16);
    uint64_t indexAt = entriesAt + uint64_t(entryCount) * sizeof(t_dictionary_entry);
    uint32_t indexCapacity = 0;
    if (entryCount > kScanLimit) {
        indexCapacity = 16;
        while (indexCapacity < uint32_t(entryCount) * 2 + 2) indexCapacity <<= 1;
    }
    uint64_t size = indexAt + uint64_t(indexCapacity) * sizeof(void *);
    auto *d = static_cast<t_dictionary *>(objectAllocWithExtraIn(dictionaryClass, size - sizeof(t_dictionary),
                                                                 region ? heldInRegion : nullptr, region));
    if (!d) return false;
    initDictionary(d);
    char *block = reinterpret_cast<char *>(d);
    if (indexCapacity) {
        d->index = reinterpret_cast<t_dictionary_entry **>(block + indexAt);
        std::memset(d->index, 0, indexCapacity * sizeof(void *));
        d->indexMask = indexCapacity - 1;
        d->indexInBlock = 1;
    }
    out.d = d;
    out.entries = reinterpret_cast<t_dictionary_entry *>(block + entriesAt);
    return true;
}

void addBuiltEntry(t_dictionary *d, t_dictionary_entry *e, t_symbol *key, const t_atom &value) {
    e->key = key;
    e->value = value;
    e->flags = 0;
    e->removed = 0;
    e->inDictionary = 1;
    e->registered = 0;
    e->itemObjects = 0;
    linkAtTail(d, e);
    ++d->count;
    if (d->index) {
        indexPut(d->index, d->indexMask, e);
        ++d->indexUsed;
    }
}

// Finds a key among a record's first entries while it is built: by a walk
// for few, else through a probe table of entry numbers (plus one) the
// caller keeps.
class RecordKeys {
public:
    RecordKeys(RecordEntry *entries, int32_t capacity) : entries_(entries) {
        if (capacity <= kScanLimit) return;
        uint32_t n = 32;
        while (n < uint32_t(capacity) * 2) n <<= 1;
        slots_ = reinterpret_cast<int32_t *>(sysmem_newptrclear(n * sizeof(int32_t)));
        mask_ = n - 1;
    }
    ~RecordKeys() { sysmem_freeptr(slots_); }
    RecordKeys(const RecordKeys &) = delete;
    RecordKeys &operator=(const RecordKeys &) = delete;
    // The entry of the key among the first used, or the new one at used.
    int32_t find(t_symbol *key, int32_t used) {
        if (!slots_) {
            for (int32_t i = 0; i < used; ++i)
                if (entries_[i].key == key) return i;
            return used;
        }
        for (uint32_t i = hashKey(key) & mask_;; i = (i + 1) & mask_) {
            if (!slots_[i]) {
                slots_[i] = used + 1;
                return used;
            }
            if (entries_[slots_[i] - 1].key == key) return slots_[i] - 1;
        }
    }
    bool failed(int32_t capacity) const { return capacity > kScanLimit && !slots_; }

private:
    RecordEntry *entries_;
    int32_t *slots_ = nullptr;
    uint32_t mask_ = 0;
};

} // namespace

t_dictionary *dictionaryFromPairs(const t_atom *pairs, int32_t pairCount, Region *region) {
    BuiltBlock b;
    if (!allocBuilt(pairCount, b)) return nullptr;
    t_dictionary *d = b.d;
    if (region) {
        regionRetain(region);
        d->region = region;
    }
    int32_t used = 0;
    Disposal replaced; // the dictionary is this thread's alone: no lock
    for (int32_t i = 0; i < pairCount; ++i) {
        t_symbol *key = pairs[2 * i].a_w.w_sym;
        const t_atom &value = pairs[2 * i + 1];
        if (t_dictionary_entry *e = findLocked(d, key)) {
            collectOwnedValue(e, replaced);
            e->value = value;
            continue;
        }
        addBuiltEntry(d, b.entries + used++, key, value);
    }
    return d;
}

bool recordFromPairs(const t_atom *pairs, int32_t pairCount, Region *region, t_atom *out) {
    if (pairCount < 0 || !region) return false;
    uint64_t size = sizeof(DictionaryRecord) + uint64_t(pairCount) * sizeof(RecordEntry);
    auto *record = static_cast<DictionaryRecord *>(regionTake(region, size));
    if (!record) return false;
    RecordEntry *entries = record->entries();
    RecordKeys keys(entries, pairCount);
    if (keys.failed(pairCount)) return false;
    int32_t used = 0;
    for (int32_t i = 0; i < pairCount; ++i) {
        t_symbol *key = pairs[2 * i].a_w.w_sym;
        int32_t at = keys.find(key, used);
        // A repeated key keeps its place and takes the later value (values
        // here own nothing; a replaced one's bytes stay unused).
        if (at == used) entries[used++].key = key;
        entries[at].value = pairs[2 * i + 1];
    }
    record->region = region;
    record->count = used;
    record->holdsObjects = 0;
    record->writable = 0;
    record->unused = 0;
    out->a_type = kCompactDictionary;
    out->a_w.w_obj = reinterpret_cast<t_object *>(record);
    return true;
}

namespace {

// The dictionary lies in the record's region, as a held block of it (and
// so does the room a caller later gives it, dictionaryReserveEntries): a
// document's dictionaries, made as its readers reach them, lie side by side
// there instead of between the objects those readers make, and their
// blocks go with the region rather than one by one to the heap.
t_dictionary *buildFromRecord(DictionaryRecord *record) {
    BuiltBlock b;
    if (!allocBuilt(record->count, b, record->region)) return nullptr;
    t_dictionary *d = b.d;
    d->region = record->region;
    if (!heldInItsRegion(d)) regionRetain(record->region); // made in a block of its own
    RecordEntry *from = record->entries();
    for (int32_t i = 0; i < record->count; ++i) addBuiltEntry(d, b.entries + i, from[i].key, from[i].value);
    dictionarySetReadOnly(d, record->writable == 0);
    return d;
}

// The dictionaries made and still to be looked through. The first few lie
// in the list itself: most dictionaries made of a record (a read's box and
// cord dictionaries) hold no record inside, and would otherwise take and
// free a heap block each for the one they are.
class MadeList {
public:
    MadeList() = default;
    ~MadeList() {
        if (items_ != first_) sysmem_freeptr(items_);
    }
    MadeList(const MadeList &) = delete;
    MadeList &operator=(const MadeList &) = delete;
    bool empty() const { return count_ == 0; }
    t_dictionary *pop() { return items_[--count_]; }
    bool push(t_dictionary *d) {
        if (count_ == capacity_) {
            int32_t grown = capacity_ * 2;
            uint64_t bytes = uint64_t(grown) * sizeof(void *);
            void *block = items_ != first_ ? sysmem_resizeptr(items_, bytes) : sysmem_newptr(bytes);
            if (!block) return false;
            if (items_ == first_) std::memcpy(block, first_, sizeof first_);
            items_ = static_cast<t_dictionary **>(block);
            capacity_ = grown;
        }
        items_[count_++] = d;
        return true;
    }

private:
    static constexpr int32_t kFirst = 16;
    t_dictionary *first_[kFirst];
    t_dictionary **items_ = first_;
    int32_t count_ = 0, capacity_ = kFirst;
};

// A record inside a dictionary just made becomes its dictionary in place,
// to be looked through in turn. Without memory it stays a record, which a
// later call makes.
void makeInPlace(t_atom &v, MadeList &todo) {
    t_dictionary *d = buildFromRecord(compactRecord(v));
    if (!d) return;
    v.a_type = ATOMTYPE_OBJ;
    v.a_w.w_obj = reinterpret_cast<t_object *>(d);
    todo.push(d); // without room, its own records stay records
}

} // namespace

// The dictionaries among the values are made along with the dictionary
// asked for, one after another. The items of its arrays are not: a caller
// that asks for an array gets all its items made at once (publishItems),
// and one that reads the array item by item (the patcher reader's boxes
// and cords) makes only what it reads inside each item, as it reaches it.
// Made one level at a time without recursion, so nesting of any depth
// keeps the stack flat.
t_dictionary *dictionaryFromRecord(DictionaryRecord *record) {
    t_dictionary *top = buildFromRecord(record);
    if (!top) return nullptr;
    MadeList todo;
    if (!todo.push(top)) return top;
    while (!todo.empty()) {
        t_dictionary *d = todo.pop();
        for (t_dictionary_entry *e = d->head; e; e = e->next)
            if (e->value.a_type == kCompactDictionary) makeInPlace(e->value, todo);
    }
    return top;
}

void dictionarySetReadOnly(t_dictionary *d, bool on) {
    if (d) std::atomic_ref<int32_t>(d->readonly).store(on ? 1 : 0, std::memory_order_relaxed);
}

bool isDictionary(const void *o) {
    return dictionaryClass && o && isLiveObject(o) && classOf(static_cast<const t_object *>(o)) == dictionaryClass;
}

ValueKind valueKindOf(const t_object *o) {
    static t_symbol *const array = gensym("atomarray");
    static t_symbol *const string = gensym("string");
    if (!o || !isLiveObject(o)) return ValueKind::None;
    t_class *k = classOf(o);
    if (k && k == dictionaryClass) return ValueKind::Dictionary;
    t_symbol *name = classNameOfLive(o);
    if (name == array) return ValueKind::AtomArray;
    if (name == string) return ValueKind::String;
    return ValueKind::Other;
}

// These three are asked at nearly every value a dictionary call hands on:
// the class is read once the object is known live.
bool isAtomArray(const void *o) {
    static t_symbol *const name = gensym("atomarray");
    return o && isLiveObject(o) && classNameOfLive(o) == name;
}

bool isStringObject(const void *o) {
    static t_symbol *const name = gensym("string");
    return o && isLiveObject(o) && classNameOfLive(o) == name;
}

t_object *atomStringToSymbol(t_atom *a) {
    if (!a || a->a_type != ATOMTYPE_OBJ || !isStringObject(a->a_w.w_obj)) return nullptr;
    t_object *s = a->a_w.w_obj;
    const char *text = string_getptr(reinterpret_cast<t_string *>(s));
    a->a_type = ATOMTYPE_SYM;
    a->a_w.w_sym = gensym(text ? text : "");
    return s;
}

int32_t dictionaryInstanceCount() { return liveDictionaries.load(std::memory_order_relaxed); }

void dictionaryReadOnlyMessage(t_dictionary *d, int32_t on) { dictionarySetReadOnly(d, on != 0); }

} // namespace tessel::object

using namespace tessel::object;

t_atom_long atom_string_tosym(t_atom *a) {
    t_object *s = atomStringToSymbol(a);
    if (!s) return 0;
    freeobject(s);
    return 1;
}

void dictionary_initclass() {
    std::call_once(classesOnce, [] {
        for (const char *name : {"atomarray", "dictionary", "dictionary_instances", "prototype", "getatoms",
                                 "copyatoms", "getptr", "string", "attr_offset_array"})
            gensym(name);
        t_class *e = class_new("dictionary_entry", nullptr, reinterpret_cast<method>(entryDestroy),
                               int32_t(sizeof(t_dictionary_entry)), nullptr, ATOMTYPE_CANT, 0);
        t_class *c = class_new("dictionary", reinterpret_cast<method>(dictionary_new),
                               reinterpret_cast<method>(dictionaryDestroy), int32_t(sizeof(t_dictionary)), nullptr,
                               ATOMTYPE_CANT, 0);
        if (!e || !c) return;
        // Every field is set by the constructors; an entry has no inlets,
        // outlets or per-object store.
        e->flags |= CLASS_FLAG_DO_NOT_ZERO;
        e->header_only = 1;
        c->flags |= CLASS_FLAG_DO_NOT_ZERO;
        class_addmethod(e, reinterpret_cast<method>(entryGetKeyMessage), "getkey", ATOMTYPE_CANT, 0);
        class_addmethod(e, reinterpret_cast<method>(entryGetValueMessage), "getvalue", ATOMTYPE_CANT, 0);
        class_addmethod(e, reinterpret_cast<method>(entryGetValuesMessage), "getvalues", ATOMTYPE_CANT, 0);
        struct Message {
            const char *name;
            method fn;
        };
        const Message messages[] = {
            {"appendlong", reinterpret_cast<method>(dictionary_appendlong)},
            {"appendfloat", reinterpret_cast<method>(dictionary_appendfloat)},
            {"appendsym", reinterpret_cast<method>(dictionary_appendsym)},
            {"appendatom", reinterpret_cast<method>(dictionary_appendatom)},
            {"appendattribute", reinterpret_cast<method>(dictionary_appendattribute)},
            {"appendatoms", reinterpret_cast<method>(dictionary_appendatoms)},
            {"appendatomarray", reinterpret_cast<method>(dictionary_appendatomarray)},
            {"appenddictionary", reinterpret_cast<method>(dictionary_appenddictionary)},
            {"getlong", reinterpret_cast<method>(dictionary_getlong)},
            {"getfloat", reinterpret_cast<method>(dictionary_getfloat)},
            {"getsym", reinterpret_cast<method>(dictionary_getsym)},
            {"getatom", reinterpret_cast<method>(dictionary_getatom)},
            {"getattribute", reinterpret_cast<method>(dictionary_getattribute)},
            {"getatoms", reinterpret_cast<method>(dictionary_getatoms)},
            {"copyatoms", reinterpret_cast<method>(dictionary_copyatoms)},
            {"getatomarray", reinterpret_cast<method>(dictionary_getatomarray)},
            {"getdictionary", reinterpret_cast<method>(dictionary_getdictionary)},
            {"get_ex", reinterpret_cast<method>(dictionary_get_ex)},
            {"getentrycount", reinterpret_cast<method>(dictionary_getentrycount)},
            {"getkeys", reinterpret_cast<method>(dictionary_getkeys)},
            {"getorderedkeys", reinterpret_cast<method>(dictionary_getkeys_ordered)},
            {"freekeys", reinterpret_cast<method>(dictionary_freekeys)},
            {"deleteentry", reinterpret_cast<method>(dictionary_deleteentry)},
            {"clear", reinterpret_cast<method>(dictionary_clear)},
            {"funall", reinterpret_cast<method>(dictionary_funall)},
            {"readonly", reinterpret_cast<method>(dictionaryReadOnlyMessage)},
            {"serializeblob", reinterpret_cast<method>(dictionarySerializeBlob)},
            {"deserializeblob", reinterpret_cast<method>(dictionaryDeserializeBlob)},
            {"object_clone", reinterpret_cast<method>(dictionaryClone)},
        };
        for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
        t_symbol *nobox = gensym("nobox");
        class_register(nobox, e);
        class_register(nobox, c);
        entryClass = e;
        dictionaryClass = c;
    });
}

t_dictionary *dictionary_new(void) { return dictionaryNew(); }

t_max_err dictionary_clear(t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    Disposal out;
    OpGuard g(d);
    clearLocked(d, out);
    dictionarySetReadOnly(d, false);
    return KERNEL_ERR_NONE;
}

// The transaction lock is made on first use. A failure to make it installs
// the global lock for good, so every thread enters and leaves the same one.
static t_critical transactionLock(t_dictionary *d) {
    t_critical c = d->transaction.load(std::memory_order_acquire);
    if (c) return c;
    t_critical fresh = nullptr;
    critical_new(&fresh);
    if (!fresh) fresh = reinterpret_cast<t_critical>(intptr_t(-1));
    if (d->transaction.compare_exchange_strong(c, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    if (fresh != reinterpret_cast<t_critical>(intptr_t(-1))) critical_free(fresh);
    return c;
}

t_max_err dictionary_transaction_lock(t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    critical_enter(transactionLock(d));
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_transaction_unlock(t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    critical_exit(transactionLock(d));
    return KERNEL_ERR_NONE;
}

void dictionary_funall(t_dictionary *d, method fun, void *arg) {
    if (!d || !fun) return;
    EntryCursor c;
    cursorBegin(c, d);
    while (t_dictionary_entry *e = cursorNext(c, true)) fun(e, arg);
    cursorEnd(c);
}

t_max_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) { return removeKey(d, key, false); }

t_max_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) { return removeKey(d, key, true); }

t_atom_long dictionary_getentrycount(t_dictionary *d) {
    if (!d) return 0;
    OpGuard g(d);
    return d->count;
}

t_atom_long dictionary_hasentry(t_dictionary *d, t_symbol *key) {
    if (!d || !key) return 0;
    OpGuard g(d);
    return findLocked(d, key) ? 1 : 0;
}

// Keys in the order of the entry table's 59 slots, insertion order within a
// slot. The slot is the kernel hash table's: the low 32 bits of the key's
// address as an unsigned number, modulo the slot count.
t_max_err dictionary_getkeys(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys) {
    t_max_err err = dictionary_getkeys_ordered(d, numkeys, keys);
    if (err != KERNEL_ERR_NONE || !*keys) return err;
    auto slot = [](const t_symbol *k) { return uint32_t(reinterpret_cast<uintptr_t>(k)) % 59u; };
    std::stable_sort(*keys, *keys + *numkeys, [&](t_symbol *a, t_symbol *b) { return slot(a) < slot(b); });
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_getkeys_ordered(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys) {
    if (!d || !numkeys || !keys) return KERNEL_ERR_GENERIC;
    OpGuard g(d);
    *numkeys = d->count;
    if (d->count == 0) {
        *keys = nullptr;
        return KERNEL_ERR_NONE;
    }
    auto *block = reinterpret_cast<t_symbol **>(sysmem_newptr(uint64_t(d->count) * sizeof(t_symbol *)));
    if (!block) {
        *numkeys = 0;
        *keys = nullptr;
        return KERNEL_ERR_GENERIC;
    }
    t_atom_long i = 0;
    for (t_dictionary_entry *e = d->head; e; e = e->next)
        if (!e->removed) block[i++] = e->key;
    *keys = block;
    return KERNEL_ERR_NONE;
}

void dictionary_freekeys(t_dictionary *, t_atom_long, t_symbol **keys) {
    if (keys) sysmem_freeptr(keys);
}
