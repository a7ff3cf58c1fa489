// What the dictionary's own files share: the operation lock guard, the list
// of things to free once the lock is left, and the locked lookups.
#pragma once

#include <atomic>

#include "object/dictionary_record.h"

namespace tessel::object {

constexpr int32_t kNotOwned = COLLFLAG_REF | COLLFLAG_DATA;

inline bool ownsObjectValue(const t_dictionary_entry *e) {
    return e->value.a_type == ATOMTYPE_OBJ && !(e->flags & kNotOwned) && e->value.a_w.w_obj;
}

inline bool isReadOnly(const t_dictionary *d) {
    return std::atomic_ref<const int32_t>(d->readonly).load(std::memory_order_relaxed) != 0;
}

// Holds the operation lock unless the dictionary is read-only; the choice is
// made once, so a switch meanwhile still unlocks what was locked.
class OpGuard {
public:
    explicit OpGuard(t_dictionary *d) : lock_(isReadOnly(d) ? nullptr : &d->opLock) { lock(); }
    ~OpGuard() { unlock(); }
    OpGuard(const OpGuard &) = delete;
    OpGuard &operator=(const OpGuard &) = delete;
    void lock() {
        if (lock_ && !held_) {
            lock_->lock();
            held_ = true;
        }
    }
    void unlock() {
        if (held_) {
            lock_->unlock();
            held_ = false;
        }
    }
    // The one change a read-only dictionary takes (a compact value turned
    // into its object or symbol, an entry made a live object) is made under
    // the lock all the same, so two readers asking at once make it once.
    void lockToPublish(t_dictionary *d) {
        if (held_) return;
        lock_ = &d->opLock;
        lock();
    }

private:
    OpLock *lock_;
    bool held_ = false;
};

// Entries and values to free after the operation lock is left: a free
// method must never run under it. Declare it before the guard.
class Disposal {
public:
    Disposal() = default;
    // Nearly every dictionary call declares one and most leave it empty
    // (half a million a load): those ask nothing more. Extra room is only
    // made once the inline values are taken.
    ~Disposal() {
        if (valueCount_ != 0 || entries_) run();
    }
    Disposal(const Disposal &) = delete;
    Disposal &operator=(const Disposal &) = delete;
    // Takes an unlinked entry (freed with its owned value).
    void addEntry(t_dictionary_entry *e);
    // Takes an object to free when it is still live then.
    void addValue(t_object *o);
    void run();

private:
    static constexpr int32_t kInline = 4;
    t_dictionary_entry *entries_ = nullptr;
    t_object *values_[kInline] = {};
    t_object **extra_ = nullptr;
    int32_t valueCount_ = 0;
    int32_t extraCapacity_ = 0;
};

// Under the operation lock: the live entry of a key, or null.
t_dictionary_entry *findLocked(t_dictionary *d, t_symbol *key);
// The dictionary's key filter as it stands (its keyBits, read under its
// lock), for a caller about to ask for many keys most of which it lacks: a
// key the filter does not hold (keyFilterHolds) had no entry when it was
// read. Removed keys leave their bits, so a key it holds may have none.
uint64_t dictionaryKeyFilter(t_dictionary *d);

// A key's hash, by its address: the index probes from its low bits.
inline uint32_t dictionaryKeyHash(const t_symbol *key) {
    return uint32_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ULL) >> 32);
}
// The key's two bits of a dictionary's keyBits, from its hash's top twelve.
inline uint64_t dictionaryKeyBits(const t_symbol *key) {
    const uint32_t h = dictionaryKeyHash(key);
    return (uint64_t(1) << (h >> 26)) | (uint64_t(1) << ((h >> 20) & 63));
}
inline bool keyFilterHolds(uint64_t filter, const t_symbol *key) {
    const uint64_t bits = dictionaryKeyBits(key);
    return (filter & bits) == bits;
}
// Asks the cache ahead of the symbol dictionary_getsym would make of the
// key's entry when it is a string kept compact (see prefetchSymbol; chain
// for the second step). Changes nothing.
void dictionaryPrefetchSymbolOf(t_dictionary *d, t_symbol *key, bool chain);
// Under the operation lock: takes a live entry out of the index and the
// count; it is unlinked into the disposal, or marked while iterations run.
void removeLocked(t_dictionary *d, t_dictionary_entry *e, Disposal &out);
// Under the operation lock: drops the index and removes every live entry.
void clearLocked(t_dictionary *d, Disposal &out);
// Under the operation lock: links an entry after the last one and counts it
// (the index is the caller's to bring up to date).
void appendEntryLocked(t_dictionary *d, t_dictionary_entry *e);
// Under the operation lock: indexes the live entries afresh (or drops the
// index for a small dictionary).
void rebuildIndexLocked(t_dictionary *d);

