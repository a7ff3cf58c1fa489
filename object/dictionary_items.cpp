// An array of dictionaries read item by item: the calls of
// dictionary_items.h. Records that a reader reaches hold the dictionary it
// made inside them (DictionaryRecord::holdsObjects); the array's entry frees
// it with its items.
#include "object/dictionary_items.h"

#include "object/dictionary_internal.h"
#include <iterator>

#include "kernel/prefetch.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

namespace tessel::object {

bool dictionaryArrayItems(t_dictionary *d, t_symbol *key, t_atom_long *count, t_atom **items) {
    if (!d || !key || !count || !items) return false;
    Disposal strings; // declared before the lock, so it frees after it
    OpGuard g(d);
    t_dictionary_entry *e = findLocked(d, key);
    if (!e) return false;
    const t_atom &v = e->value;
    bool array = v.a_type == kCompactArray || (v.a_type == ATOMTYPE_OBJ && isAtomArray(v.a_w.w_obj));
    if (!array) return false;
    if (v.a_type == kCompactArray) g.lockToPublish(d);
    return entryAtoms(e, true, count, items, strings, Records::Leave);
}

bool itemIsDictionary(const t_atom *item) {
    if (!item) return false;
    if (item->a_type == kCompactDictionary) return true;
    return item->a_type == ATOMTYPE_OBJ && isDictionary(item->a_w.w_obj);
}

t_dictionary *recordItemDictionary(t_dictionary *owner, t_atom *item, t_symbol *key) {
    if (!owner || !item || !key || item->a_type != kCompactDictionary) return nullptr;
    OpGuard g(owner);
    g.lockToPublish(owner);
    // Another reader may have made the item meanwhile.
    if (item->a_type != kCompactDictionary) return nullptr;
    DictionaryRecord *r = compactRecord(*item);
    RecordEntry *entries = r->entries();
    for (int32_t i = 0; i < r->count; ++i) {
        if (entries[i].key != key) continue;
        t_atom &v = entries[i].value;
        if (v.a_type == ATOMTYPE_OBJ) return isDictionary(v.a_w.w_obj) ? reinterpret_cast<t_dictionary *>(v.a_w.w_obj) : nullptr;
        if (v.a_type != kCompactDictionary) return nullptr;
        t_dictionary *made = dictionaryFromRecord(compactRecord(v));
        if (!made) return nullptr;
        v.a_type = ATOMTYPE_OBJ;
        v.a_w.w_obj = reinterpret_cast<t_object *>(made);
        r->holdsObjects = 1;
        return made;
    }
    return nullptr;
}

namespace {

// Where a record's entry under key lies, or null.
RecordEntry *recordEntry(DictionaryRecord *r, t_symbol *key) {
    RecordEntry *entries = r->entries();
    for (int32_t i = 0; i < r->count; ++i)
        if (entries[i].key == key) return entries + i;
    return nullptr;
}

bool isPlainItemAtom(const t_atom &a) {
    return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT || a.a_type == ATOMTYPE_SYM ||
           a.a_type == kCompactString;
}

} // namespace

bool recordItemArrays(t_dictionary *owner, const t_atom *item, t_symbol *key, t_symbol *const *keys,
                      const int32_t *counts, int32_t keyCount, t_atom *out, ItemSymbolOf symbolOf, void *context) {
    if (!owner || !item || !key || !keys || !counts || !out || item->a_type != kCompactDictionary) return false;
    OpGuard g(owner);
    g.lockToPublish(owner);
    if (item->a_type != kCompactDictionary) return false;
    RecordEntry *wrapped = recordEntry(compactRecord(*item), key);
    if (!wrapped || wrapped->value.a_type != kCompactDictionary) return false;
    DictionaryRecord *r = compactRecord(wrapped->value);
    if (r->count != keyCount) return false;
    // Every entry is checked before any string is interned: a refused item
    // is read as a dictionary, which interns the same strings.
    CompactAtoms *arrays[8];
    if (keyCount > int32_t(std::size(arrays))) return false;
    for (int32_t k = 0; k < keyCount; ++k) {
        RecordEntry *e = recordEntry(r, keys[k]);
        if (!e || e->value.a_type != kCompactArray) return false;
        CompactAtoms *c = compactAtoms(e->value);
        if (c->count != counts[k]) return false;
        for (int32_t i = 0; i < c->count; ++i)
            if (!isPlainItemAtom(c->atoms()[i])) return false;
        arrays[k] = c;
    }
    // The strings become symbols in place, as the dictionary's reading with
    // conversion leaves them: whoever reads the document later finds it as
    // if the dictionary had been made and read.
    int32_t position = 0;
    for (int32_t k = 0; k < keyCount; ++k) {
        t_atom *p = arrays[k]->atoms();
        for (int32_t i = 0; i < arrays[k]->count; ++i, ++out, ++position) {
            if (p[i].a_type == kCompactString) {
                const char *text = compactText(p[i]);
                atom_setsym(p + i, symbolOf ? symbolOf(context, text, position) : gensym(text));
            }
            *out = p[i];
        }
    }
    return true;
}

void recordItemPrefetch(t_dictionary *owner, const t_atom *item, t_symbol *key, int step) {
    using tessel::kernel::prefetchBytes;
    if (!owner || !item || !key || item->a_type != kCompactDictionary) return;
    // Under the lock recordItemDictionary takes: another reader may be
    // making the item its dictionary meanwhile.
    OpGuard g(owner);
    g.lockToPublish(owner);
    if (item->a_type != kCompactDictionary) return;
    DictionaryRecord *outer = compactRecord(*item);
    if (step == 0) {
        prefetchBytes(outer, sizeof(DictionaryRecord) + 2 * sizeof(RecordEntry));
        return;
    }
    RecordEntry *wrapped = recordEntry(outer, key);
    if (!wrapped || wrapped->value.a_type != kCompactDictionary) return;
    DictionaryRecord *r = compactRecord(wrapped->value);
    // The entries, as far as the record's first line tells their count.
    prefetchBytes(r, sizeof(DictionaryRecord) + 8 * sizeof(RecordEntry));
}

t_dictionary *itemAsDictionary(t_dictionary *owner, t_atom *item) {
    if (!owner || !item) return nullptr;
    if (item->a_type == kCompactDictionary) {
        OpGuard g(owner);
        g.lockToPublish(owner);
        if (!publishValue(*item)) return nullptr;
    }
    if (item->a_type != ATOMTYPE_OBJ || !isDictionary(item->a_w.w_obj)) return nullptr;
    return reinterpret_cast<t_dictionary *>(item->a_w.w_obj);
}

} // namespace tessel::object
