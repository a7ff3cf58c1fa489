// Cord geometry: midpoints snap to their neighbour and remember aligned end
// segments, segments move and are hit-tested by index, and the block of
// points grows as segments are inserted.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "patcher/cords/cord_geometry.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

#include "tests/support/atom_makers.h"

using namespace tessel::test;

namespace {

// The tests reach a cord in two ways: by messages and attributes, as a user of the patcher would,
// and through its t_cord record, to read or preset state that the messages don't show.
class CordGeometry : public PatcherTest {
protected:
    // A source box above a destination box, one cord between them.
    t_object *cord() {
        // Each call builds a new patcher, and patcher_ then refers to the newest one. Both boxes
        // share the same x, so the cord runs downwards.
        patcher_ = make(patcherJson({objectBoxJson("a", "ptest_obj A", 100, 100), objectBoxJson("b", "ptest_obj B", 100, 300)},
                                    {cordJson("a", 0, "b", 0)}));
        return jpatcher_get_firstline(patcher_);
    }
    // The return value is only the error code; what the method itself answers arrives in rv.
    t_max_err send(t_object *l, const char *selector, std::vector<t_atom> atoms, t_atom *rv = nullptr) {
        return object_method_typed(l, gensym(selector), int64_t(atoms.size()), atoms.data(), rv);
    }
    std::vector<double> midpoints(t_object *l) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // av goes in as null with a count of 0, so the getter allocates the array and it has to be
        // freed here.
        object_attr_getvalueof(l, gensym("midpoints"), &ac, &av);
        std::vector<double> out;
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
        return out;
    }
    // This goes through the attribute setter, which snaps points to their neighbours. Tests that
    // need exact positions use place() instead.
    void setMidpoints(t_object *l, std::vector<double> v) {
        std::vector<t_atom> atoms;
        for (double d : v) atoms.push_back(F(d));
        object_attr_setvalueof(l, gensym("midpoints"), t_atom_long(atoms.size()), atoms.data());
    }
    static t_cord *asCord(t_object *l) { return tessel::patcher::asCord(l); }
    // Puts the points in place as they are, without snapping.
    void place(t_object *l, const std::vector<double> &v) {
        t_cord *c = asCord(l);
        // Both straight flags are cleared and the old points dropped before the new ones go in, so
        // nothing remembered from earlier points moves the new ones. An empty list therefore
        // leaves the cord without midpoints.
        c->straightstart = c->straightend = 0;
        // Only the count is reset; the block and its capacity stay for the inserts that follow.
        if (c->points) c->points->count = 0;
        std::vector<t_atom> atoms;
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            // Index -1 appends, so the pairs keep their order.
            send(l, "insertsegment", {L(-1), F(v[i]), F(v[i + 1])});
        }
    }
    t_pt start(t_object *l) {
        t_pt s{};
        jpatchline_startpoint(l, &s.x, &s.y);
        return s;
    }
    t_object *patcher_ = nullptr;
};

} // namespace

TEST_F(CordGeometry, AMidpointNearTheOutletsXSnapsAndStaysStraightAfterTheBoxMoves) {
    t_object *l = cord();
    t_pt s = start(l);
    // The first midpoint lies 4 to the right of the outlet, close enough to snap onto its x. The
    // second has the same y as the first, so that segment is level.
    setMidpoints(l, {s.x + 4, s.y + 40, s.x + 60, s.y + 40});
    std::vector<double> m = midpoints(l);
    ASSERT_EQ(m.size(), 4u);
    // The value is compared as a float because coordinates are rounded to single precision on
    // their way through the attribute.
    EXPECT_DOUBLE_EQ(m[0], float(s.x)) << "snapped to a vertical first segment";
    EXPECT_DOUBLE_EQ(m[3], m[1]) << "the second point snaps level with the first";
    EXPECT_EQ(asCord(l)->straightstart, 1);

    t_object *a = jpatcher_getboxbyid(patcher_, gensym("a"));
    t_rect r{};
    jbox_get_patching_rect(a, &r);
    // Only the box moves here. The midpoint follows because straightstart recorded that the first
    // segment was vertical.
    r.x += 30;
    jbox_set_patching_rect(a, &r);
    EXPECT_DOUBLE_EQ(midpoints(l)[0], start(l).x) << "the first midpoint followed the outlet";
}

