// The compact values of the dictionaries a save makes (CompactValuesScope):
// the scope open on each thread, the dictionaries that hold its region, the
// store of a list of plain atoms or of a text into one of them, and a save's
// dictionary turned into a record of the region once it is written; and a
// list placed in a dictionary's own block (placeCompactList).
#include <cstdlib>
#include <cstring>

#include "object/dictionary_internal.h"
#include "object/dictionary_region.h"
#include "object/obex.h"
#include "object/registry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/object/object.h"

namespace tessel::object {

namespace {

// The region of the scope open on this thread, or null. Only this thread
// takes room from it, and only while the scope is open; the dictionaries
// holding it only read and release it.
thread_local Region *openRegion = nullptr;
// An empty dictionary nothing holds, kept for the next caller while the
// outermost scope is open (saveDictionaryTake), freed when it closes.
thread_local t_dictionary *spareDictionary = nullptr;

// About the bytes a save's list takes: a rectangle or a color is a header
// and four atoms.
constexpr int64_t kBytesPerValue = int64_t(compactAtomsBytes(4));
constexpr int64_t kLargestChunk = 64 * 1024;

bool plainAtoms(int64_t ac, const t_atom *av) {
    for (int64_t i = 0; i < ac; ++i)
        if (av[i].a_type != ATOMTYPE_LONG && av[i].a_type != ATOMTYPE_FLOAT && av[i].a_type != ATOMTYPE_SYM)
            return false;
    return true;
}

} // namespace

CompactValuesScope::CompactValuesScope(int64_t expectedValues) {
    if (openRegion) return;
    int64_t bytes = expectedValues > 0 ? expectedValues * kBytesPerValue : 0;
    if (bytes > kLargestChunk) bytes = kLargestChunk;
    // Without memory no region is open and every list takes the atom array
    // road.
    opened_ = openRegion = regionNew(size_t(bytes));
}

CompactValuesScope::~CompactValuesScope() {
    if (!opened_) return;
    if (t_dictionary *spare = spareDictionary) {
        spareDictionary = nullptr;
        object_free(spare);
    }
    openRegion = nullptr;
    // The dictionaries made meanwhile hold their own references.
    regionRelease(opened_);
}

t_dictionary *dictionaryNewWithCompactValues(int32_t entries) {
    t_dictionary *d = entries > 0 ? dictionaryNewWithRoom(entries) : dictionaryNew();
    if (d && openRegion) {
        regionRetain(openRegion);
        d->region = openRegion;
    }
    return d;
}

bool storeCompactList(t_dictionary *d, t_symbol *key, int64_t ac, const t_atom *av, bool ownsChildren,
                      t_max_err *err) {
    Region *r = openRegion;
    if (!r || !d || d->region != r || !key || ac <= 0 || ac > INT32_MAX || !av || !plainAtoms(ac, av)) return false;
    void *block = regionTake(r, compactAtomsBytes(size_t(ac)), 16);
    if (!block) return false;
    t_atom v = compactArrayAt(block, int32_t(ac), av, !ownsChildren);
    // A failed store leaves the room unused; the region goes with its last
    // holder all the same.
    *err = dictionaryStore(d, key, &v, 0);
    return true;
}

bool storeCompactString(t_dictionary *d, t_symbol *key, const char *text, t_max_err *err) {
    Region *r = openRegion;
    if (!r || !d || d->region != r || !key || !text) return false;
    const size_t n = std::strlen(text) + 1;
    auto *block = static_cast<char *>(regionTake(r, n, 1));
    if (!block) return false;
    std::memcpy(block, text, n);
    t_atom v;
    v.a_type = kCompactString;
    v.a_w.w_obj = reinterpret_cast<t_object *>(block);
    *err = dictionaryStore(d, key, &v, 0);
    return true;
}

bool holdsOpenRegion(const t_dictionary *d) { return d && openRegion && d->region == openRegion; }

t_dictionary *saveDictionaryTake() {
    if (t_dictionary *d = spareDictionary) {
        spareDictionary = nullptr;
        return d;
    }
    return dictionaryNew();
}

namespace {

// Deeper nestings stay objects: the walk below recurses.
constexpr int kDeepestRecord = 64;

// Whether anything but its owner could reach the object: a retain, a
// registration or an attached client all live in an obex record (or in
// the registry's table for an object that could get none).
bool heldByOwnerAlone(t_object *o) {
    if (obexHasPlace(o) && obexRecordOfLiveObject(o)) return false;
    return !objectMayBeRegisteredWithoutRecord(o);
}

} // namespace

void saveDictionaryGive(t_dictionary *d) {
    if (!d) return;
    // Kept only when nothing could tell it from a new one: empty, made
    // without room or region, nothing holding it or walking it.
    const bool keep = openRegion && !spareDictionary && isDictionary(d) && heldByOwnerAlone(&d->ob) && d->count == 0 &&
                      !d->region && !d->readonly && dictionaryEmptyForRefill(d, 0);
    if (keep) spareDictionary = d;
    else object_free(d);
}

namespace {

// The values of a save's dictionaries as the values of records in the open
// region. A value already in the region (a compact value of a dictionary
// that holds the region and has no block of room of its own) is taken as it
// is; any other is copied there: a string object's text, an atom array of
// plain atoms, strings and dictionaries, a nested dictionary nobody else
// holds, compact values of another region or block. Nothing is changed
// while a dictionary is looked through: a failure leaves only unused bytes
// in the region, and the dictionaries as they were.
class RecordMaker {
public:
    explicit RecordMaker(Region *r) : r_(r) {}

