// Grid path search: A* over cells keyed by (y << 16) | (x & 0xFFFF), with the
// open set as a list sorted by total cost (a new node goes before the first
// of equal or greater cost, so among equals the newest is taken first) and
// two 997-slot tables of open and closed nodes. Walls and edges are the
// owner's costs: no cell is ever refused, only made expensive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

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

// The key of a cell, as a hash-table key (the tables never read through it).
t_symbol *keyOf(int32_t x, int32_t y) {
    uint32_t key = (uint32_t(y) << 16) | (uint32_t(x) & 0xFFFFu);
    return reinterpret_cast<t_symbol *>(uintptr_t(key));
}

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

t_atom_long fAtLeast(t_astarnode *n, t_astarnode *probe) { return n->f >= probe->f; }

// Into the open list before the first node of equal or greater cost, and
// into the open table; refused for a closed cell.
void openNode(t_astar *x, t_astarnode *n) {
    t_symbol *key = keyOf(n->x, n->y);
    if (lookup(x->closedtable, key)) {
        object_free(n);
        return;
    }
    void *before = nullptr;
    linklist_findfirst(x->open, &before, reinterpret_cast<t_cmpfn>(fAtLeast), n);
    if (before) linklist_insertbeforeobjptr(x->open, n, before);
    else linklist_append(x->open, n);
    hashtab_storeflags(x->opentable, key, &n->ob, COLLFLAG_REF);
}

void forget(t_astar *x) {
    hashtab_clear(x->opentable); // references only: the list owns the open nodes
    linklist_clear(x->open);
    hashtab_clear(x->closedtable);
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
    return x ? lookup(x->closedtable, keyOf(cx, cy)) : nullptr;
}

t_max_err astar_search(t_astar *x, int32_t startx, int32_t starty, int32_t goalx, int32_t goaly) {
    if (!x) return -1;
    double started = tessel::platform::monotonicMs();
    forget(x); // each search starts from nothing
    Costs costs;
    if (x->owner) {
        costs.move = reinterpret_cast<MoveCost>(object_getmethod(x->owner, gensym("movementcost")));
        costs.heuristic = reinterpret_cast<HeuristicCost>(object_getmethod(x->owner, gensym("heuristiccost")));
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
    openNode(x, start);

    const int first = x->orthogonal ? 1 : 0, stride = x->orthogonal ? 2 : 1;
    for (;;) {
        auto *current = static_cast<t_astarnode *>(linklist_getindex(x->open, 0));
        if (!current) return -1;
        linklist_chuckindex(x->open, 0);
        hashtab_chuckkey(x->opentable, keyOf(current->x, current->y));
        if (tessel::platform::monotonicMs() - started > double(x->budget)) {
            object_free(current); // taken out of the open set, in no table: freed here
            return -1;
        }
        hashtab_store(x->closedtable, keyOf(current->x, current->y), &current->ob);
        if (current->x == goalx && current->y == goaly) return 0;

        for (int dir = first; dir < 8; dir += stride) {
            int32_t nx = current->x + kStep[dir][0], ny = current->y + kStep[dir][1];
            t_symbol *key = keyOf(nx, ny);
            if (lookup(x->closedtable, key)) continue;
            bool goal = nx == goalx && ny == goaly;
            // The step into the goal is free.
            int32_t g = current->g;
            if (!goal)
                g = saturatingSum(g, costs.move ? costs.move(x, current, nx, ny, dir) : defaultMove(current, nx, ny));
            t_astarnode *n = lookup(x->opentable, key);
            if (n && n->g <= g) continue;
            if (n) {
                linklist_chuckobject(x->open, n);
                hashtab_chuckkey(x->opentable, key);
            } else if (!(n = static_cast<t_astarnode *>(nodeNew()))) {
                return -1;
            }
            n->g = g;
            n->h = heuristic(nx, ny);
            n->f = saturatingSum(n->g, n->h);
            n->parent = current;
            n->direction = dir;
            n->x = nx;
            n->y = ny;
            openNode(x, n);
        }
    }
}
