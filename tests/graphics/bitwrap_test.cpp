// The resampling kernels' values, the resampler's weights, edges and byte
// rounding, what it refuses, and buffers smaller than a kernel's window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/bitwrap.h"
#include "support/console_capture.h"
#include "tessel/graphics/bitwrap.h"

namespace {

// A top-down buffer of 4-byte pixels, every byte set to `fill`.
struct Picture {
    // The descriptor points into this vector, so a copied Picture would still describe the pixels
    // of the one it was copied from. The tests build each Picture in place and alter copies of the
    // descriptor alone.
    std::vector<unsigned char> bytes;
    t_bitwrap desc{};

    Picture(int32_t width, int32_t height, unsigned char fill = 0) : bytes(size_t(width * height * 4), fill) {
        // Rows are packed without padding: a picture 5 pixels wide has rows of 20 bytes.
        desc = {bytes.data(), width, height, width * 4, 4, 8, nullptr};
    }
    // Nothing checks the range, so x and y must lie within the picture.
    unsigned char *at(int32_t x, int32_t y) { return bytes.data() + y * desc.rowbytes + x * 4; }
    void setColumn(int32_t x, unsigned char v) {
        for (int32_t y = 0; y < desc.height; ++y)
            for (int c = 0; c < 4; ++c) at(x, y)[c] = v;
    }
};

struct KernelValue {
    const char *name;
    t_bitwrap_kernel kernel;
    double t;
    double expected;
};

TEST(BitwrapKernels, AnswerTheirCurvesAndZeroAtTheSupport) {
    // The box counts its edge on one side only, 1 at 0.5 but 0 at -0.5, so a sample midway between
    // two pixels takes one of them and not both. The other values follow from the curves: the bell
    // at 1 is 0.5 x (1 - 1.5) squared = 0.125, and the hermite at 0.5 is 2 x 0.125 - 3 x 0.25 + 1
    // = 0.5.
    const KernelValue cases[] = {
        {"mitchell 0", bitwrap_mitchell_filter, 0, 8.0 / 9.0},
        {"mitchell 1", bitwrap_mitchell_filter, 1, 1.0 / 18.0},
        {"mitchell -1", bitwrap_mitchell_filter, -1, 1.0 / 18.0},
        {"mitchell 2", bitwrap_mitchell_filter, 2, 0},
        {"box 0.5", bitwrap_box_filter, 0.5, 1},
        {"box -0.5", bitwrap_box_filter, -0.5, 0},
        {"box 0", bitwrap_box_filter, 0, 1},
        {"triangle 0.25", bitwrap_triangle_filter, -0.25, 0.75},
        {"triangle 1", bitwrap_triangle_filter, 1, 0},
        {"bell 0", bitwrap_bell_filter, 0, 0.75},
        {"bell 1", bitwrap_bell_filter, 1, 0.125},
        {"bell 1.5", bitwrap_bell_filter, 1.5, 0},
        {"bspline 0", bitwrap_bspline_filter, 0, 2.0 / 3.0},
        {"bspline 1", bitwrap_bspline_filter, -1, 1.0 / 6.0},
        {"bspline 2", bitwrap_bspline_filter, 2, 0},
        {"lanczos3 0", bitwrap_lanczos3_filter, 0, 1},
        {"lanczos3 1", bitwrap_lanczos3_filter, 1, 0},
        {"lanczos3 3", bitwrap_lanczos3_filter, 3, 0},
        {"hermite 0.5", bitwrap_filter_filter, 0.5, 0.5},
        {"hermite 1", bitwrap_filter_filter, -1, 0},
    };
    // The small tolerance leaves room for floating-point rounding, as in thirds, or in a sine that
    // should be zero at a multiple of pi.
    for (const KernelValue &c : cases) EXPECT_NEAR(c.kernel(c.t), c.expected, 1e-12) << c.name;
    EXPECT_EQ(bitwrap_filter_default(), &bitwrap_mitchell_filter);
}

TEST(BitwrapInterp, EnlargingTwoColumnsToThreeWithTheTriangleAverages) {
    Picture src(2, 1), dst(3, 1);
    src.setColumn(0, 10);
    src.setColumn(1, 200);
    ASSERT_EQ(bitwrap_interp(&src.desc, &dst.desc, bitwrap_triangle_filter, 0), 0);
    // The outer columns of both pictures line up, so the three results sit at source positions 0,
    // 0.5 and 1. The middle one weighs both columns by a half: (10 + 200) / 2 = 105.
    const unsigned char expected[] = {10, 105, 200};
    for (int32_t x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(dst.at(x, 0)[c], expected[x]) << "column " << x;
}

TEST(BitwrapInterp, ShrinkingWithTheBoxMirrorsTheLeftEdge) {
    Picture src(5, 2), dst(3, 2);
    const unsigned char columns[] = {10, 30, 50, 70, 90};
    for (int32_t x = 0; x < 5; ++x) src.setColumn(x, columns[x]);
    // The results sit at source positions 0, 2 and 4, and distances are halved before they reach
    // the kernel. For the first, index -1 is at 0.5 and counts while index 1 is at -0.5 and does
    // not, which gives (30 + 10) / 2 = 20. For the second, columns 1 and 2 give (30 + 50) / 2 =
    // 40.
    ASSERT_EQ(bitwrap_interp(&src.desc, &dst.desc, bitwrap_box_filter, 0), 0);
    EXPECT_EQ(dst.at(0, 0)[0], 20) << "half column 0, half column 1 (index -1 mirrored to 1)";
    EXPECT_EQ(dst.at(1, 1)[2], 40) << "half column 1, half column 2; the box is 0 at -0.5";
}

// 1 at 0 and `gLeft` at 1 (the left neighbour's weight), 0 elsewhere: on a
// same-size pass over constant columns, pixel (1, 1) is
// (column 1 + gLeft x column 0) x (1 + gLeft).
double gLeft = 0;
// A kernel receives only the distance, so the neighbour's weight reaches it through the global,
// which must be set before the call. Comparing exactly with 0 and 1 works because a same-size pass
// samples at whole-pixel distances.
double leftLeaning(double t) { return t == 0 ? 1 : t == 1 ? gLeft : 0; }

TEST(BitwrapInterp, SumsRoundHalvesUpAndClampToAByte) {
    struct Case {
        const char *what;
        double left;
        unsigned char c0, c1;
        unsigned char out;
    };
    // By the formula above, the first case is (75 + 75) x 2 = 300 and the second is (3 - 2 x 0) x
    // (1 - 2) = -3. In the last, a left weight of 0 drops column 0 and leaves 77.
    const Case cases[] = {
        {"300 is held at 255", 1, 75, 75, 255},
        {"-3 is held at 0", -2, 0, 3, 0},
        {"NaN reads as 0", NAN, 40, 40, 0},
        {"an exact sum stays", 0, 9, 77, 77},
    };
    for (const Case &c : cases) {
        gLeft = c.left;
        // The destination starts at 1, a value no case expects, so a pixel that was never written
        // fails the check.
        Picture src(3, 2), dst(3, 2, 1);
        src.setColumn(0, c.c0);
        src.setColumn(1, c.c1);
        // A support of 1.5 keeps the neighbour at distance 1 inside the window.
        ASSERT_EQ(bitwrap_interp(&src.desc, &dst.desc, leftLeaning, 1.5), 0) << c.what;
        EXPECT_EQ(dst.at(1, 1)[3], c.out) << c.what;
    }
    Picture src(2, 1), dst(3, 1);
    src.setColumn(0, 127);
    src.setColumn(1, 128);
    ASSERT_EQ(bitwrap_interp(&src.desc, &dst.desc, bitwrap_triangle_filter, 0), 0);
    EXPECT_EQ(dst.at(1, 0)[0], 128) << "127.5 rounds up";
}

TEST(BitwrapInterp, RefusesUnusableBuffersAndKernelsWithoutWriting) {
    struct Case {
        const char *what;
        // Each case changes one thing in an otherwise usable call, or the pair of settings it
        // names, so a refusal can be put down to that change.
        void (*spoil)(t_bitwrap &src, t_bitwrap &dst, t_bitwrap_kernel &kernel, double &support);
    };
    const Case cases[] = {
        {"destination plane count 3", [](t_bitwrap &, t_bitwrap &d, t_bitwrap_kernel &, double &) { d.planecount = 3; }},
        {"both plane counts 3", [](t_bitwrap &s, t_bitwrap &d, t_bitwrap_kernel &, double &) { s.planecount = d.planecount = 3; }},
        {"formats differ", [](t_bitwrap &s, t_bitwrap &, t_bitwrap_kernel &, double &) { s.format = 16; }},
        {"no kernel", [](t_bitwrap &, t_bitwrap &, t_bitwrap_kernel &k, double &) { k = nullptr; }},
        {"no source data", [](t_bitwrap &s, t_bitwrap &, t_bitwrap_kernel &, double &) { s.data = nullptr; }},
        {"source width 0", [](t_bitwrap &s, t_bitwrap &, t_bitwrap_kernel &, double &) { s.width = 0; }},
        {"destination height -1", [](t_bitwrap &, t_bitwrap &d, t_bitwrap_kernel &, double &) { d.height = -1; }},
        {"rows shorter than the width", [](t_bitwrap &s, t_bitwrap &, t_bitwrap_kernel &, double &) { s.rowbytes = 12; }},
        {"own kernel, support 0", [](t_bitwrap &, t_bitwrap &, t_bitwrap_kernel &k, double &a) { k = leftLeaning, a = 0; }},
        {"own kernel, support NaN", [](t_bitwrap &, t_bitwrap &, t_bitwrap_kernel &k, double &a) { k = leftLeaning, a = NAN; }},
    };
    // The descriptors are copied before they are spoiled, so the pictures keep their real sizes
    // and every destination byte can be compared with its fill of 7. Rows of 12 bytes are too
    // short because 4 pixels need 16. Support 0 is refused only with a caller's own kernel; other
    // tests pass 0 with the built-in ones.
    for (const Case &c : cases) {
        Picture src(4, 4, 200), dst(3, 3, 7);
        t_bitwrap s = src.desc, d = dst.desc;
        t_bitwrap_kernel kernel = bitwrap_mitchell_filter;
        double support = 2;
        c.spoil(s, d, kernel, support);
        EXPECT_EQ(bitwrap_interp(&s, &d, kernel, support), -1) << c.what;
        EXPECT_EQ(dst.bytes, std::vector<unsigned char>(dst.bytes.size(), 7)) << c.what;
    }
    Picture dst(1, 1);
    EXPECT_EQ(bitwrap_interp(nullptr, &dst.desc, bitwrap_mitchell_filter, 0), -1);
    EXPECT_EQ(bitwrap_interp(&dst.desc, nullptr, bitwrap_mitchell_filter, 0), -1);
}

TEST(BitwrapInterp, ImagesSmallerThanTheWindowAndSingleRowsStayInside) {
    struct Case {
        int32_t sw, sh, dw, dh;
        t_bitwrap_kernel kernel;
    };
    // A flat picture stays flat through kernels whose weights sum to 1 at
    // whole-pixel spacing, however few pixels there are to mirror.
    const Case cases[] = {
        {2, 2, 7, 5, bitwrap_mitchell_filter}, {1, 1, 3, 2, bitwrap_mitchell_filter},
        {1, 3, 4, 1, bitwrap_triangle_filter}, {3, 1, 1, 1, bitwrap_triangle_filter},
        {2, 1, 9, 1, bitwrap_bspline_filter},  {1, 1, 1, 1, bitwrap_box_filter},
    };
    // The sizes mix directions, as in 1x3 to 4x1, which widens while it flattens. The tolerance of
    // 1 allows for rounding to whole bytes.
    for (const Case &c : cases) {
        Picture src(c.sw, c.sh, 90), dst(c.dw, c.dh);
        ASSERT_EQ(bitwrap_interp(&src.desc, &dst.desc, c.kernel, 0), 0) << c.sw << "x" << c.sh;
        for (unsigned char b : dst.bytes) ASSERT_NEAR(b, 90, 1) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
    // Only the farthest column is lit. A result above 0 shows that it was reached, and one below
    // 255 shows that the dark columns were weighed in too.
    Picture src(4, 1), one(1, 1);
    src.setColumn(3, 255);
    ASSERT_EQ(bitwrap_interp(&src.desc, &one.desc, bitwrap_triangle_filter, 0), 0);
    EXPECT_GT(one.bytes[0], 0) << "one pixel takes in the whole row";
    EXPECT_LT(one.bytes[0], 255);
}

TEST(BitwrapInterp, RowsMayRunUpwardsInMemory) {
    Picture src(2, 2), dst(2, 2);
    src.at(0, 1)[0] = 44;
    // The data pointer moves to the last row in memory and the row step turns from 8 to -8, so row
    // 1 is found at the start of the buffer. At equal size the triangle weighs a pixel 1 and its
    // neighbours 0, so the rows arrive unblended.
    t_bitwrap up = src.desc;
    up.data = src.at(0, 1);
    up.rowbytes = -src.desc.rowbytes;
    ASSERT_EQ(bitwrap_interp(&up, &dst.desc, bitwrap_triangle_filter, 0), 0);
    EXPECT_EQ(dst.at(0, 0)[0], 44) << "the top row is the one the data points at";
    EXPECT_EQ(dst.at(0, 1)[0], 0);
}

TEST(BitwrapInterp, BuiltInKernelsNeedTheirPreparedTables) {
    Picture src(2, 2, 50), dst(3, 3);
    // The tables are shared by the whole process, so they must be set up again before this test
    // ends, or later tests with built-in kernels would be refused. The checks in between are
    // EXPECTs, which let the function run on to that call even when they fail.
    tessel::graphics::bitwrap_release();
    EXPECT_EQ(bitwrap_interp(&src.desc, &dst.desc, bitwrap_mitchell_filter, 2), -1);
    // Another test changes this weight, so it is set here to keep the result independent of the
    // order in which tests run.
    gLeft = 0;
    EXPECT_EQ(bitwrap_interp(&src.desc, &dst.desc, leftLeaning, 1), 0) << "a kernel of the caller's own";
    tessel::graphics::bitwrap_setup();
    EXPECT_EQ(bitwrap_interp(&src.desc, &dst.desc, bitwrap_mitchell_filter, 2), 0);
}

TEST(BitwrapWrapGworld, IsRetired) {
    // The capture has to exist before the call, since the message is posted during it.
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(bitwrap_wrap_gworld(nullptr, 1, 2), -1);
    EXPECT_TRUE(console.mentions("bitwrap_wrap_gworld: no longer supported on windows"));
}

} // namespace
