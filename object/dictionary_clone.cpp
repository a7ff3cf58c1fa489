// Copying between dictionaries: whole copies, merges, copies of the keys a
// destination lacks and of chosen keys. Every copy walks the source in key
// order without holding its lock, so new keys land in the destination in
// the source's order; owned objects (nested dictionaries, atom arrays,
// strings) are cloned, values the source only refers to stay references.
//
// A key the destination has keeps its place; a value that cannot be cloned
// leaves a null object and one debugger line.
#include "tessel/object/dictionary_clone.h"

#include <cstdint>
#include <cstring>

#include "kernel/posting.h"
#include "kernel/string_object.h"
#include "object/dictionary_copy.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::kernel::debugPost;

namespace tessel::object {

namespace {

bool keyListed(t_symbol **keys, t_symbol *key) {
    for (t_symbol **k = keys; k && *k; ++k)
        if (*k == key) return true;
    return false;
}

void postNotClonable(const char *caller, t_symbol *key, t_object *source) {
    t_symbol *cls = source ? object_classname(source) : nullptr;
    debugPost("%s: non-clonable entity for key %s; class is %s", caller, key->s_name, cls ? cls->s_name : "<NULL>");
}

} // namespace

// Stores one source entry into the destination: plain values and values
// the source does not own as they are (a reference keeps its flags), owned
// objects as their clones. An object that cannot be cloned leaves a null
// object under the key and one debugger line naming the caller.
void copyEntryInto(t_dictionary_entry *e, t_dictionary *dest, const char *caller) {
    if (!e || !dest) return;
    t_atom value = e->value;
    int32_t flags = 0;
    if (value.a_type == ATOMTYPE_OBJ) {
        if (e->flags & kNotOwned) {
            flags = e->flags;
        } else {
            t_object *source = value.a_w.w_obj;
            t_object *copy = source ? object_clone(source) : nullptr;
            if (!copy) postNotClonable(caller, e->key, source);
            value.a_w.w_obj = copy;
        }
    }
    // A copy the destination could not take is no one's.
    if (dictionaryStore(dest, e->key, &value, flags) != KERNEL_ERR_NONE && value.a_type == ATOMTYPE_OBJ &&
        !(e->flags & kNotOwned) && value.a_w.w_obj)
        freeobject(value.a_w.w_obj);
}

namespace {

enum class EntryChoice { Copy, Skip, Stop };

// A string object of the text, the text in the object's own block (one
// allocation instead of two; a later growth moves it out).
t_string *copyOfText(const char *text) { return tessel::kernel::stringNewWithBytes(text, std::strlen(text)); }

EntryChoice copyEvery(t_symbol *) { return EntryChoice::Copy; }

// Under the source's operation lock: the copy of a compact string, or of a
// compact array of plain atoms and strings, as the clone of its published
// object would be (a string object; an atom array owning its string
// objects), made without publishing the source's value, which stays
// compact. False for any other value (it takes the published road); true
// with a null copy when memory ran out.
bool copyCompactValue(const t_atom &v, t_object **made) {
    *made = nullptr;
    if (v.a_type == kCompactString) {
        *made = reinterpret_cast<t_object *>(copyOfText(compactText(v)));
        return true;
    }
    if (v.a_type != kCompactArray) return false;
    CompactAtoms *c = compactAtoms(v);
    const t_atom *a = c->atoms();
    for (int32_t i = 0; i < c->count; ++i)
        if (a[i].a_type == kCompactDictionary || a[i].a_type == ATOMTYPE_OBJ) return false;
    t_atomarray *array = atomarray_new(c->count, a);
    if (!array) return true;
    // Its string objects are the array's, as in the published array; until
    // they are made, a compact string atom is no object and frees nothing.
    // (An array a save's attribute store kept holds plain atoms only, and
    // its clone takes the flags the published array would have.)
    atomarray_flags(array, c->leavesChildren ? 0 : ATOMARRAY_FLAG_FREECHILDREN);
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    if (ac != c->count) {
        freeobject(reinterpret_cast<t_object *>(array));
        return true;
    }
    for (int32_t i = 0; i < ac; ++i) {
        if (av[i].a_type != kCompactString) continue;
        t_string *s = copyOfText(compactText(av[i]));
        if (!s) {
            for (int32_t j = i; j < ac; ++j)
                if (av[j].a_type == kCompactString) atom_setlong(av + j, 0);
            freeobject(reinterpret_cast<t_object *>(array));
            return true;
        }
        atom_setobj(av + i, s);
    }
    *made = reinterpret_cast<t_object *>(array);
    return true;
}

// Under the source's lock: the bytes a compact value takes as a compact
// value of the copy's own (a string's text; an array's atoms with the texts
// of its compact strings), or 0 when it is not one the copy takes so: not
// compact, not the entry's own, a dictionary, or an array holding
// dictionaries or objects.
size_t compactBytes(const t_dictionary_entry *e) {
    if (e->flags & kNotOwned) return 0;
    const t_atom &v = e->value;
    if (v.a_type == kCompactString) return valueRoomFor(std::strlen(compactText(v)) + 1);
    if (v.a_type != kCompactArray) return 0;
    CompactAtoms *c = compactAtoms(v);
    size_t n = compactListBytes(c->count);
    const t_atom *a = c->atoms();
    for (int32_t i = 0; i < c->count; ++i) {
        if (a[i].a_type == kCompactDictionary || a[i].a_type == ATOMTYPE_OBJ) return 0;
        if (a[i].a_type == kCompactString) n += valueRoomFor(std::strlen(compactText(a[i])) + 1);
    }
    return n;
}

// The text of n bytes (its end included) in the room, which holds them.
const char *placeText(ValueRoom &room, const char *text, size_t n) {
    char *p = room.take(valueRoomFor(n));
    std::memcpy(p, text, n);
    return p;
}

// Under the source's lock: the compact value as a compact value in the
// copy's room, pointing only into the room, so the copy needs neither the
// source's region nor the source. False (nothing taken) when it is not one
// compactBytes takes or the room is too small (a store meanwhile). Each
// text is measured once, as it is placed: the room was counted by
// compactBytes before the copy, and a value that no longer fits gives back
// what it took.
bool placeCompactValue(const t_dictionary_entry *e, ValueRoom &room, t_atom *out) {
    if (e->flags & kNotOwned) return false;
    const t_atom &v = e->value;
    if (v.a_type == kCompactString) {
        const char *text = compactText(v);
        const size_t n = std::strlen(text) + 1;
        if (valueRoomFor(n) > room.left) return false;
        *out = v;
        out->a_w.w_obj = reinterpret_cast<t_object *>(const_cast<char *>(placeText(room, text, n)));
        return true;
    }
    if (v.a_type != kCompactArray) return false;
    CompactAtoms *c = compactAtoms(v);
    const t_atom *a = c->atoms();
    for (int32_t i = 0; i < c->count; ++i)
        if (a[i].a_type == kCompactDictionary || a[i].a_type == ATOMTYPE_OBJ) return false;
    const size_t listBytes = compactListBytes(c->count);
    if (listBytes > room.left) return false;
    const ValueRoom before = room;
    const t_atom placed = compactArrayAt(room.take(listBytes), c->count, a, c->leavesChildren != 0);
    // Its compact strings' texts go into the room too.
    t_atom *p = compactAtoms(placed)->atoms();
    for (int32_t i = 0; i < c->count; ++i) {
        if (p[i].a_type != kCompactString) continue;
        const char *text = compactText(p[i]);
        const size_t n = std::strlen(text) + 1;
        if (valueRoomFor(n) > room.left) {
            room = before;
            return false;
        }
        p[i].a_w.w_obj = reinterpret_cast<t_object *>(const_cast<char *>(placeText(room, text, n)));
    }
    *out = placed;
    return true;
}

// One source entry into the destination as copyEntryInto stores it. A
// compact value is copied from its compact form where it can be, so the
// source neither makes the object nor hands out the entry: a load copies
// every box dictionary the reader made, and would otherwise make each of
// their values twice. With room, a compact string or array stays compact
// in the copy (in the room): its object is made only if a caller of the
// copy asks for one, as the source would make it.
void copyOneEntry(t_dictionary *src, t_dictionary_entry *e, t_dictionary *dest, const char *caller,
                  ValueRoom *room) {
    if (!isCompact(e->value)) {
        copyEntryInto(e, dest, caller);
        return;
    }
    t_object *made = nullptr;
    bool copied = false;
    t_atom placed;
    bool kept = false;
    {
        OpGuard g(src);
        g.lockToPublish(src);
        // Read again under the lock: another reader may have published it.
        if (room) kept = placeCompactValue(e, *room, &placed);
        if (!kept && !(e->flags & kNotOwned)) copied = copyCompactValue(e->value, &made);
        if (!kept && !copied) publishEntryValue(e);
    }
    if (kept) {
        // The room is the copy's block: nothing to free if the store fails.
        dictionaryStore(dest, e->key, &placed, 0);
        return;
    }
    if (!copied) {
        copyEntryInto(e, dest, caller);
        return;
    }
    if (!made) postNotClonable(caller, e->key, nullptr);
    t_atom value;
    atom_setobj(&value, made);
    if (dictionaryStore(dest, e->key, &value, 0) != KERNEL_ERR_NONE && made) freeobject(made);
}

// The walk every copy here makes: the source's entries in key order, each
// copied when keep says so (it may also end the walk), without the
// source's lock while a value is cloned.
template <class Keep>
void copyEntries(t_dictionary *src, t_dictionary *dest, const char *caller, Keep keep, ValueRoom *room = nullptr) {
    EntryCursor c;
    cursorBegin(c, src);
    while (t_dictionary_entry *e = cursorNext(c, false)) {
        const EntryChoice choice = keep(e->key);
        if (choice == EntryChoice::Stop) break;
        if (choice == EntryChoice::Copy) copyOneEntry(src, e, dest, caller, room);
    }
    cursorEnd(c);
}

// The walk of a copy made here, as copyEntries copies, for a copy its
// maker alone holds yet: its entries are added without its lock, and a run
// of source values that need no clone outside the source's lock (plain
// atoms, references, compact values copied or placed) is copied under one
// hold of the source's publishing lock rather than two locks each. An owned
// object to clone, or a compact value that has to be published first, is
// copied as copyEntries copies it, without the source's lock.
template <class Keep>
void copyEntriesToUnshared(t_dictionary *src, t_dictionary *copy, const char *caller, Keep keep, ValueRoom *room) {
    EntryCursor c;
    cursorBegin(c, src);
    t_dictionary_entry *at = nullptr;
    for (bool done = false; !done;) {
        t_dictionary_entry *alone = nullptr; // the entry to copy without the lock
        {
            Disposal out; // declared first: frees after the lock is left
            OpGuard g(src);
            g.lockToPublish(src);
            for (t_dictionary_entry *e = at ? at->next : src->head; e; e = e->next) {
                if (e->removed) continue;
                at = e;
                const EntryChoice choice = keep(e->key);
                if (choice == EntryChoice::Stop) break;
                if (choice == EntryChoice::Skip) continue;
                t_atom value = e->value;
                int32_t flags = 0;
                if (isCompact(value)) {
                    t_object *made = nullptr;
                    if (room && placeCompactValue(e, *room, &value)) {
                        // The room is the copy's block: nothing to free.
                    } else if (!(e->flags & kNotOwned) && copyCompactValue(e->value, &made)) {
                        if (!made) postNotClonable(caller, e->key, nullptr);
                        atom_setobj(&value, made);
                    } else {
                        publishEntryValue(e);
                        alone = e;
                        break;
                    }
                    if (!appendToUnshared(copy, e->key, &value, 0) && made) out.addValue(made);
                    continue;
                }
                if (value.a_type == ATOMTYPE_OBJ) {
                    if (!(e->flags & kNotOwned)) {
                        alone = e;
                        break;
                    }
                    flags = e->flags;
                }
                appendToUnshared(copy, e->key, &value, flags);
            }
        }
        if (!alone) done = true;
        else copyEntryInto(alone, copy, caller);
    }
    cursorEnd(c);
}

} // namespace

namespace {

// The keys a copy leaves out, with a filter of one bit per key chosen by its
// address: a key whose bit is clear is none of them, so the list is walked
// only for the few others. (A box's kept copy asks it twice for every key.)
class SkipList {
public:
    explicit SkipList(t_symbol *const *keys) : keys_(keys) {
        for (t_symbol *const *k = keys; k && *k; ++k) bits_ |= bitOf(*k);
    }
    bool has(t_symbol *key) const {
        if (!(bits_ & bitOf(key))) return false;
        for (t_symbol *const *k = keys_; *k; ++k)
            if (*k == key) return true;
        return false;
    }

private:
    static uint64_t bitOf(const t_symbol *key) {
        return uint64_t(1) << ((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ULL) >> 58);
    }
    t_symbol *const *keys_;
    uint64_t bits_ = 0;
};

[[gnu::always_inline]] inline EntryChoice untilOrSkipped(t_symbol *key, t_symbol *until, const SkipList &skip) {
    if (until && key == until) return EntryChoice::Stop;
    return skip.has(key) ? EntryChoice::Skip : EntryChoice::Copy;
}

// How many entries a copy will make, counted under the source's lock: the
// room its destination is made with; with valueBytes, also the bytes its
// compact values take kept compact. (Another thread's store meanwhile only
// makes the room too small or too big.)
template <class Keep>
int32_t entriesToCopy(t_dictionary *src, Keep keep, size_t *valueBytes = nullptr) {
    OpGuard g(src);
    int32_t n = 0;
    size_t bytes = 0;
    for (t_dictionary_entry *e = src->head; e; e = e->next) {
        if (e->removed) continue;
        const EntryChoice choice = keep(e->key);
        if (choice == EntryChoice::Stop) break;
        if (choice != EntryChoice::Copy) continue;
        ++n;
        if (valueBytes && isCompact(e->value)) {
            // A compact value is only ever published, so it is read under
            // the publishing lock.
            g.lockToPublish(src);
            bytes += compactBytes(e);
        }
    }
    if (valueBytes) *valueBytes = bytes;
    return n;
}

} // namespace

void dictionaryCopyUntil(t_dictionary *src, t_dictionary *dest, t_symbol *until, t_symbol *const *skip) {
    if (!src || !dest || src == dest) return;
    const SkipList skipped(skip);
    copyEntries(src, dest, "dictionary_clone_cb", [&](t_symbol *key) { return untilOrSkipped(key, until, skipped); });
}

t_dictionary *dictionaryNewCopyUntil(t_dictionary *src, t_symbol *until, t_symbol *const *skip) {
    if (!src) return dictionaryNew();
    const SkipList skipped(skip);
    auto keep = [&](t_symbol *key) { return untilOrSkipped(key, until, skipped); };
    size_t valueBytes = 0;
    const int32_t entries = entriesToCopy(src, keep, &valueBytes);
    ValueRoom room;
    t_dictionary *copy = dictionaryNewWithRoom(entries, valueBytes, &room.at);
    if (room.at) room.left = valueBytes;
    if (copy) copyEntriesToUnshared(src, copy, "dictionary_clone_cb", keep, &room);
    return copy;
}

t_object *dictionaryClone(t_dictionary *d) {
    if (!isDictionary(d)) return nullptr;
    return reinterpret_cast<t_object *>(dictionary_clone(d));
}

} // namespace tessel::object

