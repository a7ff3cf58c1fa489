// Sketch strokes: B-spline sampling of their channels, the parameters the
// stroke classes take, and the lines and ribbons they draw into a sketch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sketch_support.h"
#include "tessel/graphics/sketch.h"
#include "tessel/kernel/linklist.h"

namespace {

using tessel::test::SketchObject;

// A spline and its result, freed at the end of scope.
struct Spline {
    // Builds a spline of one channel, so each number becomes the single value of one point. The
    // tests pass an order of 0 or less for a constant channel and 1 for straight segments.
    explicit Spline(std::initializer_list<double> xs, int order = 3) : spline(sketch_spline_new(1)) {
        spline->orders[0] = order;
        for (double v : xs) {
            t_sketch_point *p = sketch_point_new(1, nullptr);
            p->values[0] = v;
            linklist_append(spline->points, p);
        }
    }
    ~Spline() {
        sketch_spline_result_free(result);
        sketch_spline_free(spline);
    }
    // Both members are plain pointers that the destructor frees, so a copy would free them a
    // second time.
    Spline(const Spline &) = delete;
    Spline &operator=(const Spline &) = delete;
    // The samples of channel 0, or nothing at all when evaluation failed.
    bool evaluate(int32_t samples) {
        // Frees the result of an earlier call, so evaluate can be repeated; on the first call this
        // is null, which the free function accepts.
        sketch_spline_result_free(result);
        // The out parameter must receive the very pointer that is returned, or stay null on
        // failure. It is not a second result, so only one of the two is freed.
        t_sketch_spline_result *stored = nullptr;
        result = sketch_spline_evaluate(spline, samples, &stored);
        EXPECT_EQ(stored, result);
        return result != nullptr;
    }
    std::vector<double> samples() const {
        return result ? std::vector<double>(result->channels[0].values,
                                            result->channels[0].values + result->channels[0].count)
                      : std::vector<double>{};
    }
    t_sketch_spline *spline;
    t_sketch_spline_result *result = nullptr;
};

TEST(SketchSpline, OpenStrokesHaveOneRunOfSamplesPerSpan) {
    // A run has one sample more than asked for, and n points have n - 1 spans: 4 points at 2
    // samples give 3 x 3 = 9, and 2 points at 4 give 5. A request for 0 counts as 1, so 3 points
    // give 2 x 2 = 4. A single point has no span, which is a success with no samples.
    struct Case {
        std::initializer_list<double> points;
        int samples;
        size_t expected;
    } cases[] = {{{5}, 20, 0}, {{0, 1, 2, 3}, 2, 9}, {{0, 3}, 4, 5}, {{0, 1, 2}, 0, 4}};
    for (const Case &c : cases) {
        Spline s(c.points);
        ASSERT_TRUE(s.evaluate(c.samples));
        EXPECT_EQ(s.samples().size(), c.expected);
        EXPECT_GE(s.result->channels[0].capacity, s.result->channels[0].count);
    }
}

TEST(SketchSpline, OpenCurvesRunFromTheFirstPointToTheLast) {
    Spline s({0, 4, 8, 12});
    ASSERT_TRUE(s.evaluate(4));
    std::vector<double> v = s.samples();
    EXPECT_DOUBLE_EQ(v.front(), 0);
    EXPECT_DOUBLE_EQ(v.back(), 12);
    // Rising points must give samples that never fall. Equal neighbours are allowed, as the
    // polyline below shows where its spans meet.
    for (size_t i = 1; i < v.size(); ++i) EXPECT_GE(v[i], v[i - 1]);
    // Degree 1 is the polyline itself.
    Spline line({0, 4, 6}, 1);
    ASSERT_TRUE(line.evaluate(2));
    // Each span includes both of its ends, 0, 2, 4 and then 4, 5, 6, so the shared point 4 appears
    // twice.
    EXPECT_EQ(line.samples(), (std::vector<double>{0, 2, 4, 4, 5, 6}));
}

TEST(SketchSpline, ConstantChannelsAndMissingPoints) {
    // A constant channel gives one sample, the value of the first point, however many samples are
    // asked for.
    Spline constant({7, 9}, -1);
    ASSERT_TRUE(constant.evaluate(5));
    EXPECT_EQ(constant.samples(), std::vector<double>{7});
    Spline empty({});
    EXPECT_FALSE(empty.evaluate(5)) << "an interpolated channel needs a point";
    // Without points, a constant channel still succeeds and gives 0, where the interpolated one
    // above fails.
    Spline emptyConstant({}, 0);
    ASSERT_TRUE(emptyConstant.evaluate(5));
    EXPECT_EQ(emptyConstant.samples(), std::vector<double>{0});
    EXPECT_EQ(sketch_spline_evaluate(nullptr, 5, nullptr), nullptr);

    t_sketch_point *p = sketch_point_new(3, nullptr);
    p->tag = 4;
    p->values[0] = 1, p->values[1] = 2, p->values[2] = 3;
    // A narrower point takes over the tag and the leading values of its model.
    t_sketch_point *copy = sketch_point_new(2, p);
    EXPECT_EQ(copy->tag, 4);
    EXPECT_EQ(copy->count, 2);
    EXPECT_EQ(std::vector<double>(copy->values, copy->values + 2), (std::vector<double>{1, 2}));
    // A wider point takes nothing from its model: the tag is 0 and all four values are 0, not 1,
    // 2, 3, 0.
    t_sketch_point *wider = sketch_point_new(4, p);
    EXPECT_EQ(wider->tag, 0);
    EXPECT_EQ(std::vector<double>(wider->values, wider->values + 4), (std::vector<double>(4, 0.0)));
    for (t_sketch_point *q : {p, copy, wider}) sketch_point_free(q);
    // Negative counts give null, and the three free functions accept null.
    EXPECT_EQ(sketch_point_new(-1, nullptr), nullptr);
    EXPECT_EQ(sketch_spline_new(-1), nullptr);
    sketch_spline_free(nullptr);
    sketch_point_free(nullptr);
    sketch_spline_result_free(nullptr);
}

TEST(SketchSpline, NewSplinesHaveOrderThreeAndNoPoints) {
    t_sketch_spline *spline = sketch_spline_new(4);
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(spline->count, 4);
    EXPECT_EQ(spline->flags, 0);
    for (int32_t ch = 0; ch < 4; ++ch) EXPECT_EQ(spline->orders[ch], 3);
    EXPECT_EQ(linklist_getsize(spline->points), 0);
    sketch_spline_free(spline);
}

TEST(SketchSpline, ClosedCurvesStayFinite) {
    Spline s({0, 1, 0, -1});
    // The flag is set before evaluate, which reads it from the spline. The checks ask only for
    // some samples with finite values, not for a count or for particular ends.
    s.spline->flags = SKETCH_SPLINE_CLOSED;
    ASSERT_TRUE(s.evaluate(4));
    EXPECT_FALSE(s.samples().empty());
    for (double v : s.samples()) EXPECT_TRUE(std::isfinite(v));
}

using tessel::test::sym;

TEST(SketchStroke, LineStrokeDrawsThroughItsPoints) {
    SketchObject s({8, 8});
    s.nofsaa();
    // Without a kind, beginstroke makes a line stroke.
    s.sendAtoms("beginstroke", {});
    ASSERT_TRUE(s.x->stroke);
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
    // One unit is 4 pixels here, so row 3 covers the heights from 0 to 0.25, and 0.125 is the
    // middle of it. A height of 0 would lie on the border between two rows.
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
    // A scale of 0.5 is the full width of the ribbon: 0.25 on either side of height 0 is one pixel
    // row each, so rows 3 and 4 are filled.
    s.sendAtoms("strokeparam", {sym("scale"), tessel::test::numbers({0.5})[0]});
    std::vector<t_atom> colour = tessel::test::numbers({0, 0, 1, 1});
    // strokeparam takes the parameter's name first and its values after it.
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
    // With no stroke open, both messages must pass without harm.
    s.send("endstroke");
    s.send("strokepoint", {1, 1});
    // A number where the kind belongs falls back to the line stroke.
    std::vector<t_atom> kind = tessel::test::numbers({3});
    s.sendAtoms("beginstroke", kind);
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
    // A stroke is still open when basic3d is asked for, and the stroke held afterwards is a line
    // stroke. The sketch is then freed without an endstroke.
    s.sendAtoms("beginstroke", {sym("basic3d")});
    EXPECT_EQ(object_classname(s.x->stroke), gensym("sketch_stroke_line"));
}

} // namespace
