// The compact values of the dictionaries a save makes (CompactValuesScope):
// the scope open on each thread, the dictionaries that hold its region, and
// the store of a list of plain atoms into one of them; and a list placed in
// a dictionary's own block (placeCompactList).
#include <cstring>

#include "object/dictionary_internal.h"
#include "object/dictionary_region.h"
#include "tessel/kernel/atom.h"

namespace tessel::object {

namespace {

// The region of the scope open on this thread, or null. Only this thread
// takes room from it, and only while the scope is open; the dictionaries
// holding it only read and release it.
thread_local Region *openRegion = nullptr;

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

bool placeCompactList(ValueRoom &room, int64_t ac, const t_atom *av, bool leavesChildren, t_atom *out) {
    if (ac <= 0 || ac > INT32_MAX || !av || !plainAtoms(ac, av)) return false;
    const size_t need = compactListBytes(ac);
    if (!room.at || need > room.left) return false;
    *out = compactArrayAt(room.take(need), int32_t(ac), av, leavesChildren);
    return true;
}

} // namespace tessel::object