using namespace tessel::object;

void dictionary_clone_cb(t_dictionary_entry *e, void *dest) {
    copyEntryInto(e, static_cast<t_dictionary *>(dest), "dictionary_clone_cb");
}

void dictionary_copyunique_cb(t_dictionary_entry *e, void *dest) {
    auto *d = static_cast<t_dictionary *>(dest);
    if (!e || !d || dictionary_hasentry(d, e->key)) return;
    copyEntryInto(e, d, "dictionary_copyunique_cb");
}

t_dictionary *dictionary_clone(t_dictionary *d) {
    t_dictionary *copy = d ? dictionaryNewWithRoom(entriesToCopy(d, copyEvery)) : dictionary_new();
    if (!copy) return nullptr;
    if (d) copyEntriesToUnshared(d, copy, "dictionary_clone_cb", copyEvery, nullptr);
    return copy;
}

t_max_err dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dest) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    dictionary_clear(dest);
    copyEntries(src, dest, "dictionary_clone_cb", copyEvery);
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dest) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    copyEntries(src, dest, "dictionary_clone_cb", copyEvery);
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_copyunique(t_dictionary *dest, t_dictionary *src) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    copyEntries(src, dest, "dictionary_copyunique_cb", [dest](t_symbol *key) {
        return dictionary_hasentry(dest, key) ? EntryChoice::Skip : EntryChoice::Copy;
    });
    return KERNEL_ERR_NONE;
}

t_max_err dictionary_copyentries(t_dictionary *src, t_dictionary *dest, t_symbol **keys) {
    if (!src || !dest || src == dest) return KERNEL_ERR_GENERIC;
    if (!keys) return KERNEL_ERR_NONE;
    copyEntries(src, dest, "dictionary_clone_cb",
                [keys](t_symbol *key) { return keyListed(keys, key) ? EntryChoice::Copy : EntryChoice::Skip; });
    return KERNEL_ERR_NONE;
}
