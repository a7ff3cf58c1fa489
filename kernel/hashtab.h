// Inside view of hash tables: the table and entry records, and the entry
// operations the table's iterations and the linked lists' key search use.
#pragma once

#include "kernel/hashtab_mirror.h"
#include "tessel/kernel/hashtab.h"

struct _hashtab {
    t_object ob;
    int32_t slotcount; // odd, at least 1
    t_linklist **slots; // a slot's list is made on its first store and kept; read with acquire order
    int32_t readonly;
    int32_t flags;  // COLLFLAG bits for every value, plus COLLFLAG_NONOTIFY
    void *reserved; // never read by the table; the per-object store keeps its record here
    int32_t walking; // walks over the slot lists in progress (atomic): clear keeps the lists then
    // One lookup record per slot (hashtab_mirror.h), in a block of their own
    // made at the table's kLookupsBeforeRecords-th lookup and kept until it
    // is freed; null before, and always for the smallest tables. Read and
    // published with sequentially consistent order (see makeLookupRecords).
    tessel::kernel::SlotMirror *mirrors;
    // Lookups counted while the table has no records; a count that loses a
    // step to another thread's is no matter (atomic, relaxed).
    int32_t lookups;
};

struct _hashtab_entry {
    t_object ob;
    t_symbol *key; // a symbol or a 64-bit integer, compared whole
    t_object *value;
    int32_t flags;
    t_hashtab *owner; // null until stored
};

// The entry class's constructor, free method and messages.
t_hashtab_entry *hashtab_entry_create(t_symbol *key, t_object *value, int32_t flags);
void hashtab_entry_destroy(t_hashtab_entry *x);
void *hashtab_entry_forward(t_hashtab_entry *x, t_symbol *msg, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7);
void *hashtab_entry_objfun(t_hashtab_entry *x, method fun, void *arg);
void *hashtab_entry_clearvalue(t_hashtab_entry *x, void *arg);

// The table's free method.
void hashtab_destroy(t_hashtab *x);

namespace tessel::kernel {

// Stores a key that the caller knows the table does not hold (a table it
// fills itself), without searching the key's slot first: a table whose
// slots hold thousands of keys fills in time proportional to its keys.
t_max_err hashtabStoreNew(t_hashtab *x, t_symbol *key, t_object *value, int32_t flags);

// The lookups a table of five slots or more answers by walking its lists
// before it makes its slots' lookup records: most tables a start makes
// (a class's attributes, its extras) are asked a few times, and records
// for all of them took about 2 MB more at every start.
constexpr int32_t kLookupsBeforeRecords = 64;

// hashtab_new with `room` cleared bytes of the caller's in the table's own
// block, at hashtabRoom, freed with the table: the per-object store keeps
// its record there rather than in a block of its own.
t_hashtab *hashtabNewWithRoom(int32_t slotcount, uint64_t room);
inline void *hashtabRoom(t_hashtab *x) { return x + 1; }

// The table's keys in the order hashtab_getkeys gives them, written into the
// caller's array in one walk over the slots: the count of keys, or -1 when
// the table holds more than capacity (nothing is to be read then).
int32_t hashtabKeysInto(t_hashtab *x, t_symbol **keys, int32_t capacity);

// Asks the cache for what a lookup or a store of key reads first: the
// table's entry and record for the key's slot, or, with list (once the
// entry was asked for), the slot's list. Reads the entry only, as a lookup
// does; changes nothing.
void hashtabPrefetchSlot(const t_hashtab *x, const t_symbol *key, bool list);

// The change count of the slot that holds key, read without a lock: every
// store, removal, clear and value change in that slot moves it before its
// list's lock is left. False while no count can be had (a table without
// lookup records, a slot being written or forgotten). An answer kept with
// the count stays the table's answer while the count reads the same, for a
// table that is never freed (its address could be a new table's).
bool hashtabSlotStamp(const t_hashtab *x, const t_symbol *key, uint32_t *stamp);

// Sees every notification a table sends, after object_notify; null stops it.
// A seam for tests while the registry has no listeners to attach.
using HashtabNotifyObserver = void (*)(t_hashtab *x, t_symbol *message, void *data);
void setHashtabNotifyObserver(HashtabNotifyObserver observer);

} // namespace tessel::kernel
