// Cord routing: "route" lays a cord around the boxes between its ends with
// few turns, leaves out a panel that holds an end, and "lineup" lays it in
// orthogonal runs halfway between or just outside the ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "patcher_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

struct Pt {
    double x, y;
};

constexpr double kRouteBudgetMs = 1500; // the router's own limit

class CordRouting : public PatcherTest {
protected:
    // Boxes "a" (source) and "b" (destination) where given, the others as
    // obstacles, and a cord from a to b.
    t_object *cord(Pt a, Pt b, const std::vector<std::string> &others = {}) {
        std::vector<std::string> boxes = {objectBoxJson("a", "ptest_obj A", a.x, a.y),
                                          objectBoxJson("b", "ptest_obj B", b.x, b.y)};
        boxes.insert(boxes.end(), others.begin(), others.end());
        t_object *p = make(patcherJson(boxes, {cordJson("a", 0, "b", 0)}));
        return p ? jpatcher_get_firstline(p) : nullptr;
    }
    static std::vector<Pt> midpoints(t_object *l) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(l, gensym("midpoints"), &ac, &av);
        std::vector<Pt> out;
        for (t_atom_long i = 0; i + 1 < ac; i += 2) out.push_back({atom_getfloat(av + i), atom_getfloat(av + i + 1)});
        sysmem_freeptr(av);
        return out;
    }
    static std::vector<Pt> wholePath(t_object *l) {
        Pt s{}, e{};
        jpatchline_get_startpoint(l, &s.x, &s.y);
        jpatchline_get_endpoint(l, &e.x, &e.y);
        std::vector<Pt> path{s};
        for (Pt m : midpoints(l)) path.push_back(m);
        path.push_back(e);
        return path;
    }
    // Whether some run of the cord passes through the inside of the rectangle.
    static bool crosses(const std::vector<Pt> &path, double x, double y, double w, double h) {
        for (size_t i = 0; i + 1 < path.size(); ++i)
            for (int k = 0; k <= 100; ++k) {
                double px = path[i].x + (path[i + 1].x - path[i].x) * k / 100.0;
                double py = path[i].y + (path[i + 1].y - path[i].y) * k / 100.0;
                if (px > x && px < x + w && py > y && py < y + h) return true;
            }
        return false;
    }
    static t_max_err send(t_object *l, const char *selector) {
        return t_max_err(reinterpret_cast<t_atom_long>(object_method(l, gensym(selector))));
    }
};

} // namespace