TEST_F(CordGeometry, MovingASegmentKeepsItsDirectionUnlessFree) {
    // Points (10, 10), (10, 50), (80, 50): segment 1 is vertical, 2 horizontal.
    struct Case {
        t_atom_long index;
        bool free;
        std::vector<double> expected;
    };
    const std::vector<double> placed{10, 10, 10, 50, 80, 50};
    // Segment 1 joins the first two points. The move by (10, 10) is cut down to x for this
    // vertical segment, giving (20, 10) and (20, 50); when free, both parts apply, giving (20, 20)
    // and (20, 60). Segments 0 and 3 end at a box and have only one midpoint, so they stay as
    // placed.
    const Case cases[] = {
        {1, false, {20, 10, 20, 50, 80, 50}},
        {2, false, {10, 10, 10, 60, 80, 60}},
        {1, true, {20, 20, 20, 60, 80, 50}},
        {0, false, placed}, // no segment between two points: refused
        {3, false, placed},
    };
    for (const Case &c : cases) {
        t_object *l = cord();
        place(l, placed);
        std::vector<t_atom> atoms{L(c.index), F(10), F(10)};
        // The fourth atom is optional; leaving it out means a move that isn't free.
        if (c.free) atoms.push_back(L(1));
        send(l, "movesegment", atoms);
        EXPECT_EQ(midpoints(l), c.expected) << c.index << (c.free ? " free" : "");
    }
}

TEST_F(CordGeometry, InsertingPastTheEndAppendsAndGrowsTheBlock) {
    t_object *l = cord();
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i) ten.insert(ten.end(), {double(i), double(200 + 10 * i)});
    place(l, ten);
    send(l, "insertsegment", {L(-1), F(7), F(8)});
    t_cord *c = asCord(l);
    ASSERT_EQ(c->points->count, 11);
    EXPECT_EQ(c->points->capacity, 30);
    EXPECT_EQ(c->points->points[10].x, 7);
    // Inserting at 0 shifts the other points up by one, so the old first point, with x 0, is now
    // at index 1.
    send(l, "insertsegment", {L(0), F(1), F(2)});
    EXPECT_EQ(c->points->points[0].y, 2);
    EXPECT_EQ(c->points->points[1].x, 0);
    send(l, "removesegment", {L(0)});
    // Index 99 is past the end and removes the last point, which is the appended (7, 8). With the
    // point at 0 also gone, twelve points are back to the original ten.
    send(l, "removesegment", {L(99)});
    EXPECT_EQ(midpoints(l), (std::vector<double>(ten.begin(), ten.end())));
}

TEST_F(CordGeometry, HitTestingNamesTheFirstSegmentTheOutlineCrosses) {
    t_object *l = cord();
    t_pt s = start(l), e{};
    jpatchline_endpoint(l, &e.x, &e.y);
    struct Case {
        std::vector<double> points;
        t_rect r;
        t_atom_long expected;
    };
    // Segment 0 starts at the outlet and the last one ends at the inlet, so three midpoints give
    // the indexes 0 to 3. Only the outline of the rect counts: one that surrounds the whole cord
    // touches nothing and gives -1.
    const Case cases[] = {
        {{}, {s.x - 5, (s.y + e.y) / 2, 10, 10}, 0},
        {{}, {s.x + 20, (s.y + e.y) / 2, 10, 10}, -1},
        {{}, {s.x - 50, s.y - 50, 100, e.y - s.y + 100}, -1}, // the whole cord lies inside
        {{s.x, s.y + 50, s.x + 100, s.y + 50, s.x + 100, e.y - 50}, {s.x + 40, s.y + 45, 10, 10}, 1},
        {{s.x, s.y + 50, s.x + 100, s.y + 50, s.x + 100, e.y - 50}, {s.x + 95, s.y + 100, 10, 10}, 2},
        {{s.x, s.y + 50, s.x + 100, s.y + 50, s.x + 100, e.y - 50}, {s.x + 45, e.y - 30, 10, 10}, 3},
    };
    for (const Case &c : cases) {
        place(l, c.points);
        t_atom rv{};
        ASSERT_EQ(send(l, "hittest", {F(c.r.x), F(c.r.y), F(c.r.width), F(c.r.height)}, &rv), KERNEL_ERR_NONE);
        EXPECT_EQ(atom_getlong(&rv), c.expected) << c.r.x << " " << c.r.y;
    }
    t_atom rv{};
    // Three numbers don't make a rect, so the message has to return an error and not merely a
    // miss.
    EXPECT_NE(send(l, "hittest", {F(0), F(0), F(10)}, &rv), KERNEL_ERR_NONE);
}