// A walk over the entries in key order that its holder steps at its own pace
// (the JSON writer keeps one per open dictionary). While it runs, removed
// entries stay linked, so each step can go on from the last entry; no lock
// is held between steps.
struct EntryCursor {
    t_dictionary *d = nullptr;
    t_dictionary_entry *at = nullptr; // the entry the last step gave
};
void cursorBegin(EntryCursor &c, t_dictionary *d);
// The next live entry after the last one; null at the end. For a caller
// that is handed the entry (asObject), its value is first published and the
// entry made a live object; the dictionary's own readers take it as it is,
// compact values included.
t_dictionary_entry *cursorNext(EntryCursor &c, bool asObject = false);
void cursorEnd(EntryCursor &c);

// Adds an entry to a dictionary only its maker holds yet (a copy being
// made: no one can store into it, hold it or ask for its notifications),
// without its lock and telling nobody, as dictionaryStore would add a key
// the dictionary lacks. The caller knows the key is new. False without
// memory (the value is left to the caller).
bool appendToUnshared(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags);
// A new entry in a block of its own (a live object), not yet linked; null
// without memory.
t_dictionary_entry *newEntryFor(t_symbol *key, const t_atom *value, int32_t flags);
// Under the operation lock: makes an entry of a built dictionary a live
// object of its class (once).
void makeEntryObject(t_dictionary_entry *e);
// Under the operation lock: turns a compact value into the object it stands
// for (a string object, an atom array owning its string objects), kept in
// its place from then on. Any other value is left alone. False when the
// object cannot be made (the value stays compact).
bool publishValue(t_atom &v);
// publishValue on an entry's value. A compact array's items may become
// objects of the entry's on the way (and stay so when the array's own
// object cannot be made): the entry is marked as holding them.
bool publishEntryValue(t_dictionary_entry *e);
// Under the operation lock: the compact strings and dictionaries among a
// compact array's atoms become their objects in place, owned by the entry.
bool publishItems(CompactAtoms *c);
// The dictionary a record stands for: a new one in a block of its own,
// read-only as every dictionary read from JSON, whose entries take the
// record's values as they are and which holds a reference to the record's
// region; the records among its values become their dictionaries too
// (those that cannot be made for want of memory stay records), and the
// records among the items of its arrays stay records until the array or
// the item is asked for. Null without memory.
t_dictionary *dictionaryFromRecord(DictionaryRecord *record);
// Under the operation lock: the atoms of an entry: an atom array's own
// atoms, else the entry's atom. With convert every string atom of an array
// becomes a symbol; without, a compact string among them becomes the string
// object it stands for. A record among a compact array's atoms becomes its
// dictionary object, or with Records::Leave (only with convert) stays a
// record for a caller that reads records itself. False for an array without
// atoms.
enum class Records { Make, Leave };
bool entryAtoms(t_dictionary_entry *e, bool convert, t_atom_long *ac, t_atom **av, Disposal &out,
                Records records = Records::Make);
// Under the operation lock: hands what the entry's value owns to the
// disposal (the value itself is left for the caller to overwrite).
void collectOwnedValue(t_dictionary_entry *e, Disposal &out);

// What a value object is, found with one liveness check.
enum class ValueKind { None, Dictionary, AtomArray, String, Other };
ValueKind valueKindOf(const t_object *o);

// Frees an owned value. While a dictionary is being freed on this thread the
// value waits, and the outermost free frees the waiting values one after
// another: freeing a nesting of any depth never deepens the stack.
void freeOwnedValue(t_object *o);

} // namespace tessel::object
