// Grid path search: A* over cells keyed by (y << 16) | (x & 0xFFFF). The
// open set is kept as a binary heap ordered by total cost and, among equal
// costs, newest first: the same order as a list sorted by cost in which a
// new node goes before the first of equal or greater cost, so the nodes are
// taken in the same order and the paths are the same. The cells the search
// has met are found through a flat table of its own. The search's public
// record keeps its meaning: each closed node is stored in the closed table
// as it closes, and when a search ends the nodes still open are in the open
// list (by cost, newest first among equals) and the open table. Walls and
// edges are the owner's costs: no cell is ever refused, only made expensive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kernel/hashtab.h"
#include "kernel/memory.h"
#include "platform/clock.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/astar.h"

namespace {

constexpr int32_t kSlots = 997;
constexpr int32_t kStep[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

t_class *searchClass = nullptr;
t_class *nodeClass = nullptr;

using MoveCost = int32_t (*)(t_astar *, t_astarnode *, int32_t, int32_t, int32_t);
using HeuristicCost = int32_t (*)(t_astar *, int32_t, int32_t);

uint32_t cellKey(int32_t x, int32_t y) { return (uint32_t(y) << 16) | (uint32_t(x) & 0xFFFFu); }

// The key of a cell, as a hash-table key (the tables never read through it).
t_symbol *keyOf(uint32_t key) { return reinterpret_cast<t_symbol *>(uintptr_t(key)); }

t_astarnode *lookup(t_hashtab *table, t_symbol *key) {
    t_object *o = nullptr;
    return hashtab_lookup(table, key, &o) == KERNEL_ERR_NONE ? reinterpret_cast<t_astarnode *>(o) : nullptr;
}

// Costs add up without wrapping: an owner may price a cell at the largest
// cost to keep routes out of it, and a sum past the range stays the largest.
int32_t saturatingSum(int32_t a, int32_t b) {
    int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t defaultMove(t_astarnode *n, int32_t x, int32_t y) {
    int32_t dx = std::abs(n->x - x), dy = std::abs(n->y - y);
    return dx == dy ? 14 * dx : 10 * (dx + dy);
}

struct Costs {
    MoveCost move = nullptr;
    HeuristicCost heuristic = nullptr;
};

// A cell the search has met: its node, whether it is closed, and the
// number of the node's latest entry into the open set.
struct Cell {
    uint32_t key;
    bool closed;
    t_astarnode *node; // null: an empty slot
    uint64_t entry;
};

// Cells by key, open addressing with linear probing, kept at most half full.
class CellTable {
public:
    CellTable() : slots_(1024) {}
    // The cell of the key, made empty (node null) when it is new.
    Cell &at(uint32_t key) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        Cell &c = probe(slots_, key);
        if (!c.node) c.key = key;
        return c;
    }
    Cell *find(uint32_t key) {
        Cell &c = probe(slots_, key);
        return c.node ? &c : nullptr;
    }
    void added() { ++used_; }
    const std::vector<Cell> &cells() const { return slots_; }

private:
    // The slot count is a power of two; the product's high bits mix both
    // coordinates of the key (its low bits would see x alone).
    static Cell &probe(std::vector<Cell> &slots, uint32_t key) {
        const size_t mask = slots.size() - 1;
        const int bits = __builtin_ctzll(slots.size());
        for (size_t i = size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> (64 - bits));; i = (i + 1) & mask)
            if (!slots[i].node || slots[i].key == key) return slots[i];
    }
    void grow() {
        std::vector<Cell> bigger(slots_.size() * 2);
        for (const Cell &c : slots_)
            if (c.node) probe(bigger, c.key) = c;
        slots_.swap(bigger);
    }
    std::vector<Cell> slots_;
    size_t used_ = 0;
};

// An entry of the open set. An entry is out of date once its cell closed
// or its node entered the open set again (a smaller cost): it is dropped
// when it reaches the top.
struct OpenEntry {
    int32_t f;
    uint64_t entry;
    t_astarnode *node;
    uint32_t key;
};

// The heap's order: the entry taken first is "greatest".
bool takenLater(const OpenEntry &a, const OpenEntry &b) { return a.f != b.f ? a.f > b.f : a.entry < b.entry; }

class OpenSet {
public:
    void push(t_astarnode *n, uint32_t key, Cell &cell) {
        cell.entry = ++entries_;
        heap_.push_back(OpenEntry{n->f, cell.entry, n, key});
        std::push_heap(heap_.begin(), heap_.end(), takenLater);
    }
    // The first node in the open set's order, taken out; null when empty.
    t_astarnode *take(CellTable &cells, uint32_t &key) {
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), takenLater);
            OpenEntry e = heap_.back();
            heap_.pop_back();
            Cell *c = cells.find(e.key);
            if (!c || c->closed || c->entry != e.entry) continue;
            key = e.key;
            return e.node;
        }
        return nullptr;
    }

private:
    std::vector<OpenEntry> heap_;
    uint64_t entries_ = 0;
};

void forget(t_astar *x) {
    hashtab_clear(x->opentable); // references only: the list owns the open nodes
    linklist_clear(x->open);
    hashtab_clear(x->closedtable);
}

// The nodes still open into the open list, by cost and newest first among
// equals, and into the open table. `except` was taken out (it is freed by
// the caller or closed).
void publishOpen(t_astar *x, const CellTable &cells, const t_astarnode *except) {
    std::vector<const Cell *> open;
    for (const Cell &c : cells.cells())
        if (c.node && !c.closed && c.node != except) open.push_back(&c);
    std::sort(open.begin(), open.end(), [](const Cell *a, const Cell *b) {
        return a->node->f != b->node->f ? a->node->f < b->node->f : a->entry > b->entry;
    });
    for (const Cell *c : open) {
        linklist_append(x->open, c->node);
        tessel::kernel::hashtabStoreNew(x->opentable, keyOf(c->key), &c->node->ob, COLLFLAG_REF);
    }
}

// The owner's cost method, or null when it has none: a missing selector is
// answered with the always-false method, whose 0 would otherwise stand as
// every cell's cost or estimate.
method ownerMethod(t_object *owner, t_symbol *selector) {
    method m = object_getmethod(owner, selector);
    return m == reinterpret_cast<method>(method_false) ? nullptr : m;
}

void *searchNew(t_object *owner, int32_t budget) { return astar_new(owner, budget); }

void searchFree(t_astar *x) {
    if (x->opentable) hashtab_chuck(x->opentable);
    if (x->closedtable) object_free(x->closedtable);
    if (x->open) object_free(x->open);
}

void *nodeNew() { return nodeClass ? object_alloc(nodeClass) : nullptr; } // all fields 0

void initClasses() {
    if (searchClass) return;
    t_class *n = class_new("astarnode", reinterpret_cast<method>(nodeNew), nullptr, int32_t(sizeof(t_astarnode)),
                           nullptr, 0);
    t_class *s = class_new("astar", reinterpret_cast<method>(searchNew), reinterpret_cast<method>(searchFree),
                           int32_t(sizeof(t_astar)), nullptr, ATOMTYPE_CANT, 0);
    if (!n || !s) return;
    class_register(gensym("nobox"), n);
    class_register(gensym("nobox"), s);
    nodeClass = n;
    searchClass = s;
}

} // namespace

t_astar *astar_new(t_object *owner, int32_t budget) {
    initClasses();
    auto *x = searchClass ? static_cast<t_astar *>(object_alloc(searchClass)) : nullptr;
    if (!x) return nullptr;
    x->owner = owner;
    x->budget = budget;
    x->open = linklist_new();
    x->opentable = hashtab_new(kSlots);
    x->closedtable = hashtab_new(kSlots);
    if (!x->open || !x->opentable || !x->closedtable) {
        object_free(x);
        return nullptr;
    }
    hashtab_flags(x->opentable, COLLFLAG_REF);
    return x;
}

