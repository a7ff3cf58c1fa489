// Sketch strokes: B-spline sampling of their channels, the parameters the
// stroke classes take, and the lines and ribbons they draw into a sketch.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/sketch/spline.h"
#include "sketch_support.h"

namespace {

using namespace tessel::graphics::sketch;
using tessel::test::SketchObject;

SplineSpec specWith(std::initializer_list<double> xs, int order = 3) {
    SplineSpec s = sketch_spline_new(1);
    s.orders[0] = order;
    for (double v : xs) {
        SplinePoint p = sketch_point_new(1, nullptr);
        p.values[0] = v;
        s.points.push_back(p);
    }
    return s;
}

TEST(SketchSpline, OpenStrokesHaveOneRunOfSamplesPerSpan) {
    struct Case {
        std::initializer_list<double> points;
        int samples;
        size_t expected;
    } cases[] = {{{5}, 20, 0}, {{0, 1, 2, 3}, 2, 9}, {{0, 3}, 4, 5}, {{0, 1, 2}, 0, 4}};
    for (const Case &c : cases) {
        SplineResult r;
        ASSERT_TRUE(sketch_spline_evaluate(specWith(c.points), c.samples, r));
        EXPECT_EQ(r.channels[0].size(), c.expected);
    }
}

TEST(SketchSpline, OpenCurvesRunFromTheFirstPointToTheLast) {
    SplineResult r;
    ASSERT_TRUE(sketch_spline_evaluate(specWith({0, 4, 8, 12}), 4, r));
    EXPECT_DOUBLE_EQ(r.channels[0].front(), 0);
    EXPECT_DOUBLE_EQ(r.channels[0].back(), 12);
    for (size_t i = 1; i < r.channels[0].size(); ++i) EXPECT_GE(r.channels[0][i], r.channels[0][i - 1]);
    // Degree 1 is the polyline itself.
    ASSERT_TRUE(sketch_spline_evaluate(specWith({0, 4, 6}, 1), 2, r));
    EXPECT_EQ(r.channels[0], (std::vector<double>{0, 2, 4, 4, 5, 6}));
}

TEST(SketchSpline, ConstantChannelsAndMissingPoints) {
    SplineSpec s = specWith({7, 9}, -1);
    SplineResult r;
    ASSERT_TRUE(sketch_spline_evaluate(s, 5, r));
    EXPECT_EQ(r.channels[0], std::vector<double>{7});
    EXPECT_FALSE(sketch_spline_evaluate(specWith({}), 5, r)) << "an interpolated channel needs a point";
    SplinePoint p = sketch_point_new(3, nullptr);
    p.tag = 4;
    p.values = {1, 2, 3};
    SplinePoint copy = sketch_point_new(2, &p);
    EXPECT_EQ(copy.tag, 4);
    EXPECT_EQ(copy.values, (std::vector<double>{1, 2}));
    EXPECT_EQ(sketch_point_new(4, &p).values, (std::vector<double>(4, 0.0)));
}

TEST(SketchSpline, ClosedCurvesStayFinite) {
    SplineSpec s = specWith({0, 1, 0, -1});
    s.flags = kSplineClosed;
    SplineResult r;
    ASSERT_TRUE(sketch_spline_evaluate(s, 4, r));
    EXPECT_FALSE(r.channels[0].empty());
    for (double v : r.channels[0]) EXPECT_TRUE(std::isfinite(v));
}

using tessel::test::sym;

TEST(SketchStroke, LineStrokeDrawsThroughItsPoints) {
    SketchObject s({8, 8});
    s.nofsaa();
    s.sendAtoms("beginstroke", {});
    ASSERT_TRUE(s.x->stroke);
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
    s.send("strokepoint", {-1, 0.125});
    s.send("strokepoint", {1, 0.125});
    s.send("endstroke");
    EXPECT_EQ(s.x->stroke, nullptr);
    EXPECT_EQ(s.picture(), "........\n"
                           "........\n"
                           "........\n"
                           "########\n"
                           "........\n"
                           "........\n"
                           "........\n"
                           "........\n");
}

TEST(SketchStroke, RibbonHasTheStrokeWidthAndColour) {
    SketchObject s({8, 8});
    s.nofsaa();
    s.sendAtoms("beginstroke", {sym("basic2d")});
    ASSERT_TRUE(s.x->stroke);
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_basic2d"));
    s.sendAtoms("strokeparam", {sym("scale"), tessel::test::numbers({0.5})[0]});
    std::vector<t_atom> colour = tessel::test::numbers({0, 0, 1, 1});
    colour.insert(colour.begin(), sym("color"));
    s.sendAtoms("strokeparam", colour);
    s.send("strokepoint", {-1, 0});
    s.send("strokepoint", {1, 0});
    s.send("endstroke");
    EXPECT_EQ(s.picture(), "........\n"
                           "........\n"
                           "........\n"
                           "bbbbbbbb\n"
                           "bbbbbbbb\n"
                           "........\n"
                           "........\n"
                           "........\n");
}

TEST(SketchStroke, StrokeKindsAndOrphanMessages) {
    SketchObject s({8, 8});
    s.send("endstroke");
    s.send("strokepoint", {1, 1});
    std::vector<t_atom> kind = tessel::test::numbers({3});
    s.sendAtoms("beginstroke", kind);
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
    s.sendAtoms("beginstroke", {sym("basic3d")});
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
}

} // namespace
