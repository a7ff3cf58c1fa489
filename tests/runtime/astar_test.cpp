#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "object/liveness.h"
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
