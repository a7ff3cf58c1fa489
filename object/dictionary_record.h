// Inside view of dictionaries: the records, the common store, and the calls
// the JSON reader and writer and the byte-block code build on.
//
// A dictionary the JSON reader builds is one block: the dictionary, its
// entries side by side and its index. Its values may be compact
// (kCompactString, kCompactArray): the text of a string and the atoms of an
// array kept in the read's region in place of the object, made only when a
// caller asks for the value as an object (dictionary_getatom, getobject,
// getatomarray, dictionary_funall, getatoms_ext without conversion for a
// string among the atoms) and then kept in the compact value's place; every
// other call answers from the compact form. The block's entries become live
// objects only when dictionary_funall hands them out. The reader collects
// each object's pairs on its stack and builds the dictionary at the closing
// brace (dictionaryFromPairs); a repeated key keeps its first place and takes
// the last value. Only the outermost dictionary is built so; each nested one
// is a record (kCompactDictionary: keys and values side by side, 24 bytes an
// entry) carved from the region. Asked for as an object (getdictionary,
// getatom, getatoms, dictionary_funall, key paths) a record becomes a
// dictionary in a block of its own, kept in its place and holding a reference
// to the region, so it may outlive its parent; the records among its values
// follow one after another, while the records that are items of an array
// wait until the array is asked for (or, read item by item, until a reader
// reaches the item). A dictionary whose values include an object (an array of
// arrays) is built at once. Keeping a nested dictionary past its parent keeps
// the whole region; "deserializeblob" moves the parsed values into the
// receiving dictionary's entries.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"

namespace tessel::object {
struct Region;
}

// One entry. Entries form the key order as a doubly linked list. A removed
// entry stays linked (marked) while an iteration walks the dictionary, and
// is freed when the last one ends. An entry a store makes lies in a block
// of its own; the entries of a dictionary the JSON reader builds lie in the
// dictionary's own block. Either becomes a live object of class
// "dictionary_entry" only when a caller is handed one (dictionary_funall):
// until then its header is not even written.
// Entries are 16-byte aligned, as the live-object registry needs. Their
// class is header-only: an entry's object header is the message list and
// the magic word, nothing more.
struct EntryHeader {
    t_messlist *o_messlist;
    uint64_t o_magic;
};
struct alignas(16) _dictionary_entry {
    EntryHeader ob;
    // The walk of a small dictionary reads only these two at each step: side
    // by side in one aligned 16 bytes they always share a cache line.
    t_symbol *key;
    t_dictionary_entry *next;
    t_atom value; // may hold a compact value (see kCompactString) in a built dictionary
    t_dictionary_entry *prev;
    int32_t flags; // COLLFLAG bits: REF or DATA, the value is not owned
    uint8_t removed;
    uint8_t inDictionary; // lies in its dictionary's block, not in one of its own
    uint8_t registered;   // made a live object for a caller
    // Its compact array's atoms hold, or may come to hold, objects the entry
    // owns (made of their compact strings and records for a caller): only
    // then does its end look through them.
    uint8_t itemObjects;
};

namespace tessel::object {

// The operation lock: one word (a dictionary is small, and the JSON reader
// makes many). 0 free, 1 held, 2 held with waiters, who sleep on the word.
class OpLock {
public:
    void lock() {
        uint32_t c = 0;
        if (state_.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed)) return;
        if (c != 2) c = state_.exchange(2, std::memory_order_acquire);
        while (c != 0) {
            state_.wait(2, std::memory_order_relaxed);
            c = state_.exchange(2, std::memory_order_acquire);
        }
    }
    void unlock() {
        if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
    }

private:
    std::atomic<uint32_t> state_{0};
};

} // namespace tessel::object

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
    int32_t indexInBlock; // the index lies in the dictionary's own block or its region: never freed alone
    tessel::object::OpLock opLock;       // constructed in place by the constructor
    std::atomic<t_critical> transaction; // made on first use
    // The table objects attach to for the entry notifications, made on first
    // request; while it is null a store tells nobody and costs one load.
    std::atomic<t_hashtab *> entryTable;
    // The read region its compact values lie in (one reference held), or
    // null.
    tessel::object::Region *region;
    // Entries in the dictionary's own block not yet used: a copy whose size
    // is known makes its first entries there (dictionaryNewWithRoom).
    t_dictionary_entry *room;
    int32_t roomLeft;
    // A block of room made for the dictionary after it was made
    // (dictionaryReserveEntries), freed with the dictionary; or null.
    t_dictionary_entry *roomBlock;
    // Two bits per key ever linked since the list was last emptied
    // (keyBitsOf): a key whose bits are not all set has no entry, so a small
    // dictionary answers most lookups of absent keys (every store of a new
    // key looks first) without walking its list. Removals leave their bits.
    uint64_t keyBits;
};

