// The index map: an array of entries in position order, grown 100 slots at a
// time, and an index from row id to position over it. The index is the
// runtime's flat address index rather than a hash table of symbol slots: a
// console keeps tens of thousands of rows, and the index is rebuilt in one
// pass whenever positions move (a delete, a sort), which costs what the
// shifting of the array costs anyway.
#include "dataview/model/indexmap.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "kernel/memory.h"
#include "kernel/merge_sort.h"
#include "kernel/pointer_index.h"
#include "platform/assertion.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

struct _indexmap {
    t_object ob;
    kernel::PointerIndex *rows; // row id -> position
    IndexEntry **entries;       // position -> entry (a kernel block)
    int32_t capacity;
    int32_t count;
    t_critical lock;
};

namespace {

t_class *indexmapClass = nullptr;

class Hold {
public:
    explicit Hold(t_indexmap *x) : lock_(x->lock) { critical_enter(lock_); }
    ~Hold() { critical_exit(lock_); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    t_critical lock_;
};

auto keyAt(t_indexmap *x) {
    return [x](size_t n) -> const void * { return x->entries[n]->id; };
}

void reindex(t_indexmap *x) { x->rows->rebuild(size_t(x->count), keyAt(x)); }

// Grows the array in steps of 100 slots until it has room for `needed`
// rows; the new slots are zeroed.
bool reserve(t_indexmap *x, int64_t needed) {
    if (needed <= x->capacity) return true;
    int64_t capacity = x->capacity;
    while (capacity < needed) capacity += kIndexMapGrowth;
    if (capacity > INT32_MAX) return false;
    // Grown in place where the allocator can: a long list grows a thousand
    // times on its way to 100,000 rows.
    auto *grown = reinterpret_cast<IndexEntry **>(kernel::growBlock(x->entries, uint64_t(capacity) * sizeof(IndexEntry *)));
    if (!grown) return false;
    std::memset(grown + x->capacity, 0, size_t(capacity - x->capacity) * sizeof(IndexEntry *));
    x->entries = grown;
    x->capacity = int32_t(capacity);
    return true;
}

void appendHeld(t_indexmap *x, t_rowref id) {
    if (x->count == x->capacity && !reserve(x, int64_t(x->count) + 1)) return;
    auto *e = reinterpret_cast<IndexEntry *>(sysmem_newptr(sizeof(IndexEntry)));
    if (!e) return;
    *e = IndexEntry{x->count, id, 0};
    x->entries[x->count++] = e;
    x->rows->added(size_t(x->count), keyAt(x));
}

int32_t findHeld(t_indexmap *x, t_rowref id) {
    if (!id) return -1;
    return int32_t(x->rows->find(id, keyAt(x)));
}

// Frees the entries and empties the array; the capacity stays.
void emptyHeld(t_indexmap *x) {
    for (int32_t p = 0; p < x->count; ++p) {
        sysmem_freeptr(x->entries[p]);
        x->entries[p] = nullptr;
    }
    x->count = 0;
}

bool setUp(t_indexmap *x) {
    x->rows = new (std::nothrow) kernel::PointerIndex;
    x->entries = reinterpret_cast<IndexEntry **>(sysmem_newptrclear(kIndexMapGrowth * sizeof(IndexEntry *)));
    x->capacity = x->entries ? kIndexMapGrowth : 0;
    x->count = 0;
    return x->rows && x->entries;
}

void tearDown(t_indexmap *x) {
    if (x->entries) emptyHeld(x);
    sysmem_freeptr(x->entries);
    x->entries = nullptr;
    x->capacity = 0;
    delete x->rows;
    x->rows = nullptr;
}

void indexmapFree(t_indexmap *x) {
    tearDown(x);
    critical_free(x->lock);
    x->lock = nullptr;
}

} // namespace

void indexmapClassInit() {
    static std::once_flag made;
    // Registered nowhere: maps are made only here.
    std::call_once(made, [] {
        indexmapClass = class_new("indexmap", nullptr, reinterpret_cast<method>(indexmapFree),
                                  int32_t(sizeof(t_indexmap)), nullptr, 0);
    });
}

t_indexmap *indexmap_new() {
    indexmapClassInit();
    auto *x = static_cast<t_indexmap *>(object_alloc(indexmapClass));
    if (!x) return nullptr;
    critical_new(&x->lock);
    if (!x->lock || !setUp(x)) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void indexmap_free(t_indexmap *x) {
    if (x) object_free(x);
}

void indexmap_append(t_indexmap *x, t_rowref id) {
    if (!x) return;
    Hold hold(x);
    appendHeld(x, id);
}

void indexmap_appendseveral(t_indexmap *x, int64_t count, const t_rowref *ids) {
    if (!x || count <= 0 || !ids) return;
    Hold hold(x);
    // One growth for the lot, to the same multiple of 100 single appends
    // would reach.
    if (!reserve(x, int64_t(x->count) + count)) return;
    for (int64_t i = 0; i < count; ++i) appendHeld(x, ids[i]);
}

t_max_err indexmap_delete(t_indexmap *x, t_rowref id) {
    if (!x) return KERNEL_ERR_GENERIC;
    Hold hold(x);
    const int32_t p = findHeld(x, id);
    if (p < 0) return KERNEL_ERR_GENERIC;
    sysmem_freeptr(x->entries[p]);
    std::memmove(x->entries + p, x->entries + p + 1, size_t(x->count - p - 1) * sizeof(IndexEntry *));
    x->entries[--x->count] = nullptr;
    for (int32_t q = p; q < x->count; ++q) x->entries[q]->position = q;
    reindex(x);
    return KERNEL_ERR_NONE;
}

t_max_err indexmap_deleteseveral(t_indexmap *x, int64_t count, const t_rowref *ids) {
    if (!x || count <= 0 || !ids) return KERNEL_ERR_NONE;
    Hold hold(x);
    bool any = false;
    for (int64_t i = 0; i < count; ++i) {
        const int32_t p = findHeld(x, ids[i]);
        if (p < 0) continue;
        x->entries[p]->deleted = 1;
        any = true;
    }
    if (!any) return KERNEL_ERR_NONE;
    int32_t kept = 0;
    for (int32_t p = 0; p < x->count; ++p) {
        IndexEntry *e = x->entries[p];
        if (e->deleted) {
            sysmem_freeptr(e);
            continue;
        }
        e->position = kept;
        x->entries[kept++] = e;
    }
    for (int32_t p = kept; p < x->count; ++p) x->entries[p] = nullptr;
    x->count = kept;
    reindex(x);
    return KERNEL_ERR_NONE;
}

void indexmap_clear(t_indexmap *x) {
    if (!x) return;
    Hold hold(x);
    tearDown(x);
    setUp(x);
}

t_max_err indexmap_id2position(t_indexmap *x, t_rowref id, int32_t *position) {
    if (!x) return KERNEL_ERR_GENERIC;
    Hold hold(x);
    const int32_t p = findHeld(x, id);
    if (p < 0) return KERNEL_ERR_GENERIC;
    if (position) *position = p;
    return KERNEL_ERR_NONE;
}

t_rowref indexmap_position2id(t_indexmap *x, int64_t position) {
    if (!x) return nullptr;
    Hold hold(x);
    return position >= 0 && position < x->count ? x->entries[position]->id : nullptr;
}

int32_t indexmap_getcount(t_indexmap *x) {
    if (!x) return 0;
    Hold hold(x);
    return x->count;
}

int32_t indexmap_getcapacity(t_indexmap *x) {
    if (!x) return 0;
    Hold hold(x);
    return x->capacity;
}

int64_t indexmap_copyids(t_indexmap *x, t_rowref *out, int64_t room) {
    if (!x || !out) return 0;
    Hold hold(x);
    const int64_t n = room < x->count ? room : x->count;
    for (int64_t p = 0; p < n; ++p) out[p] = x->entries[p]->id;
    return n;
}

void indexmap_sort(t_indexmap *x, t_cmpfn compare, SortKeyFn key, void *context) {
    if (!x || !compare) return;
    Hold hold(x);
    if (x->count < 2) return;
    std::vector<SortItem> items(size_t(x->count));
    for (int32_t p = 0; p < x->count; ++p) {
        SortItem &item = items[size_t(p)];
        item.id = x->entries[p]->id;
        item.entry = x->entries[p];
        if (key) key(item, context);
    }
    kernel::mergeSortRuns(items.data(), items.size(),
                          [compare](SortItem &a, SortItem &b) { return compare(&a, &b) != 0; });
    // The entries themselves, not their ids, are put back: a map that holds
    // an id twice keeps both rows.
    for (int32_t p = 0; p < x->count; ++p) {
        IndexEntry *e = items[size_t(p)].entry;
        e->position = p;
        x->entries[p] = e;
    }
    reindex(x);
}

} // namespace tessel::dataview
