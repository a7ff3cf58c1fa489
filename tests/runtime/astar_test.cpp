#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <list>
#include <map>
#include <set>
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

// The costs a reference search asks: a step from the node (its cell and the
// direction that reached it) to a cell in a direction, and the estimate.
struct RefCosts {
    std::function<int32_t(const RefNode &, int32_t, int32_t, int32_t)> move;
    std::function<int32_t(int32_t, int32_t)> estimate;
};

int32_t saturated(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The search as a list kept sorted by f, a new node before the first of
// equal or greater f: the order the search must keep, however it keeps it.
struct ReferenceResult {
    Path path;
    std::vector<std::pair<int32_t, int32_t>> openCells; // in open-list order
    size_t closed = 0;
};
ReferenceResult referenceSearch(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool orthogonal,
                                const RefCosts &costs) {
    static const int32_t step[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    std::vector<RefNode> store{{sx, sy, 0, 0, 0, -1}};
    std::list<int> open{0};
    std::map<std::pair<int32_t, int32_t>, std::list<int>::iterator> openAt{{{sx, sy}, open.begin()}};
    std::set<std::pair<int32_t, int32_t>> closedCells;
    auto insert = [&](int n) {
        auto at = std::find_if(open.begin(), open.end(), [&](int o) { return store[size_t(o)].f >= store[size_t(n)].f; });
        openAt[{store[size_t(n)].x, store[size_t(n)].y}] = open.insert(at, n);
    };
    ReferenceResult r;
    while (!open.empty()) {
        int cur = open.front();
        open.pop_front();
        RefNode c = store[size_t(cur)];
        openAt.erase({c.x, c.y});
        closedCells.insert({c.x, c.y});
        if (c.x == gx && c.y == gy) {
            for (int n = cur; n >= 0; n = store[size_t(n)].parent)
                r.path.insert(r.path.begin(), {store[size_t(n)].x, store[size_t(n)].y});
            break;
        }
        for (int dir = orthogonal ? 1 : 0; dir < 8; dir += orthogonal ? 2 : 1) {
            int32_t nx = c.x + step[dir][0], ny = c.y + step[dir][1];
            if (closedCells.count({nx, ny})) continue;
            int32_t g = nx == gx && ny == gy ? c.g : saturated(int64_t(c.g) + costs.move(c, nx, ny, dir));
            auto known = openAt.find({nx, ny});
            if (known != openAt.end() && store[size_t(*known->second)].g <= g) continue;
            int n;
            if (known != openAt.end()) {
                n = *known->second;
                open.erase(known->second);
            } else {
                n = int(store.size());
                store.push_back({});
            }
            store[size_t(n)] = {nx, ny, saturated(int64_t(g) + costs.estimate(nx, ny)), g, dir, cur};
            insert(n);
        }
    }
    for (int o : open) r.openCells.push_back({store[size_t(o)].x, store[size_t(o)].y});
    r.closed = closedCells.size();
    return r;
}

// What a search left: its path, the number of cells it closed and the
// cells still open in the open list's order, against the reference's.
void expectSameAsReference(t_astar *a, const ReferenceResult &ref, const std::string &label) {
    EXPECT_EQ(pathTo(a), ref.path) << label;
    EXPECT_EQ(size_t(hashtab_getsize(a->closedtable)), ref.closed) << label;
    std::vector<std::pair<int32_t, int32_t>> open;
    for (t_atom_long i = 0; i < linklist_getsize(a->open); ++i) {
        auto *n = static_cast<t_astarnode *>(linklist_getindex(a->open, i));
        open.push_back({n->x, n->y});
    }
    EXPECT_EQ(open, ref.openCells) << label;
    EXPECT_EQ(size_t(hashtab_getsize(a->opentable)), ref.openCells.size()) << label;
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
        const RefCosts costs{[](const RefNode &, int32_t x, int32_t y, int32_t) { return scatterCost(x, y); },
                             [&c](int32_t x, int32_t y) { return 10 * (std::abs(x - c.gx) + std::abs(y - c.gy)); }};
        expectSameAsReference(a, referenceSearch(c.sx, c.sy, c.gx, c.gy, c.orthogonal, costs),
                              std::to_string(c.gx) + "," + std::to_string(c.gy));
        object_free(a);
    }
    object_free(owner);
}

namespace {

// Fields of rectangles priced the way a routed cord prices its cells: a
// step into a rectangle costs 50 times, one into its margin twice, a turn
// twice, and leaving the field a fortune (so that searches stay small).
struct FieldRect {
    int32_t x, y, w, h;
    bool has(int32_t cx, int32_t cy) const { return cx >= x && cx < x + w && cy >= y && cy < y + h; }
};
struct Field {
    std::vector<FieldRect> rects;
    int32_t size;
};
const Field *currentField = nullptr;

int32_t fieldCost(const Field &f, int32_t fromX, int32_t fromY, int32_t fromDir, int32_t x, int32_t y, int32_t dir) {
    int32_t dx = std::abs(fromX - x), dy = std::abs(fromY - y);
    int32_t cost = dx == dy ? 14 * dx : 10 * (dx + dy);
    if (dir != fromDir) cost *= 2;
    if (x < 0 || y < 0 || x >= f.size || y >= f.size) return cost * 1000;
    for (const FieldRect &r : f.rects)
        if (r.has(x, y)) return cost * 50;
    for (const FieldRect &r : f.rects)
        if (FieldRect{r.x - 2, r.y - 2, r.w + 4, r.h + 4}.has(x, y)) return cost * 2;
    return cost;
}

int32_t fieldMove(t_astar *, t_astarnode *n, int32_t x, int32_t y, int32_t dir) {
    return fieldCost(*currentField, n->x, n->y, n->direction, x, y, dir);
}
int32_t noEstimate(t_astar *, int32_t, int32_t) { return 0; }

// withEstimate: the owner answers "heuristiccost" with 0; without it the
// search's own estimate applies.
t_object *fieldOwner(bool withEstimate) {
    static t_class *classes[2] = {};
    t_class *&c = classes[withEstimate ? 1 : 0];
    if (!c) {
        c = class_new(withEstimate ? "astar_test_field_flat" : "astar_test_field", nullptr, nullptr,
                      int32_t(sizeof(Walls)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(fieldMove), "movementcost", ATOMTYPE_CANT, 0);
        if (withEstimate) class_addmethod(c, reinterpret_cast<method>(noEstimate), "heuristiccost", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

} // namespace

// Many fields, both step modes, with the search's own estimate and with none:
// every search closes the same cells in the same order as the sorted list,
// so paths and what is left open are the same.
TEST(GridSearch, SearchesOverFieldsOfBoxesMatchTheSortedListSearch) {
    uint32_t seed = 12345;
    auto next = [&seed](int32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(bound));
    };
    int searched = 0;
    for (int fieldIndex = 0; fieldIndex < 40; ++fieldIndex) {
        Field field;
        field.size = 12 + next(20);
        for (int i = next(7); i > 0; --i)
            field.rects.push_back({next(field.size), next(field.size), 1 + next(6), 1 + next(4)});
        currentField = &field;
        const int32_t sx = next(field.size), sy = next(field.size), gx = next(field.size), gy = next(field.size);
        for (bool orthogonal : {true, false})
            for (bool flat : {false, true}) {
                t_object *owner = fieldOwner(flat);
                t_astar *a = astar_new(owner, 60000);
                ASSERT_NE(a, nullptr);
                a->orthogonal = orthogonal;
                ASSERT_EQ(astar_search(a, sx, sy, gx, gy), 0);
                const RefCosts costs{[&field](const RefNode &n, int32_t x, int32_t y, int32_t dir) {
                                         return fieldCost(field, n.x, n.y, n.dir, x, y, dir);
                                     },
                                     [flat, gx, gy](int32_t x, int32_t y) {
                                         return flat ? 0 : 10 * (std::abs(x - gx) + std::abs(y - gy));
                                     }};
                expectSameAsReference(a, referenceSearch(sx, sy, gx, gy, orthogonal, costs),
                                      "field " + std::to_string(fieldIndex) + (orthogonal ? " orthogonal" : "") +
                                          (flat ? " without estimate" : ""));
                object_free(a);
                object_free(owner);
                ++searched;
            }
        currentField = nullptr;
    }
    EXPECT_EQ(searched, 160);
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