namespace tessel::object {

// Compact values: what a dictionary the JSON reader builds keeps in its
// read's region instead of making an object. They never leave the
// dictionary code: a caller that asks for the value as an object gets the
// object then (made once, and kept in the compact value's place), and every
// other call reads the compact form as the object would answer.
// - kCompactString: a string; a_w points to its zero-terminated text.
// - kCompactArray: a list of atoms; a_w points to a CompactAtoms (in a
//   read's region, in the region of a save: CompactValuesScope, or in the
//   dictionary's own block: the copy a box keeps, dictionaryNewCopyUntil,
//   and the class defaults' lists, placeCompactList). Its
//   atoms are numbers, symbols, the other plain atoms, compact strings,
//   compact dictionaries, and the objects the entry owns that were made of
//   them (string objects, when a caller took the atoms without turning
//   strings into symbols; dictionaries, when a caller took the atoms).
// - kCompactDictionary: a nested dictionary kept as a record in its read's
//   region; a_w points to a DictionaryRecord. Its values are plain atoms and
//   compact values, so a record that no caller asked for needs nothing done
//   at its end: the region goes with its last reference. The one exception
//   is an item of a compact array read item by item (recordItemDictionary):
//   the dictionary made of one of its values stands in that value's place,
//   owned by the record (holdsObjects says so), and goes with the array.
//   Asked for as an object, a record becomes a dictionary of its own (made
//   once, kept in the record's place) whose entries take the record's values
//   as they are (the objects among them become its own) and which holds a
//   reference to the region.
constexpr int16_t kCompactString = 0x7A01;
constexpr int16_t kCompactArray = 0x7A02;
constexpr int16_t kCompactDictionary = 0x7A03;
struct CompactAtoms {
    int32_t count;
    // Nonzero: the atom array made of it owns none of its atoms' objects
    // (flags 0), as the array a save's attribute store makes; zero (a read's
    // arrays): it owns them (ATOMARRAY_FLAG_FREECHILDREN).
    int32_t leavesChildren;
    t_atom *atoms() { return reinterpret_cast<t_atom *>(this + 1); }
};
// The bytes a compact array of count atoms takes.
constexpr size_t compactAtomsBytes(size_t count) { return sizeof(CompactAtoms) + count * sizeof(t_atom); }
// Writes a compact array of the atoms into block (compactAtomsBytes(count)
// bytes) and returns the compact value standing for it.
inline t_atom compactArrayAt(void *block, int32_t count, const t_atom *atoms, bool leavesChildren) {
    auto *c = static_cast<CompactAtoms *>(block);
    c->count = count;
    c->leavesChildren = leavesChildren ? 1 : 0;
    std::memcpy(static_cast<void *>(c->atoms()), atoms, size_t(count) * sizeof(t_atom));
    t_atom v;
    v.a_type = kCompactArray;
    v.a_w.w_obj = reinterpret_cast<t_object *>(c);
    return v;
}
struct RecordEntry {
    t_symbol *key;
    t_atom value;
};
struct DictionaryRecord {
    Region *region;
    int32_t count;
    // Nonzero once a value of this record (an item of a compact array) is a
    // dictionary object made for a reader of the item: the record owns it.
    uint8_t holdsObjects;
    // Nonzero: the dictionary made of it takes the operation lock as any
    // other (a save's records); zero: it is read-only, as a read's are.
    uint8_t writable;
    uint16_t unused;
    RecordEntry *entries() { return reinterpret_cast<RecordEntry *>(this + 1); }
};

inline bool isCompact(const t_atom &a) {
    return a.a_type == kCompactString || a.a_type == kCompactArray || a.a_type == kCompactDictionary;
}
inline const char *compactText(const t_atom &a) { return reinterpret_cast<const char *>(a.a_w.w_obj); }
inline CompactAtoms *compactAtoms(const t_atom &a) { return reinterpret_cast<CompactAtoms *>(a.a_w.w_obj); }
inline DictionaryRecord *compactRecord(const t_atom &a) { return reinterpret_cast<DictionaryRecord *>(a.a_w.w_obj); }

// The common store of every append: copies the atom into the key's entry,
// with the entry flags. -1 for a null dictionary, key or atom.
t_max_err dictionaryStore(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags);
// dictionaryStore for a key the dictionary lacks, looked up once under the
// same hold of the lock as the store: a key it has keeps its value, and
// nothing is told. True when stored; false for that, a null dictionary,
// key or atom, or without memory (the value is left to the caller).
bool dictionaryStoreMissing(t_dictionary *d, t_symbol *key, const t_atom *value, int32_t flags);

// A dictionary built at once from key and value pairs (keys[i] is a symbol
// atom, values[i] follows it: pairs[2i], pairs[2i+1]), in one block with its
// entries and index. A repeated key keeps its first place and takes the
// later value (an owned object it replaces is freed). The objects among the
// values become the dictionary's; its compact values lie in the region, of
// which it then holds a reference (region may be null when there are none).
// Null when no memory: the values then still belong to the caller.
t_dictionary *dictionaryFromPairs(const t_atom *pairs, int32_t pairCount, Region *region);
// The same pairs as a record in the region (no value may be an object): a
// compact dictionary atom, or false without memory.
bool recordFromPairs(const t_atom *pairs, int32_t pairCount, Region *region, t_atom *out);

t_dictionary *dictionaryNew();

// The values of the dictionaries a save makes. While a scope is open on a
// thread, a dictionary made on it by dictionaryNewWithCompactValues holds a
// reference to the scope's region, and a list of plain atoms (numbers and
// symbols) stored into it on this thread while the scope is open
// (dictionary_appendatoms, an attribute's value of several atoms) is kept
// there as a compact array instead of an atom array object: a patcher's
// save stores some 35,000 of them ("patching_rect", "outlettype", a cord's
// "source", ...). Such a value answers every call as the read's compact
// arrays do: its atom array is made when a caller asks for the object, with
// the flags the store would have given it. The region lives as long as the
// last dictionary that holds it. A scope opened inside another uses the
// outer one's region. expectedValues sizes the region's chunks.
class CompactValuesScope {
public:
    explicit CompactValuesScope(int64_t expectedValues);
    ~CompactValuesScope();
    CompactValuesScope(const CompactValuesScope &) = delete;
    CompactValuesScope &operator=(const CompactValuesScope &) = delete;

private:
    Region *opened_ = nullptr; // null when an outer scope's region is used
};
// A new dictionary, holding this thread's open scope's region if any (else
// as dictionary_new), with room in its own block for its first entries (as
// dictionaryNewWithRoom; none for 0); null without memory.
t_dictionary *dictionaryNewWithCompactValues(int32_t entries = 0);
// The atoms as a compact array in the dictionary's save region when the
// rule above allows it: true when stored (or when the store failed, with
// *err set); false when the value takes the atom array road.
bool storeCompactList(t_dictionary *d, t_symbol *key, int64_t ac, const t_atom *av, bool ownsChildren,
                      t_max_err *err);
// storeCompactList for a text: kept as a compact string in the save's
// region, whose string object is made when a caller asks for the object.
bool storeCompactString(t_dictionary *d, t_symbol *key, const char *text, t_max_err *err);
// Whether the dictionary holds the region of this thread's open scope.
bool holdsOpenRegion(const t_dictionary *d);
// A new dictionary, as dictionaryNew makes it, for a save to hand to a
// caller; the one given back last while the scope is open when there is one.
t_dictionary *saveDictionaryTake();
// Lets go of such a dictionary: kept for the next saveDictionaryTake when
// the scope is open and nothing could tell it from a new one (empty, made
// without room or region, not read-only, nothing holding it, walking it or
// attached to its entries), else freed.
void saveDictionaryGive(t_dictionary *d);
// A save's dictionary, once written, as a record in the open scope's
// region (a compact dictionary atom), wrapped in a record of one entry
// under wrapper unless that is null; the dictionary is freed (its values
// are the record's now). The caller stores the atom in the dictionary's
// place. Made only when nothing could tell: the dictionary holds the
// region, nothing but its owner holds it (no retain, registration, attached
// client, entry table, transaction or running walk), no entry carries a
// flag that matters, and every value is one a record holds or copies into
// the region (numbers, symbols and the other plain atoms, texts, lists of
// plain atoms, texts and dictionaries, nested dictionaries by the same
// rules). False with nothing changed (the dictionary is the caller's still)
// else. Made into a dictionary when a caller asks for it, a save's record is
// not read-only. Given refill, a dictionary dictionaryNewWithCompactValues
// (refillRoom) made is emptied for its maker to fill again rather than
// freed when it can be (dictionaryEmptyForRefill: *refill says so); nothing
// held it, so nothing can tell.
bool dictionaryIntoSaveRecord(t_dictionary *d, t_symbol *wrapper, t_atom *out, int32_t refillRoom = 0,
                              bool *refill = nullptr);
// A list of plain atoms under its key, for saveRecordOfLists.
struct SaveList {
    t_symbol *key;
    int64_t count;
    const t_atom *atoms;
};
// The record dictionaryIntoSaveRecord makes of a dictionary holding the open
// scope's region into which these lists alone were stored, in this order, by
// dictionary_appendatoms (numbers and symbols, at least one atom each),
// made without the dictionary: the same compact arrays, entries and wrapper.
// False without a scope, room, or with a list of anything else.
bool saveRecordOfLists(int32_t n, const SaveList *lists, t_symbol *wrapper, t_atom *out);
// Room in the open scope's region for up to capacity items of a compact
// array the save fills (records, or dictionary objects the array will own),
// handed to storeSaveItems once filled; null without a scope or memory.
t_atom *saveItemsBlock(int64_t capacity);
// Stores the first count items of such a block under the key of a
// dictionary holding the open region, as a compact array whose atom array,
// when made, owns its dictionaries (ATOMARRAY_FLAG_FREECHILDREN). Not
// stored (an error), the objects among the items are freed.
t_max_err storeSaveItems(t_dictionary *d, t_symbol *key, t_atom *items, int64_t count);
// A new dictionary whose first stores of new keys (up to entries of them)
// make their entries in its own block instead of one block each; a copy
// knows how many it will make. With values, the block also has valueBytes
// (16-byte aligned) for compact values of its own, *values pointing to
// them (null when there is no room: entries of 0). Null without memory.
t_dictionary *dictionaryNewWithRoom(int32_t entries, size_t valueBytes = 0, char **values = nullptr);
// Empties a dictionary that dictionaryNewWithRoom(entries) made (0: none)
// and that its maker alone knows of (no entry table, transaction, running
// walk or later block of room), so the maker fills it again: its entries go
// as they go when it is freed, and its room is handed out from its start
// again. False with nothing changed else.
bool dictionaryEmptyForRefill(t_dictionary *d, int32_t entries);
// Gives a dictionary that has no room left a block of room for its next
// stores of new keys (up to entries of them), so a caller about to add
// several keys makes one block instead of one each; the block goes with the
// dictionary. With values, the block also has valueBytes for compact values
// of the dictionary's own (placeCompactList), *values pointing to them.
// Nothing is done (*values null) for fewer than two entries, when the
// dictionary still has room or had such a block, or without memory.
void dictionaryReserveEntries(t_dictionary *d, int32_t entries, size_t valueBytes = 0, char **values = nullptr);

// Room in a dictionary's own block for compact values of its own: they
// point only into it and go with the dictionary.
struct ValueRoom {
    char *at = nullptr;
    size_t left = 0;
    // The next n bytes (the caller has checked that they are left).
    char *take(size_t n) {
        char *p = at;
        at += n;
        left -= n;
        return p;
    }
};
constexpr size_t valueRoomFor(size_t n) { return (n + 7) & ~size_t(7); }
// The bytes a list of ac plain atoms (numbers and symbols) takes as a
// compact array in a value room.
inline size_t compactListBytes(int64_t ac) { return valueRoomFor(compactAtomsBytes(size_t(ac))); }
// A list of plain atoms as a compact array in the room (its atom array,
// when made, gets flags 0 with leavesChildren, else
// ATOMARRAY_FLAG_FREECHILDREN): true with *out set; false (nothing taken)
// for an empty list, atoms that are not all plain, or too little room.
bool placeCompactList(ValueRoom &room, int64_t ac, const t_atom *av, bool leavesChildren, t_atom *out);
// Whether placeCompactList takes the list, given room enough: not empty,
// and its atoms all plain.
bool placeableList(int64_t ac, const t_atom *av);
// dictionaryStoreMissing of such a list placed in the room, placed only for
// a key the dictionary lacks. False when it does not fit (nothing is done);
// true when the key was there, or the list was placed (and stored unless
// memory ran out: its bytes are the dictionary's all the same).
bool dictionaryStoreMissingList(t_dictionary *d, t_symbol *key, ValueRoom &room, int64_t ac, const t_atom *av,
                                bool leavesChildren);

// One value a dictionary takes only for a key it lacks: a plain atom, or
// (av not null) a list of ac plain atoms to be kept compact in its room.
struct MissingValue {
    t_symbol *key;
    t_atom value;
    const t_atom *av;
    int64_t ac;
    bool leavesChildren;
};
// dictionaryStoreMissing or dictionaryStoreMissingList of each value in
// turn, under one hold of the lock. False with nothing done when the
// dictionary's entry table is made (its clients are told of each store
// before the next, and may change the dictionary meanwhile) or a list could
// not be placed in the room: the caller then stores them one by one.
bool dictionaryStoreMissingRun(t_dictionary *d, const MissingValue *values, int32_t n, ValueRoom &room);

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
// The same unfrozen, for the attribute object_attr_get(obj, attrname) gave:
// the attribute is not looked for again.
t_max_err dictionaryAppendAttributeValue(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj,
                                         t_object *attr);
// Whether a word of the key's entry passes `test`: a symbol, or a string
// (kept compact, or an object) that dictionary_getatoms_ext with
// stringstosymbols would hand out as the symbol of its text. Read where the
// entry stands, nothing converted, published or made: 1 or 0, or -1 for an
// entry of another form, which the caller asks about as before.
int dictionaryEntryWordPasses(t_dictionary *d, t_symbol *key, bool (*test)(const char *));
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