    bool dictionary(t_dictionary *d, int depth, t_atom *out) {
        if (depth > kDeepestRecord || !isDictionary(d) || !heldByOwnerAlone(&d->ob)) return false;
        OpGuard g(d);
        if (d->iterating || d->pending || d->entryTable.load(std::memory_order_acquire) ||
            d->transaction.load(std::memory_order_acquire))
            return false;
        const bool inRegion = d->region == r_ && !d->roomBlock;
        DictionaryRecord *record = newRecord(d->count);
        if (!record) return false;
        RecordEntry *to = record->entries();
        int32_t n = 0;
        for (t_dictionary_entry *e = d->head; e; e = e->next) {
            if (e->removed) continue;
            // A record's entries carry no flags: only a plain atom's may say
            // it is not owned, which nothing asks of a plain atom.
            const bool plain = e->value.a_type != ATOMTYPE_OBJ && !isCompact(e->value);
            if ((plain ? (e->flags & ~kNotOwned) : e->flags) != 0 || n == record->count ||
                !value(e->value, inRegion, depth, &to[n].value))
                return false;
            // Taken as it is, the list is the record's: its dictionary must
            // not let it go.
            if (e->value.a_type == kCompactArray && to[n].value.a_w.w_obj == e->value.a_w.w_obj &&
                !taken_.add(&e->value))
                return false;
            to[n++].key = e->key;
        }
        record->count = n;
        *out = recordAtom(record);
        return true;
    }

    DictionaryRecord *newRecord(int32_t count) {
        auto *record = static_cast<DictionaryRecord *>(
            regionTake(r_, sizeof(DictionaryRecord) + size_t(count) * sizeof(RecordEntry)));
        if (!record) return nullptr;
        record->region = r_;
        record->count = count;
        record->holdsObjects = 0;
        record->writable = 1;
        record->unused = 0;
        return record;
    }

    static t_atom recordAtom(DictionaryRecord *record) {
        t_atom a;
        a.a_type = kCompactDictionary;
        a.a_w.w_obj = reinterpret_cast<t_object *>(record);
        return a;
    }

    // *record becomes the one entry, under key, of a new record: a save's
    // box or cord inside its wrapper. False when the region is out of room.
    bool wrap(t_symbol *key, t_atom *record) {
        DictionaryRecord *outer = newRecord(1);
        if (!outer) return false;
        outer->entries()[0].key = key;
        outer->entries()[0].value = *record;
        *record = recordAtom(outer);
        return true;
    }

    // Once the record is made: the lists it took as they were are no longer
    // their dictionaries', which are freed next.
    void releaseTaken() {
        for (size_t i = 0; i < taken_.size(); ++i) {
            taken_[i]->a_type = ATOMTYPE_LONG;
            taken_[i]->a_w.w_long = 0;
        }
    }

private:
    // A few values inline (a box has two or three lists), more on the heap.
    class Taken {
    public:
        ~Taken() { std::free(more_); }
        bool add(t_atom *a) {
            if (count_ < kInline) {
                inline_[count_++] = a;
                return true;
            }
            if (count_ - kInline == moreCapacity_) {
                size_t grown = moreCapacity_ ? moreCapacity_ * 2 : 16;
                void *block = std::realloc(more_, grown * sizeof(t_atom *));
                if (!block) return false;
                more_ = static_cast<t_atom **>(block);
                moreCapacity_ = grown;
            }
            more_[count_++ - kInline] = a;
            return true;
        }
        size_t size() const { return count_; }
        t_atom *operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