TEST_F(CordGeometry, AStraightCordIsOneLineFromOutletToInletOffsetByHalfAPixel) {
    t_object *l = cord();
    t_pt s = start(l), e{};
    jpatchline_endpoint(l, &e.x, &e.y);
    auto *path = static_cast<t_jpath *>(object_method(l, gensym("getpath")));
    ASSERT_NE(path, nullptr);
    t_jgraphics_path_elem *elems = nullptr;
    long n = jgraphics_path_getpathelems(path, &elems);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(elems[0].type, JGRAPHICS_PATH_MOVETO);
    // The path starts at the whole part of the coordinate plus a half, so an x of 123.7 would be
    // drawn from 123.5.
    EXPECT_FLOAT_EQ(elems[0].x1, float(std::trunc(s.x) + 0.5));
    EXPECT_EQ(elems[1].type, JGRAPHICS_PATH_LINETO);
    EXPECT_FLOAT_EQ(elems[1].y1, float(std::trunc(e.y) + 0.5));
    // The element array belongs to the caller and is freed separately from the path.
    sysmem_freeptr(elems);
    t_rect bounds{};
    object_method(l, gensym("getbounds"), &bounds);
    EXPECT_NEAR(bounds.y, std::trunc(s.y) + 0.5 - 2, 0.01) << "grown by 2 with both ends connected";
    // The margin of 2 counts at the top and at the bottom, so the height grows by 4.
    EXPECT_NEAR(bounds.height, std::trunc(e.y) - std::trunc(s.y) + 4, 0.01);
}

TEST_F(CordGeometry, PaintingDrawsTheCordIntoTheContext) {
    t_object *l = cord();
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 400, 400);
    t_jgraphics *g = jgraphics_create(surface);
    t_pt s = start(l);
    tessel::patcher::paintCord(asCord(l), g, nullptr, 1, 0);
    jgraphics_destroy(g);
    t_jrgba px{};
    // The cord is vertical below the outlet, so a pixel 30 further down lies on it, while the one
    // 40 to its right must stay fully transparent.
    jgraphics_image_surface_get_pixel(surface, int(s.x), int(s.y) + 30, &px);
    EXPECT_GT(px.alpha, 0.3) << "the cord and its selection stroke cover the pixel";
    jgraphics_image_surface_get_pixel(surface, int(s.x) + 40, int(s.y) + 30, &px);
    EXPECT_EQ(px.alpha, 0.0);
    jgraphics_surface_destroy(surface);
}

