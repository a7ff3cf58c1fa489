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
constexpr size_t kHead = sizeof(BoxIdIndex::Cell::head);

// What a probe knows of a name: its head as a cell keeps it, and a hash of
// all of it. Ids are texts that differ in few bytes, often only their last
// ("obj-1", "obj-2"...): every byte and the length go through
// multiplications whose high bits, where a home is taken from, depend on
// all of them.
struct Name {
    char head[kHead];
    uint64_t hash;
};

inline uint64_t wordAt(const char *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

__attribute__((always_inline)) inline Name nameOf(const char *text) {
    Name n{};
    const size_t length = std::strlen(text);
    // A shorter name is copied as two overlapping pieces of fixed size.
    if (length >= kHead) {
        std::memcpy(n.head, text, kHead);
    } else if (length >= 8) {
        std::memcpy(n.head, text, 8);
        std::memcpy(n.head + length - 8, text + length - 8, 8);
    } else if (length >= 4) {
        std::memcpy(n.head, text, 4);
        std::memcpy(n.head + length - 4, text + length - 4, 4);
    } else {
        for (size_t i = 0; i < length; ++i) n.head[i] = text[i];
    }
    uint64_t h = (wordAt(n.head) * 0x9E3779B97F4A7C15ull) ^ (wordAt(n.head + 8) * 0xC2B2AE3D27D4EB4Full) ^ length;
    for (size_t i = kHead; i < length; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, text + i, length - i < 8 ? length - i : 8);
        h = (h ^ w) * 0x165667B19E3779F9ull;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    n.hash = h ^ (h >> 32);
    return n;
}

// The name of an id, kept for the id last asked about on this thread: a new
// box asks the index about its id three times in a row (read ahead, the
// check that no box has it, the store), and a symbol's name never changes.
const Name &nameOfId(const t_symbol *id) {
    thread_local const t_symbol *last = nullptr;
    thread_local Name name{};
    if (id != last) {
        name = nameOf(id->s_name);
        last = id;
    }
    return name;
}

uint32_t homeOf(uint64_t hash, uint32_t capacity) { return uint32_t(hash >> (64 - std::countr_zero(capacity))); }

// A cell whose head holds its whole name is hashed from the head alone,
// without reading the id.
bool headIsWhole(const BoxIdIndex::Cell &cell) { return cell.head[kHead - 1] == 0; }

uint32_t homeOfCell(const BoxIdIndex::Cell &cell, uint32_t capacity) {
    return homeOf(nameOf(headIsWhole(cell) ? cell.head : cell.id->s_name).hash, capacity);
}

bool sameHead(const BoxIdIndex::Cell &cell, const Name &n) {
    return wordAt(cell.head) == wordAt(n.head) && wordAt(cell.head + 8) == wordAt(n.head + 8);
}

bool fits(uint32_t count, uint32_t capacity) { return uint64_t(count) * 4 <= uint64_t(capacity) * 3; }

// The cell holding the id, or the free cell where it would go.
uint32_t cellFor(const BoxIdIndex &index, const t_symbol *id, const Name &n) {
    const uint32_t mask = index.capacity - 1;
    uint32_t i = homeOf(n.hash, index.capacity);
    while (index.cells[i].id && index.cells[i].id != id) i = (i + 1) & mask;
    return i;
}

// Moves every box into a table of the given capacity; false when it could
// not be allocated (the index is left as it was).
bool regrow(BoxIdIndex &index, uint32_t capacity) {
    auto *cells = reinterpret_cast<BoxIdIndex::Cell *>(sysmem_newptrclear(sizeof(BoxIdIndex::Cell) * uint64_t(capacity)));
    if (!cells) return false;
    const uint32_t mask = capacity - 1;
    for (uint32_t i = 0; i < index.capacity; ++i) {
        if (!index.cells[i].id) continue;
        uint32_t to = homeOfCell(index.cells[i], capacity);
        while (cells[to].id) to = (to + 1) & mask;
        cells[to] = index.cells[i];
    }
    sysmem_freeptr(index.cells);
    index = BoxIdIndex{cells, capacity, index.count};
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
    const BoxIdIndex::Cell &cell = index.cells[cellFor(index, id, nameOfId(id))];
    return cell.id ? cell.box : nullptr;
}

t_object *boxIdIndexFindText(const BoxIdIndex &index, const char *text, t_symbol **id) {
    if (!index.cells || !text) return nullptr;
    const Name n = nameOf(text);
    const uint32_t mask = index.capacity - 1;
    for (uint32_t i = homeOf(n.hash, index.capacity); index.cells[i].id; i = (i + 1) & mask) {
        const BoxIdIndex::Cell &cell = index.cells[i];
        if (!sameHead(cell, n) || (!headIsWhole(cell) && std::strcmp(cell.id->s_name, text) != 0)) continue;
        if (id) *id = cell.id;
        return cell.box;
    }
    return nullptr;
}

void boxIdIndexPrefetch(const BoxIdIndex &index, t_symbol *id) {
    if (index.cells && id) __builtin_prefetch(&index.cells[homeOf(nameOfId(id).hash, index.capacity)]);
}

bool boxIdIndexStore(BoxIdIndex &index, t_symbol *id, t_object *box) {
    if (!id) return false;
    if (!fits(index.count + 1, index.capacity) && !regrow(index, capacityFor(index.count + 1))) return false;
    const Name &n = nameOfId(id);
    BoxIdIndex::Cell &cell = index.cells[cellFor(index, id, n)];
    if (!cell.id) {
        cell.id = id;
        std::memcpy(cell.head, n.head, kHead);
        ++index.count;
    }
    cell.box = box;
    return true;
}

void boxIdIndexRemove(BoxIdIndex &index, t_symbol *id, t_object *box) {
    if (!index.cells || !id) return;
    const uint32_t mask = index.capacity - 1;
    uint32_t hole = cellFor(index, id, nameOfId(id));
    if (!index.cells[hole].id || index.cells[hole].box != box) return;
    // Each later cell of the run moves back into the hole unless its home
    // lies cyclically after the hole and up to the cell itself: then the
    // probe from its home would not cross the hole and it stays.
    for (uint32_t next = (hole + 1) & mask; index.cells[next].id; next = (next + 1) & mask) {
        const uint32_t home = homeOfCell(index.cells[next], index.capacity);
        const bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (stays) continue;
        index.cells[hole] = index.cells[next];
        hole = next;
    }
    index.cells[hole] = BoxIdIndex::Cell{};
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
