#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/astar.h"

namespace {

using Path = std::vector<std::pair<int32_t, int32_t>>;

// The cells from the start to the goal, read from the goal's node.
Path pathTo(t_astar *a) {
    Path p;
    for (t_astarnode *n = astar_getnode(a, a->goalx, a->goaly); n; n = n->parent) p.insert(p.begin(), {n->x, n->y});
    return p;
}

// An owner with a box of cells 0..2 by -2..2 (outside it costs a fortune)
// split by a wall at x = 1 that costs 500 a cell.
struct Walls {
    t_object ob;
};
int32_t wallCost(t_astar *, t_astarnode *, int32_t x, int32_t y, int32_t) {
    if (x < 0 || x > 2 || y < -2 || y > 2) return 1000000;
    return x == 1 ? 500 : 10;
}
int32_t noHeuristic(t_astar *, int32_t, int32_t) { return 0; }

t_object *walls() {
    static t_class *c = [] {
        t_class *k = class_new("astar_test_walls", nullptr, nullptr, int32_t(sizeof(Walls)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(wallCost), "movementcost", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(noHeuristic), "heuristiccost", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// An owner whose wall at x = 1, y = -1..1, costs the largest cost a cell can
// have, with a gap at y = 2; outside the box of cells 0..2 by -2..2 costs
// a fortune.
int32_t blockingWallCost(t_astar *, t_astarnode *, int32_t x, int32_t y, int32_t) {
    if (x < 0 || x > 2 || y < -2 || y > 2) return 1000000;
    return x == 1 && y >= -1 && y <= 1 ? INT32_MAX : 10;
}

t_object *blockingWalls() {
    static t_class *c = [] {
        t_class *k = class_new("astar_test_blocking", nullptr, nullptr, int32_t(sizeof(Walls)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(blockingWallCost), "movementcost", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

} // namespace

TEST(GridSearch, StartAtTheGoalIsAPathOfOneCell) {
    t_astar *a = astar_new(nullptr, 1500);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(astar_search(a, 4, 5, 4, 5), 0);
    EXPECT_EQ(pathTo(a), (Path{{4, 5}}));
    object_free(a);
}

TEST(GridSearch, DiagonalStepsCost14AndTheStepIntoTheGoalIsFree) {
    t_astar *a = astar_new(nullptr, 1500);
    ASSERT_EQ(astar_search(a, 0, 0, 3, 3), 0);
    EXPECT_EQ(pathTo(a), (Path{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    t_astarnode *goal = astar_getnode(a, 3, 3);
    EXPECT_EQ(goal->g, 28);
    EXPECT_EQ(goal->direction, 4);
    EXPECT_EQ(astar_getnode(a, 100, 100), nullptr);
    // A second search starts afresh.
    ASSERT_EQ(astar_search(a, 0, 0, -2, 0), 0);
    EXPECT_EQ(pathTo(a), (Path{{0, 0}, {-1, 0}, {-2, 0}}));
    EXPECT_EQ(astar_getnode(a, 3, 3), nullptr);
    object_free(a);
}

TEST(GridSearch, OrthogonalSearchesNeverStepDiagonally) {
    t_astar *a = astar_new(nullptr, 1500);
    a->orthogonal = 1;
    ASSERT_EQ(astar_search(a, 0, 0, 3, 2), 0);
    Path p = pathTo(a);
    EXPECT_EQ(p.size(), 6u); // five orthogonal steps
    for (t_astarnode *n = astar_getnode(a, 3, 2); n && n->parent; n = n->parent)
        EXPECT_EQ(n->direction % 2, 1) << n->x << "," << n->y;
    object_free(a);
}

TEST(GridSearch, ExpensiveCellsAreCrossedWhenThereIsNoOtherWay) {
    t_object *owner = walls();
    t_astar *a = astar_new(owner, 1500);
    // From x = 0 to x = 2 every way crosses the wall: one wall cell is paid.
    ASSERT_EQ(astar_search(a, 0, 0, 2, 0), 0);
    t_astarnode *goal = astar_getnode(a, 2, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->g, 500);
    EXPECT_EQ(goal->parent->x, 1);
    object_free(a);
    object_free(owner);
}

TEST(GridSearch, ANoTimeBudgetEndsTheSearch) {
    t_astar *a = astar_new(nullptr, 0);
    EXPECT_EQ(astar_search(a, 0, 0, 200, 150), -1);
    object_free(a);
    // Coordinates past 16 bits fold into the key, and the search still ends.
    t_astar *b = astar_new(nullptr, 1500);
    EXPECT_EQ(astar_search(b, 65530, 0, 65540, 0), 0);
    object_free(b);
}

namespace {

// Cells made dear by a fixed scatter, so that many paths tie on cost.
int32_t scatterCost(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663);
    return h % 5 == 0 ? 60 : 10;
}
int32_t scatterMove(t_astar *, t_astarnode *, int32_t x, int32_t y, int32_t) { return scatterCost(x, y); }
int32_t scatterEstimate(t_astar *a, int32_t x, int32_t y) {
    return 10 * (std::abs(x - a->goalx) + std::abs(y - a->goaly));
}

t_object *scatter() {
    static t_class *c = [] {
        t_class *k = class_new("astar_test_scatter", nullptr, nullptr, int32_t(sizeof(Walls)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(scatterMove), "movementcost", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(scatterEstimate), "heuristiccost", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

struct RefNode {
    int32_t x, y, f, g, dir;
    int parent; // index into the node store, -1 for the start
};

// The search as a list kept sorted by f, a new node before the first of
// equal or greater f: the order the search must keep, however it keeps it.
struct ReferenceResult {
    Path path;
    std::vector<std::pair<int32_t, int32_t>> openCells; // in open-list order
    size_t closed = 0;
};
ReferenceResult referenceSearch(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool orthogonal) {
    static const int32_t step[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    std::vector<RefNode> store{{sx, sy, 0, 0, 0, -1}};
    std::vector<int> open{0};
    std::vector<std::pair<int32_t, int32_t>> closedCells;
    auto isClosed = [&](int32_t x, int32_t y) {
        return std::find(closedCells.begin(), closedCells.end(), std::make_pair(x, y)) != closedCells.end();
    };
    auto insert = [&](int n) {
        auto at = std::find_if(open.begin(), open.end(), [&](int o) { return store[size_t(o)].f >= store[size_t(n)].f; });
        open.insert(at, n);
    };
    ReferenceResult r;
    while (!open.empty()) {
        int cur = open.front();
        open.erase(open.begin());
        RefNode c = store[size_t(cur)];
        closedCells.push_back({c.x, c.y});
        if (c.x == gx && c.y == gy) {
            for (int n = cur; n >= 0; n = store[size_t(n)].parent)
                r.path.insert(r.path.begin(), {store[size_t(n)].x, store[size_t(n)].y});
            break;
        }
        for (int dir = orthogonal ? 1 : 0; dir < 8; dir += orthogonal ? 2 : 1) {
            int32_t nx = c.x + step[dir][0], ny = c.y + step[dir][1];
            if (isClosed(nx, ny)) continue;
            int32_t g = c.g + (nx == gx && ny == gy ? 0 : scatterCost(nx, ny));
            auto known = std::find_if(open.begin(), open.end(),
                                      [&](int o) { return store[size_t(o)].x == nx && store[size_t(o)].y == ny; });
            if (known != open.end() && store[size_t(*known)].g <= g) continue;
            int n;
            if (known != open.end()) {
                n = *known;
                open.erase(known);
            } else {
                n = int(store.size());
                store.push_back({});
            }
            store[size_t(n)] = {nx, ny, g + 10 * (std::abs(nx - gx) + std::abs(ny - gy)), g, dir, cur};
            insert(n);
        }
    }
    for (int o : open) r.openCells.push_back({store[size_t(o)].x, store[size_t(o)].y});
    r.closed = closedCells.size();
    return r;
}

} // namespace

TEST(GridSearch, NodesAreTakenInTheSortedListsOrderAmongEqualCosts) {
    struct Case {
        int32_t sx, sy, gx, gy;
        bool orthogonal;
    } cases[] = {{0, 0, 9, 7, true}, {3, 12, -6, -4, true}, {0, 0, 11, 5, false}, {-5, 2, 8, -9, false}};
    t_object *owner = scatter();
    for (const Case &c : cases) {
        t_astar *a = astar_new(owner, 60000);
        ASSERT_NE(a, nullptr);
        a->orthogonal = c.orthogonal;
        ASSERT_EQ(astar_search(a, c.sx, c.sy, c.gx, c.gy), 0);
        ReferenceResult ref = referenceSearch(c.sx, c.sy, c.gx, c.gy, c.orthogonal);
        EXPECT_EQ(pathTo(a), ref.path) << c.gx << "," << c.gy;
        EXPECT_EQ(size_t(hashtab_getsize(a->closedtable)), ref.closed);
        // What is left open stands in the open list in the list's order, and in the open table.
        std::vector<std::pair<int32_t, int32_t>> open;
        for (t_atom_long i = 0; i < linklist_getsize(a->open); ++i) {
            auto *n = static_cast<t_astarnode *>(linklist_getindex(a->open, i));
            open.push_back({n->x, n->y});
        }
        EXPECT_EQ(open, ref.openCells);
        EXPECT_EQ(size_t(hashtab_getsize(a->opentable)), ref.openCells.size());
        object_free(a);
    }
    object_free(owner);
}

// Sums of costs saturate: the largest cost never wraps round to a cheap one
// that would lead the route through the wall.
TEST(GridSearch, TheLargestCostsNeverWrapIntoCheapRoutes) {
    t_object *owner = blockingWalls();
    t_astar *a = astar_new(owner, 1500);
    ASSERT_EQ(astar_search(a, 0, 0, 2, 0), 0);
    Path p = pathTo(a);
    for (auto [x, y] : p) EXPECT_FALSE(x == 1 && y >= -1 && y <= 1) << x << "," << y;
    t_astarnode *goal = astar_getnode(a, 2, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_GT(goal->g, 0);
    EXPECT_LT(goal->g, 1000);
    object_free(a);
    object_free(owner);
}
