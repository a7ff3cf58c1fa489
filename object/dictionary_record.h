// Inside view of dictionaries: the records, the common store, and the calls
// the JSON reader and writer and the byte-block code build on.
#pragma once

#include <atomic>
#include <mutex>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"

namespace tessel::object {
struct EntryBlock;
}

// One entry, an object of class "dictionary_entry". Entries form the key
// order as a doubly linked list. A removed entry stays linked (marked) while
// an iteration walks the dictionary, and is freed when the last one ends.
// Entries are 16-byte aligned, as the live-object registry needs: those a
// bulk builder makes lie side by side in a shared block (see EntryBlock).
struct alignas(16) _dictionary_entry {
    t_object ob;
    t_symbol *key;
    t_atom value;
    int32_t flags; // COLLFLAG bits: REF or DATA, the value is not owned
    int32_t removed;
    t_dictionary_entry *prev;
    t_dictionary_entry *next;
    tessel::object::EntryBlock *block; // null: a block of its own
};

// The dictionary: key order, an index from key to entry once the dictionary
// is large enough to need one, the operation lock and the transaction lock.
// Read-only dictionaries (filled once, then only read) take no operation lock.
struct _dictionary {
    t_object ob;
    t_dictionary_entry *head;
    t_dictionary_entry *tail;
    int32_t count;     // live entries
    int32_t readonly;  // read and written with relaxed order: set before sharing
    int32_t iterating; // running iterations; removed entries wait for 0
    int32_t pending;   // removed entries still linked
    t_dictionary_entry **index; // open addressing by key, null while small
    uint32_t indexMask;         // capacity - 1 (a power of two)
    uint32_t indexUsed;
    std::mutex opLock;                   // constructed in place by the constructor
    std::atomic<t_critical> transaction; // made on first use
    // The table objects attach to for the entry notifications, made on first
    // request; while it is null a store tells nobody and costs one load.
    std::atomic<t_hashtab *> entryTable;
};

namespace tessel::object {

// Entries made in bulk (by the JSON reader) share blocks of kEntriesPerBlock:
// one allocation for many entries, and a dictionary's entries side by side
// for whoever walks them. Each entry is still a live object of its class;
// it is released by the dictionary code only (never by freeobject), and the
// block goes with the last of its entries. The maker holds a count on its
// current block, so a block being filled is never freed under it.
struct EntryBlock {
    std::atomic<int32_t> live; // entries not yet released, plus the maker's hold
    int32_t used;
    int64_t pad; // 0; the entries that follow start 16-byte aligned
};
constexpr int32_t kEntriesPerBlock = 32;

struct EntryBlockMaker {
    EntryBlock *current = nullptr;
    // Lets go of the current block (freed if its entries are all gone).
    void release();
};

// The common store of every append: copies the atom into the key's entry,
// with the entry flags. -1 for a null dictionary, key or atom. With a maker,
// a new entry comes from its blocks.
t_max_err dictionaryStore(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags,
                          EntryBlockMaker *maker = nullptr);

t_dictionary *dictionaryNew();

// The dictionary's entry table as a sender: objects attached to it (for
// example with object_attach_byptr_register in "nobox") are told
// "hashtab_entry_new" with the key after every store, new key or replaced
// value, unless the table or the stored entry's flags carry
// COLLFLAG_NONOTIFY, and "hashtab_entry_free" with the key when a key is
// deleted or chucked. It lives as long as the dictionary (clearing keeps it)
// and says "hashtab_free" when the dictionary is freed. It holds no entries
// itself: the dictionary's own calls read and write them. Null for a null
// dictionary or when it cannot be made.
t_hashtab *dictionaryEntryTable(t_dictionary *d);

// dictionary_appendattribute with the box layer's frozen option: a frozen
// attribute saves its "freezevalue".
t_max_err dictionary_appendattribute_imp(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj,
                                         bool frozen);
// Read-only: no operation lock is taken (a dictionary one thread fills and
// then only reads, or shares for reading only).
void dictionarySetReadOnly(t_dictionary *d, bool on);

// Whether an object is a live dictionary / atom array / string.
bool isDictionary(const void *o);
bool isAtomArray(const void *o);
bool isStringObject(const void *o);

// Replaces a string-object atom in place by the symbol of its text and
// returns the string object, which the caller frees (outside any lock); null
// when the atom holds no string object.
t_object *atomStringToSymbol(t_atom *a);

// An independent copy of the dictionary (its "object_clone"), or null.
t_object *dictionaryClone(t_dictionary *d);

// The number of live dictionaries.
int32_t dictionaryInstanceCount();

// The messages "serializeblob", "deserializeblob" and "readonly".
t_max_err dictionarySerializeBlob(t_dictionary *d, t_handle *out);
t_max_err dictionaryDeserializeBlob(t_dictionary *d, t_atom_long ignored, const char *text);
void dictionaryReadOnlyMessage(t_dictionary *d, int32_t on);

} // namespace tessel::object

// The object system's start-up slot: the "dictionary" and "dictionary_entry"
// classes, also made on first use.
void dictionary_initclass();

// atom_string_tosym: in place, freeing the string object; 1 when converted.
t_atom_long atom_string_tosym(t_atom *a);