    private:
        static constexpr size_t kInline = 8;
        t_atom *inline_[kInline] = {};
        t_atom **more_ = nullptr;
        size_t count_ = 0, moreCapacity_ = 0;
    };

    bool value(const t_atom &in, bool inRegion, int depth, t_atom *out) {
        switch (in.a_type) {
        case ATOMTYPE_OBJ: return object(in.a_w.w_obj, depth, out);
        case kCompactString:
            if (inRegion) {
                *out = in;
                return true;
            }
            return text(compactText(in), out);
        case kCompactArray: return compactArray(compactAtoms(in), inRegion, depth, out);
        case kCompactDictionary:
            if (inRegion) {
                *out = in;
                return true;
            }
            return record(compactRecord(in), depth + 1, out);
        default: *out = in; return true;
        }
    }

    // An owned object's value: its text, its atoms, its entries.
    bool object(t_object *o, int depth, t_atom *out) {
        const ValueKind kind = o ? valueKindOf(o) : ValueKind::None;
        if (kind != ValueKind::Dictionary && kind != ValueKind::None && !heldByOwnerAlone(o)) return false;
        switch (kind) {
        case ValueKind::String: return text(string_getptr(reinterpret_cast<t_string *>(o)), out);
        case ValueKind::Dictionary: return dictionary(reinterpret_cast<t_dictionary *>(o), depth + 1, out);
        case ValueKind::AtomArray: {
            auto *array = reinterpret_cast<t_atomarray *>(o);
            const int32_t flags = atomarray_getflags(array);
            int32_t ac = 0;
            t_atom *av = nullptr;
            if ((flags != 0 && flags != ATOMARRAY_FLAG_FREECHILDREN) || atomarray_getatoms(array, &ac, &av) ||
                ac <= 0 || !av)
                return false;
            return atoms(ac, av, flags == 0, false, depth, out);
        }
        default: return false;
        }
    }

    bool text(const char *s, t_atom *out) {
        const size_t n = std::strlen(s ? s : "") + 1;
        auto *block = static_cast<char *>(regionTake(r_, n, 1));
        if (!block) return false;
        std::memcpy(block, s ? s : "", n);
        out->a_type = kCompactString;
        out->a_w.w_obj = reinterpret_cast<t_object *>(block);
        return true;
    }

    bool compactArray(CompactAtoms *c, bool inRegion, int depth, t_atom *out) {
        const t_atom *items = c->atoms();
        bool copy = !inRegion;
        for (int32_t i = 0; i < c->count && !copy; ++i) copy = items[i].a_type == ATOMTYPE_OBJ;
        if (!copy) {
            out->a_type = kCompactArray;
            out->a_w.w_obj = reinterpret_cast<t_object *>(c);
            return true;
        }
        return c->count > 0 && atoms(c->count, items, c->leavesChildren != 0, inRegion, depth, out);
    }

    // A compact array of the atoms in the region; the objects among them
    // (owned, unless the array leaves its children) become their values.
    bool atoms(int32_t ac, const t_atom *av, bool leavesChildren, bool inRegion, int depth, t_atom *out) {
        void *block = regionTake(r_, compactAtomsBytes(size_t(ac)), 16);
        if (!block) return false;
        *out = compactArrayAt(block, ac, av, leavesChildren);
        t_atom *to = compactAtoms(*out)->atoms();
        for (int32_t i = 0; i < ac; ++i) {
            const t_atom &a = av[i];
            const bool plain = a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT || a.a_type == ATOMTYPE_SYM;
            if (plain) continue;
            if (a.a_type == ATOMTYPE_OBJ) {
                if (leavesChildren || !object(a.a_w.w_obj, depth, &to[i])) return false;
            } else if (a.a_type == kCompactString || a.a_type == kCompactDictionary) {
                if (!value(a, inRegion, depth, &to[i])) return false;
            } else {
                return false;
            }
        }
        return true;
    }