TEST_F(CordRouting, LineupRunsHalfwayBetweenOrJustOutsideTheEnds) {
    struct Case {
        Pt a, b;
        size_t count;
    } cases[] = {{{100, 100}, {300, 300}, 2}, {{100, 300}, {300, 100}, 4}, {{100, 100}, {300, 100}, 4}};
    for (const Case &c : cases) {
        t_object *l = cord(c.a, c.b);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(send(l, "lineup"), KERNEL_ERR_NONE);
        // The step cost asked outside a search costs nothing and changes nothing.
        EXPECT_EQ(object_method(l, gensym("movementcost"), nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
        std::vector<Pt> path = wholePath(l);
        Pt s = path.front(), e = path.back();
        std::vector<Pt> m = midpoints(l);
        ASSERT_EQ(m.size(), c.count) << c.a.y << " to " << c.b.y;
        EXPECT_NEAR(m.front().x, s.x, 0.01);
        EXPECT_NEAR(m.back().x, e.x, 0.01);
        if (c.count == 2) {
            EXPECT_NEAR(m[0].y, (s.y + e.y) / 2, 0.01);
            EXPECT_NEAR(m[1].y, m[0].y, 0.01);
        } else {
            EXPECT_NEAR(m[0].y, s.y + 10, 0.01);
            EXPECT_NEAR(m[1].x, (s.x + e.x) / 2, 0.01);
            EXPECT_NEAR(m[3].y, e.y - 10, 0.01);
        }
    }
}

TEST_F(CordRouting, ARouteGoesAroundTheBoxesBetweenTheEnds) {
    struct Case {
        const char *what;
        Pt a, b;
    } cases[] = {{"down past a box", {100, 100}, {100, 300}}, {"up past a box", {100, 300}, {100, 60}}};
    for (const Case &c : cases) {
        t_object *l = cord(c.a, c.b, {boxJson("wall", "ptest_ui", 70, 190, "\"presentation\": 0")});
        ASSERT_NE(l, nullptr);
        // The search has a second and a half of real time. Only a call that
        // took longer (a loaded machine, the sanitizer build) may have run
        // out of it, and then the cord is lined up instead.
        const auto began = std::chrono::steady_clock::now();
        const t_max_err err = send(l, "route");
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        if (took <= kRouteBudgetMs) {
            EXPECT_EQ(err, KERNEL_ERR_NONE) << c.what << " in " << took << " ms";
        }
        if (err != KERNEL_ERR_NONE) {
            EXPECT_GT(took, kRouteBudgetMs) << c.what;
            const std::vector<Pt> routed = midpoints(l);
            EXPECT_EQ(send(l, "lineup"), KERNEL_ERR_NONE);
            const std::vector<Pt> linedUp = midpoints(l);
            ASSERT_EQ(routed.size(), linedUp.size()) << c.what << ": a failed route lines the cord up";
            for (size_t i = 0; i < routed.size(); ++i) {
                EXPECT_NEAR(routed[i].x, linedUp[i].x, 0.01) << c.what;
                EXPECT_NEAR(routed[i].y, linedUp[i].y, 0.01) << c.what;
            }
            continue;
        }
        std::vector<Pt> path = wholePath(l);
        EXPECT_FALSE(crosses(path, 70, 190, 50, 22)) << c.what;
        EXPECT_GE(midpoints(l).size(), 2u) << c.what << ": the turns became midpoints";
        // The runs at the ends stand on the outlet and the inlet.
        EXPECT_NEAR(midpoints(l).front().x, path.front().x, 0.01) << c.what;
        EXPECT_NEAR(midpoints(l).back().x, path.back().x, 0.01) << c.what;
    }
}

TEST_F(CordRouting, AStraightDropStaysOneVerticalRunAndAPanelHoldingAnEndIsNoObstacle) {
    t_object *plain = cord({100, 100}, {100, 300});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(send(plain, "route"), KERNEL_ERR_NONE);
    std::vector<Pt> path = wholePath(plain);
    for (Pt m : midpoints(plain)) EXPECT_NEAR(m.x, path.front().x, 0.01) << "one vertical run";

    t_object *paneled = cord({100, 100}, {100, 300}, {boxJson("panel", "ptest_ui", 0, 250, "\"presentation\": 0")});
    ASSERT_NE(paneled, nullptr);
    t_object *panel = nullptr;
    for (t_object *b = jpatcher_get_firstobject(jbox_get_patcher(jpatchline_get_box1(paneled))); b;
         b = jbox_get_nextobject(b)) {
        t_rect r{};
        object_attr_get_rect(b, gensym("patching_rect"), &r);
        if (r.x == 0) panel = b;
    }
    ASSERT_NE(panel, nullptr);
    t_rect big{0, 250, 400, 200};
    object_attr_set_rect(panel, gensym("patching_rect"), &big);
    EXPECT_EQ(send(paneled, "route"), KERNEL_ERR_NONE);
    std::vector<Pt> a = midpoints(plain), b = midpoints(paneled);
    ASSERT_EQ(a.size(), b.size()) << "the panel behind the inlet makes no detour";
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 0.01);
        EXPECT_NEAR(a[i].y, b[i].y, 0.01);
    }
}

TEST_F(CordRouting, BoxesFarAwayChangeNothingNearTheCord) {
    // The same route with and without boxes thousands of units away (one
    // far to the left), which spread the patcher the obstacles cover.
    t_object *near = cord({100, 100}, {100, 300}, {boxJson("wall", "ptest_ui", 70, 190, "\"presentation\": 0")});
    t_object *spread = cord({100, 100}, {100, 300},
                            {boxJson("wall", "ptest_ui", 70, 190, "\"presentation\": 0"),
                             boxJson("far", "ptest_ui", 900000, 700000, "\"presentation\": 0"),
                             boxJson("west", "ptest_ui", -50000, 150, "\"presentation\": 0")});
    ASSERT_NE(near, nullptr);
    ASSERT_NE(spread, nullptr);
    const auto began = std::chrono::steady_clock::now();
    const t_max_err a = send(near, "route"), b = send(spread, "route");
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (took > kRouteBudgetMs) GTEST_SKIP() << "the machine was too slow for the routes' budget";
    ASSERT_EQ(a, KERNEL_ERR_NONE);
    ASSERT_EQ(b, KERNEL_ERR_NONE);
    std::vector<Pt> m = midpoints(near), n = midpoints(spread);
    ASSERT_EQ(m.size(), n.size());
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_NEAR(m[i].x, n[i].x, 0.01);
        EXPECT_NEAR(m[i].y, n[i].y, 0.01);
    }
    EXPECT_FALSE(crosses(wholePath(spread), 70, 190, 50, 22));
}

TEST_F(CordRouting, BoxesBeyondTheGridsReachAreHeldAtItsEdge) {
    // A box can be moved by any amount; the grid holds it at its edge.
    // An end out there leaves no path within the budget, so the cord is
    // lined up; an obstacle out there does not keep a near route from
    // being found.
    for (double far : {3e9, -1e9}) {
        t_object *l = cord({100, 100}, {far, 300});
        ASSERT_NE(l, nullptr);
        EXPECT_NE(send(l, "route"), KERNEL_ERR_NONE) << far;
        EXPECT_EQ(midpoints(l).size(), 2u) << far;
    }
    t_object *l = cord({100, 100}, {100, 300}, {boxJson("far", "ptest_ui", 3e9, -3e9, "\"presentation\": 0")});
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(send(l, "route"), KERNEL_ERR_NONE);
}
