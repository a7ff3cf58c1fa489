// Cord routing: "route" searches 3-unit grid cells from just below the
// outlet to just above the inlet, with steps made dear inside boxes, near
// boxes and at turns, and keeps the turning cells as the cord's midpoints.
// A search that fails or runs out of time leaves the cord lined up instead.
//
// Costs come from the cord's "movementcost"; boxes near a cell are found
// through squares of 32 cells. The search is runtime/astar.cpp.
#include "patcher/cords/cord_routing.h"

#include <algorithm>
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

// Patcher coordinates as whole units, truncated and held within 2^24 units
// of the origin: a box can be put anywhere (a script moves it by any long),
// and the sums of positions and sizes, the cells and the search's estimates
// made from them must still fit in 32 bits.
int32_t units(double v) {
    constexpr double kFar = double(1 << 24);
    return v > -kFar ? (v < kFar ? int32_t(v) : int32_t(kFar)) : int32_t(-kFar);
}

// The rectangles of one kind, found by the square of the patcher they
// reach into: a cell lies in exactly one square (the side is a whole number
// of cells), so only the rectangles of its square need testing, and the
// answer is the one a test of every rectangle would give.
class RectIndex {
public:
    void add(const IntRect &r) { rects_.push_back(r); }
    // Called once every rectangle is in.
    void build() {
        if (rects_.empty()) return;
        int32_t x0 = rects_[0].x, y0 = rects_[0].y, x1 = x0 + rects_[0].w, y1 = y0 + rects_[0].h;
        for (const IntRect &r : rects_) {
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w);
            y1 = std::max(y1, r.y + r.h);
        }
        // Squares of 32 cells, larger for a patcher spread far apart, so
        // that there are never more than 65,536 of them.
        for (square_ = 32 * kCell;; square_ *= 2) {
            originX_ = floorDiv(x0, square_);
            originY_ = floorDiv(y0, square_);
            columns_ = floorDiv(x1, square_) - originX_ + 1;
            rows_ = floorDiv(y1, square_) - originY_ + 1;
            if (int64_t(columns_) * rows_ <= 65536 || square_ > (1 << 29)) break;
        }
        squares_.assign(size_t(columns_) * size_t(rows_), {});
        for (size_t i = 0; i < rects_.size(); ++i) {
            const IntRect &r = rects_[i];
            if (r.w <= 0 || r.h <= 0) { // no square holds it: tested at every cell
                loose_.push_back(uint32_t(i));
                continue;
            }
            for (int32_t sy = floorDiv(r.y, square_); sy <= floorDiv(r.y + r.h - 1, square_); ++sy)
                for (int32_t sx = floorDiv(r.x, square_); sx <= floorDiv(r.x + r.w - 1, square_); ++sx)
                    squares_[size_t(sy - originY_) * size_t(columns_) + size_t(sx - originX_)].push_back(
                        uint32_t(i));
        }
    }
    bool hits(int32_t cx, int32_t cy) const {
        const int32_t x = cx * kCell, y = cy * kCell;
        for (uint32_t i : loose_)
            if (overlaps(rects_[i], x, y)) return true;
        if (squares_.empty()) return false;
        const int32_t sx = floorDiv(x, square_) - originX_, sy = floorDiv(y, square_) - originY_;
        if (sx < 0 || sy < 0 || sx >= columns_ || sy >= rows_) return false;
        for (uint32_t i : squares_[size_t(sy) * size_t(columns_) + size_t(sx)])
            if (overlaps(rects_[i], x, y)) return true;
        return false;
    }

private:
    static bool overlaps(const IntRect &r, int32_t x, int32_t y) {
        return x < r.x + r.w && r.x < x + kCell && y < r.y + r.h && r.y < y + kCell;
    }
    static int32_t floorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    std::vector<IntRect> rects_;
    std::vector<std::vector<uint32_t>> squares_;
    std::vector<uint32_t> loose_;
    int32_t square_ = 32 * kCell; // a whole number of cells, in units
    int32_t originX_ = 0, originY_ = 0, columns_ = 0, rows_ = 0;
};

// Present only while "route" runs (the cord's `obstacles`).
struct Obstacles {
    RectIndex hard; // the boxes
    RectIndex soft; // the boxes grown by the margin
};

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
        const IntRect hard{units(r.x), units(r.y), units(r.width), units(r.height)};
        o->hard.add(hard);
        o->soft.add({hard.x - kMargin, hard.y - kMargin, hard.w + 2 * kMargin, hard.h + 2 * kMargin});
    }
    o->hard.build();
    o->soft.build();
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
    if (o->hard.hits(x, y)) return cost * 50;
    if (o->soft.hits(x, y)) return cost * 2;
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
    const int32_t gx = units(ex) / kCell, gy = units(ey) / kCell - 1;
    if (search) {
        search->orthogonal = 1;
        err = astar_search(search, units(sx) / kCell, units(sy) / kCell + 1, gx, gy);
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