    bool record(DictionaryRecord *from, int depth, t_atom *out) {
        if (depth > kDeepestRecord) return false;
        DictionaryRecord *copy = newRecord(from->count);
        if (!copy) return false;
        for (int32_t i = 0; i < from->count; ++i) {
            copy->entries()[i].key = from->entries()[i].key;
            if (!value(from->entries()[i].value, false, depth, &copy->entries()[i].value)) return false;
        }
        *out = recordAtom(copy);
        return true;
    }

    Region *r_;
    Taken taken_;
};

} // namespace

bool dictionaryIntoSaveRecord(t_dictionary *d, t_symbol *wrapper, t_atom *out, int32_t refillRoom, bool *refill) {
    if (refill) *refill = false;
    if (!holdsOpenRegion(d) || !out) return false;
    RecordMaker make(openRegion);
    t_atom record;
    if (!make.dictionary(d, 0, &record)) return false;
    if (wrapper && !make.wrap(wrapper, &record)) return false;
    make.releaseTaken();
    if (refill && dictionaryEmptyForRefill(d, refillRoom)) *refill = true;
    else freeobject(&d->ob);
    *out = record;
    return true;
}

bool saveRecordOfLists(int32_t n, const SaveList *lists, t_symbol *wrapper, t_atom *out) {
    Region *r = openRegion;
    if (!r || n <= 0 || !lists || !out) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!lists[i].key || lists[i].count <= 0 || lists[i].count > INT32_MAX || !lists[i].atoms ||
            !plainAtoms(lists[i].count, lists[i].atoms))
            return false;
    // Failing midway leaves only unused bytes in the region, as a failed
    // record of a dictionary does.
    RecordMaker make(r);
    DictionaryRecord *record = make.newRecord(n);
    if (!record) return false;
    for (int32_t i = 0; i < n; ++i) {
        void *block = regionTake(r, compactAtomsBytes(size_t(lists[i].count)), 16);
        if (!block) return false;
        record->entries()[i].key = lists[i].key;
        // As dictionary_appendatoms keeps it: its array owns its children.
        record->entries()[i].value = compactArrayAt(block, int32_t(lists[i].count), lists[i].atoms, false);
    }
    t_atom a = RecordMaker::recordAtom(record);
    if (wrapper && !make.wrap(wrapper, &a)) return false;
    *out = a;
    return true;
}

t_atom *saveItemsBlock(int64_t capacity) {
    if (!openRegion || capacity <= 0 || capacity > INT32_MAX) return nullptr;
    auto *c = static_cast<CompactAtoms *>(regionTake(openRegion, compactAtomsBytes(size_t(capacity)), 16));
    if (!c) return nullptr;
    c->count = 0;
    c->leavesChildren = 0;
    return c->atoms();
}

t_max_err storeSaveItems(t_dictionary *d, t_symbol *key, t_atom *items, int64_t count) {
    auto *c = reinterpret_cast<CompactAtoms *>(items) - 1;
    c->count = int32_t(count);
    t_atom v;
    v.a_type = kCompactArray;
    v.a_w.w_obj = reinterpret_cast<t_object *>(c);
    t_max_err err = holdsOpenRegion(d) && key ? dictionaryStore(d, key, &v, 0) : t_max_err(KERNEL_ERR_GENERIC);
    if (err != KERNEL_ERR_NONE) {
        // Not stored: the wrapper objects among the items are no one's.
        for (int64_t i = 0; i < count; ++i)
            if (items[i].a_type == ATOMTYPE_OBJ && items[i].a_w.w_obj) freeobject(items[i].a_w.w_obj);
        c->count = 0;
    }
    return err;
}

bool placeableList(int64_t ac, const t_atom *av) { return ac > 0 && ac <= INT32_MAX && av && plainAtoms(ac, av); }

bool placeCompactList(ValueRoom &room, int64_t ac, const t_atom *av, bool leavesChildren, t_atom *out) {
    if (!placeableList(ac, av)) return false;
    const size_t need = compactListBytes(ac);
    if (!room.at || need > room.left) return false;
    *out = compactArrayAt(room.take(need), int32_t(ac), av, leavesChildren);
    return true;
}

} // namespace tessel::object
