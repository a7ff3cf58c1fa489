// The patcher's box id index: open addressing with linear probing, at most
// three quarters full, and removal by shifting the cells after a removed one
// back, so no cell is ever left marked as deleted and a miss stops at the
// first free cell.
#include "patcher/box_id_index.h"

#include <bit>
#include <cstring>

#include "platform/assertion.h"
#include "tessel/kernel/memory.h"

namespace tessel::patcher {

namespace {

constexpr uint32_t kFirstCapacity = 16;

// Ids are interned symbols: their addresses differ in the bits above the
// allocator's alignment, which the multiplication spreads over the top bits
// the index is taken from.
uint32_t homeOf(const t_symbol *id, uint32_t capacity) {
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(id)) >> 4) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> (64 - std::countr_zero(capacity)));
}

bool fits(uint32_t count, uint32_t capacity) { return uint64_t(count) * 4 <= uint64_t(capacity) * 3; }

// The cell holding the id, or the free cell where it would go.
uint32_t cellFor(const BoxIdIndex &index, const t_symbol *id) {
    const uint32_t mask = index.capacity - 1;
    uint32_t i = homeOf(id, index.capacity);
    while (index.cells[i].id && index.cells[i].id != id) i = (i + 1) & mask;
    return i;
}

// Moves every box into a table of the given capacity; false when it could
// not be allocated (the index is left as it was).
bool regrow(BoxIdIndex &index, uint32_t capacity) {
    auto *cells = reinterpret_cast<BoxIdIndex::Cell *>(sysmem_newptrclear(sizeof(BoxIdIndex::Cell) * uint64_t(capacity)));
    if (!cells) return false;
    BoxIdIndex bigger{cells, capacity, index.count};
    for (uint32_t i = 0; i < index.capacity; ++i)
        if (index.cells[i].id) bigger.cells[cellFor(bigger, index.cells[i].id)] = index.cells[i];
    sysmem_freeptr(index.cells);
    index = bigger;
    return true;
}

// The capacity that holds that many boxes without growing.
uint32_t capacityFor(uint32_t boxes) {
    uint32_t capacity = kFirstCapacity;
    while (!fits(boxes, capacity) && capacity < (1u << 30)) capacity <<= 1;
    return capacity;
}

} // namespace

t_object *boxIdIndexFind(const BoxIdIndex &index, t_symbol *id) {
    if (!index.cells || !id) return nullptr;
    const BoxIdIndex::Cell &cell = index.cells[cellFor(index, id)];
    return cell.id ? cell.box : nullptr;
}

void boxIdIndexPrefetch(const BoxIdIndex &index, t_symbol *id) {
    if (index.cells && id) __builtin_prefetch(&index.cells[homeOf(id, index.capacity)]);
}

bool boxIdIndexStore(BoxIdIndex &index, t_symbol *id, t_object *box) {
    if (!id) return false;
    if (!fits(index.count + 1, index.capacity) && !regrow(index, capacityFor(index.count + 1))) return false;
    BoxIdIndex::Cell &cell = index.cells[cellFor(index, id)];
    if (!cell.id) {
        cell.id = id;
        ++index.count;
    }
    cell.box = box;
    return true;
}

void boxIdIndexRemove(BoxIdIndex &index, t_symbol *id, t_object *box) {
    if (!index.cells || !id) return;
    const uint32_t mask = index.capacity - 1;
    uint32_t hole = cellFor(index, id);
    if (!index.cells[hole].id || index.cells[hole].box != box) return;
    // Each later cell of the run moves back into the hole unless its home
    // lies cyclically after the hole and up to the cell itself: then the
    // probe from its home would not cross the hole and it stays.
    for (uint32_t next = (hole + 1) & mask; index.cells[next].id; next = (next + 1) & mask) {
        const uint32_t home = homeOf(index.cells[next].id, index.capacity);
        const bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        index.cells[hole] = index.cells[next];
        hole = next;
    }
    index.cells[hole] = BoxIdIndex::Cell{nullptr, nullptr};
    TESSEL_ASSERT(index.count > 0);
    --index.count;
}

void boxIdIndexReserve(BoxIdIndex &index, uint32_t boxes) {
    if (fits(boxes, index.capacity)) return;
    regrow(index, capacityFor(boxes));
}

void boxIdIndexFree(BoxIdIndex &index) {
    sysmem_freeptr(index.cells);
    index = BoxIdIndex{nullptr, 0, 0};
}

} // namespace tessel::patcher