TEST_F(CordGeometry, ACurvedCordFollowsTheHandleFormulaAndBendsSidewaysWhenItRunsUp) {
    struct Case {
        double ax, ay, bx, by;
    };
    // The first cord runs down, the second runs up, and the third joins boxes so close together
    // that its length falls below 100.
    const Case cases[] = {{100, 100, 200, 300}, {100, 300, 200, 100}, {100, 100, 160, 170}};
    // The setting is global, not part of a patcher, so it is switched off again at the end;
    // otherwise later tests would get curves where they expect straight lines.
    tessel::patcher::setCurvedCords(true);
    for (const Case &k : cases) {
        patcher_ = make(patcherJson({objectBoxJson("a", "ptest_obj A", k.ax, k.ay), objectBoxJson("b", "ptest_obj B", k.bx, k.by)},
                                    {cordJson("a", 0, "b", 0)}));
        t_object *l = jpatcher_get_firstline(patcher_);
        t_pt f = start(l), t{};
        jpatchline_endpoint(l, &t.x, &t.y);
        const double c = tessel::patcher::asPatcher(patcher_)->corddrawing[8];
        const double len = std::hypot(t.x - f.x, t.y - f.y), rise = std::fabs(t.y - f.y);
        // Two factors scale the handle. A length of 60 gives 0.6, and from 100 on it stays at 1. A
        // rise of 120 gives 1 + 0.8 * 70 / 140 = 1.4, and from 190 on it stays at 1.8.
        const double h = c * (len < 100 ? len / 100 : 1) * (rise > 50 ? 1 + 0.8 * std::min(rise - 50, 140.0) / 140 : 1) * 100;
        double c1x = f.x, c2x = t.x;
        // y grows downwards, so this is a cord whose outlet lies below its inlet. The push is the
        // smallest of the rise, twice the sideways distance times h / 100, and 30. With a distance
        // of 100 and h at 50, the second value is 100, so the limit of 30 applies if the rise is
        // larger.
        if (f.y > t.y) {
            const double push = std::min(f.y - t.y, std::min(std::fabs(t.x - f.x) * 2 * h / 100, 30.0));
            c1x += push; // towards the destination's side
            c2x -= push;
        }
        auto q = [](double v) { return float(std::trunc(v) + 0.5); };
        auto *path = static_cast<t_jpath *>(object_method(l, gensym("getpath")));
        ASSERT_NE(path, nullptr);
        t_jgraphics_path_elem *elems = nullptr;
        long n = jgraphics_path_getpathelems(path, &elems);
        // One move and one curve element make up the whole cord.
        ASSERT_EQ(n, 2) << k.by;
        EXPECT_EQ(elems[1].type, JGRAPHICS_PATH_CURVETO);
        EXPECT_FLOAT_EQ(elems[1].x1, q(c1x)) << k.by;
        EXPECT_FLOAT_EQ(elems[1].y1, q(f.y + h)) << k.by;
        EXPECT_FLOAT_EQ(elems[1].x2, q(c2x)) << k.by;
        EXPECT_FLOAT_EQ(elems[1].y2, q(t.y - h)) << k.by;
        EXPECT_FLOAT_EQ(elems[1].x3, q(t.x)) << k.by;
        EXPECT_FLOAT_EQ(elems[1].y3, q(t.y)) << k.by;
        sysmem_freeptr(elems);
    }
    tessel::patcher::setCurvedCords(false);
}

TEST_F(CordGeometry, SettingAMidpointOutOfRangeSetsTheLastOne) {
    struct Case {
        t_atom_long index;
        size_t changed; // which of the three points
    };
    // Only 0 to 2 name a point here. The last index has 1 in its low 32 bits, so cutting it to 32
    // bits would change the middle point; it has to count as out of range and change the last one.
    const Case cases[] = {{0, 0}, {1, 1}, {-1, 2}, {3, 2}, {(t_atom_long(1) << 32) + 1, 2}};
    for (const Case &c : cases) {
        t_object *l = cord();
        // With a threshold of 0 the new point isn't pulled towards a neighbour, so 500 and 600 can
        // be compared exactly.
        asCord(l)->straightthresh = 0;
        place(l, {10, 10, 20, 20, 30, 30});
        t_atom rv{};
        ASSERT_EQ(send(l, "setmidpoint", {L(c.index), F(500), F(600)}, &rv), KERNEL_ERR_NONE);
        std::vector<double> m = midpoints(l);
        ASSERT_EQ(m.size(), 6u);
        EXPECT_EQ(m[2 * c.changed], 500) << c.index;
        EXPECT_EQ(m[2 * c.changed + 1], 600) << c.index;
    }
}