t_astarnode *astar_getnode(t_astar *x, int32_t cx, int32_t cy) {
    return x ? lookup(x->closedtable, keyOf(cellKey(cx, cy))) : nullptr;
}

t_max_err astar_search(t_astar *x, int32_t startx, int32_t starty, int32_t goalx, int32_t goaly) {
    if (!x) return -1;
    double started = tessel::platform::monotonicMs();
    forget(x); // each search starts from nothing
    // A search makes its nodes and their table entries by the ten thousand
    // and the next search frees them together: they are carved from an
    // arena instead of coming from the heap one by one.
    tessel::kernel::BlockArenaScope arena;
    Costs costs;
    if (x->owner) {
        costs.move = reinterpret_cast<MoveCost>(ownerMethod(x->owner, gensym("movementcost")));
        costs.heuristic = reinterpret_cast<HeuristicCost>(ownerMethod(x->owner, gensym("heuristiccost")));
    }
    auto heuristic = [&](int32_t cx, int32_t cy) {
        return costs.heuristic ? costs.heuristic(x, cx, cy) : 10 * (std::abs(cx - goalx) + std::abs(cy - goaly));
    };
    x->startx = startx;
    x->starty = starty;
    x->goalx = goalx;
    x->goaly = goaly;
    auto *start = static_cast<t_astarnode *>(nodeNew());
    if (!start) return -1;
    start->x = startx;
    start->y = starty;

    CellTable cells;
    OpenSet open;
    {
        Cell &c = cells.at(cellKey(startx, starty));
        c.node = start;
        cells.added();
        open.push(start, c.key, c);
    }
    // Every way out leaves the open nodes in the record's open list and table.
    auto finish = [&](t_max_err result, const t_astarnode *taken) {
        publishOpen(x, cells, taken);
        return result;
    };

    const int first = x->orthogonal ? 1 : 0, stride = x->orthogonal ? 2 : 1;
    for (;;) {
        uint32_t currentKey = 0;
        t_astarnode *current = open.take(cells, currentKey);
        if (!current) return finish(-1, nullptr);
        Cell *currentCell = cells.find(currentKey);
        if (tessel::platform::monotonicMs() - started > double(x->budget)) {
            // Taken out of the open set, in no table: freed here.
            finish(-1, current);
            object_free(current);
            return -1;
        }
        currentCell->closed = true;
        // A key closes once a search, into a table cleared when it began.
        tessel::kernel::hashtabStoreNew(x->closedtable, keyOf(currentKey), &current->ob, 0);
        if (current->x == goalx && current->y == goaly) return finish(0, current);

        for (int dir = first; dir < 8; dir += stride) {
            int32_t nx = current->x + kStep[dir][0], ny = current->y + kStep[dir][1];
            uint32_t key = cellKey(nx, ny);
            Cell *met = cells.find(key);
            if (met && met->closed) continue;
            bool goal = nx == goalx && ny == goaly;
            // The step into the goal is free.
            int32_t g = current->g;
            if (!goal)
                g = saturatingSum(g, costs.move ? costs.move(x, current, nx, ny, dir) : defaultMove(current, nx, ny));
            t_astarnode *n = met ? met->node : nullptr;
            if (n && n->g <= g) continue;
            if (!n && !(n = static_cast<t_astarnode *>(nodeNew()))) return finish(-1, nullptr);
            n->g = g;
            n->h = heuristic(nx, ny);
            n->f = saturatingSum(n->g, n->h);
            n->parent = current;
            n->direction = dir;
            n->x = nx;
            n->y = ny;
            // (the table may have grown while the costs were asked: look again)
            Cell &c = cells.at(key);
            if (!c.node) {
                c.node = n;
                cells.added();
            }
            open.push(n, key, c);
        }
    }
}
