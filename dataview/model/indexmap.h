// The index map of one data view section: the section's row ids in display
// order, and for each id its position, so that a view goes from a position
// to the id it asks the client about and from an id to the row it redraws,
// both in constant time. Every operation, lookups included, holds the map's
// own lock: rows may be appended and deleted on any thread while the views
// read positions on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dataview/model/dataview_classes.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/linklist.h"

namespace tessel::dataview {

typedef struct _indexmap t_indexmap;

// One row of the map. Invariant, under the lock: entries[p]->position == p
// for every p below count.
struct IndexEntry {
    int32_t position;
    t_rowref id;
    int32_t deleted; // marked by a delete of several, until it compacts
};

constexpr int32_t kIndexMapGrowth = 100;

t_indexmap *indexmap_new();
void indexmap_free(t_indexmap *x);

// Appending an id the map already holds is the caller's error; the map
// then holds it twice and finds one of them.
void indexmap_append(t_indexmap *x, t_rowref id);
void indexmap_appendseveral(t_indexmap *x, int64_t count, const t_rowref *ids);
// 0, or -1 when the map does not hold the id.
t_max_err indexmap_delete(t_indexmap *x, t_rowref id);
// Removes those of the ids the map holds in one pass; always 0.
t_max_err indexmap_deleteseveral(t_indexmap *x, int64_t count, const t_rowref *ids);
void indexmap_clear(t_indexmap *x);

// 0 and the id's position, or -1 when the map does not hold it.
t_max_err indexmap_id2position(t_indexmap *x, t_rowref id, int32_t *position);
// The id at the position, or null outside 0 .. count - 1.
t_rowref indexmap_position2id(t_indexmap *x, int64_t position);
int32_t indexmap_getcount(t_indexmap *x);
int32_t indexmap_getcapacity(t_indexmap *x);
// The ids in position order into out (room for count).
int64_t indexmap_copyids(t_indexmap *x, t_rowref *out, int64_t room);

// What a sort's comparison receives for each row: its id and the key the
// key function wrote beside it (a text or a number), kept with the item so
// that a comparison reads one record per row.
struct SortItem {
    t_rowref id;
    IndexEntry *entry;
    std::string text;
    double number = 0;
    t_symbol *bad = nullptr; // a symbol that reads as no number
};
using SortKeyFn = void (*)(SortItem &item, void *context);

// Sorts the map under its lock with the kernel's merge sort, which takes
// the left run's element whenever compare(left, right) is non-zero (as the
// list sort does); compare is given two SortItem pointers. The keys are
// made for every row first, in position order.
void indexmap_sort(t_indexmap *x, t_cmpfn compare, SortKeyFn key = nullptr, void *context = nullptr);

} // namespace tessel::dataview
