// Cord routing: "route" searches 3-unit grid cells from just below the
// outlet to just above the inlet, with steps made dear inside boxes, near
// boxes and at turns, and keeps the turning cells as the cord's midpoints.
// A search that fails or runs out of time leaves the cord lined up instead.
#include "patcher/cords/cord_routing.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "patcher/cords/cord_geometry.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/astar.h"

namespace tessel::patcher {

namespace {

constexpr int32_t kCell = 3;
constexpr int32_t kBudgetMs = 1500;
constexpr int32_t kMargin = 10;

struct IntRect {
    int32_t x, y, w, h;
};

// Present only while "route" runs (the cord's `obstacles`).
struct Obstacles {
    std::vector<IntRect> hard; // the boxes
    std::vector<IntRect> soft; // the boxes grown by the margin
};

bool hits(const std::vector<IntRect> &list, int32_t cx, int32_t cy) {
    const int32_t x = cx * kCell, y = cy * kCell;
    for (const IntRect &r : list)
        if (x < r.x + r.w && r.x < x + kCell && y < r.y + r.h && r.y < y + kCell) return true;
    return false;
}

bool contains(const t_rect &outer, const t_rect &inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

t_rect rectOf(t_object *box) {
    t_rect r{};
    if (box) object_attr_get_rect(box, gensym("patching_rect"), &r);
    return r;
}

// Every box is an obstacle, except one that encloses an end box (a panel
// behind both ends would otherwise wall them in).
Obstacles *buildObstacles(t_cord *c) {
    auto *o = new Obstacles;
    t_jpatcher *p = asPatcher(c->patcher);
    if (!p) return o;
    const t_rect r1 = rectOf(c->box1), r2 = rectOf(c->box2);
    for (t_object *b : boxesOf(p)) {
        const t_rect r = rectOf(b);
        if (b != c->box1 && c->box1 && contains(r, r1)) continue;
        if (b != c->box2 && c->box2 && contains(r, r2)) continue;
        const IntRect hard{int32_t(r.x), int32_t(r.y), int32_t(r.width), int32_t(r.height)};
        o->hard.push_back(hard);
        o->soft.push_back({hard.x - kMargin, hard.y - kMargin, hard.w + 2 * kMargin, hard.h + 2 * kMargin});
    }
    return o;
}

void setMidpoints(t_cord *c, const std::vector<t_pt> &points) {
    std::vector<t_atom> av(points.size() * 2);
    for (size_t i = 0; i < points.size(); ++i) {
        atom_setfloat(&av[2 * i], points[i].x);
        atom_setfloat(&av[2 * i + 1], points[i].y);
    }
    jpatchline_setmidpoints(&c->ob, t_atom_long(av.size()), av.data());
}

t_max_err lineupMethod(t_cord *c) {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(&c->ob, &sx, &sy);
    jpatchline_get_endpoint(&c->ob, &ex, &ey);
    if (ey > sy) {
        const double m = (sy + ey) / 2;
        setMidpoints(c, {{sx, m}, {ex, m}});
    } else {
        const double mid = (sx + ex) / 2;
        setMidpoints(c, {{sx, sy + kMargin}, {mid, sy + kMargin}, {mid, ey - kMargin}, {ex, ey - kMargin}});
    }
    return KERNEL_ERR_NONE;
}

// Called by the search, which passes itself; the cord is its owner.
int32_t movementcostMethod(t_astar *search, t_astarnode *from, int32_t x, int32_t y, int32_t dir) {
    if (!from) return 0; // only the search has a node to step from
    t_cord *c = asCord(search ? search->owner : nullptr);
    const int32_t dx = std::abs(from->x - x), dy = std::abs(from->y - y);
    int32_t cost = dx == dy ? 14 * dx : 10 * (dx + dy);
    if (dir != from->direction) cost *= 2; // turns are dear: routes keep few corners
    if (x * kCell < 0 || y * kCell < 0) return cost * 10;
    auto *o = c ? static_cast<Obstacles *>(c->obstacles) : nullptr;
    if (!o) return cost;
    if (hits(o->hard, x, y)) return cost * 50;
    if (hits(o->soft, x, y)) return cost * 2;
    return cost;
}

t_max_err routeMethod(t_cord *c) {
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(&c->ob, &sx, &sy);
    jpatchline_get_endpoint(&c->ob, &ex, &ey);
    auto *obstacles = buildObstacles(c);
    c->obstacles = obstacles;
    t_astar *search = astar_new(&c->ob, kBudgetMs);
    t_max_err err = search ? 0 : -1;
    const int32_t gx = int32_t(ex) / kCell, gy = int32_t(ey) / kCell - 1;
    if (search) {
        search->orthogonal = 1;
        err = astar_search(search, int32_t(sx) / kCell, int32_t(sy) / kCell + 1, gx, gy);
    }
    std::vector<t_pt> cells;
    if (!err)
        for (t_astarnode *n = astar_getnode(search, gx, gy); n; n = n->parent)
            cells.insert(cells.begin(), t_pt{double(n->x), double(n->y)});
    if (err || cells.empty()) {
        lineupMethod(c);
        if (!err) err = -1;
    } else {
        if (cells.size() == 1) cells.push_back(cells.front());
        std::vector<t_pt> points{{cells.front().x * kCell, cells.front().y * kCell}};
        for (size_t i = 1; i + 1 < cells.size(); ++i) {
            const double inX = cells[i].x - cells[i - 1].x, inY = cells[i].y - cells[i - 1].y;
            const double outX = cells[i + 1].x - cells[i].x, outY = cells[i + 1].y - cells[i].y;
            if (inX != outX || inY != outY) points.push_back({cells[i].x * kCell, cells[i].y * kCell});
        }
        points.push_back({cells.back().x * kCell, cells.back().y * kCell});
        if (points.size() == 2) {
            points[1].y = points[0].y;
        } else {
            if (points[points.size() - 1].x == points[points.size() - 2].x) points.pop_back();
            if (points.size() >= 2 && points[0].x == points[1].x) points.erase(points.begin());
        }
        // The end runs stand exactly on the outlet and the inlet.
        points.front().x = sx;
        points.back().x = ex;
        setMidpoints(c, points);
    }
    c->obstacles = nullptr;
    delete obstacles;
    if (search) object_free(search);
    return err;
}

} // namespace

void addCordRoutingMessages(t_class *k) {
    class_addmethod(k, reinterpret_cast<method>(routeMethod), "route", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(lineupMethod), "lineup", ATOMTYPE_CANT, 0);
    class_addmethod(k, reinterpret_cast<method>(movementcostMethod), "movementcost", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcher
