// The QuickDraw-style calls: pen lines and their caps as pixels, shapes,
// recordings, the colour conversions and box colour rows, pixels of a
// surface and the 16-bit and double rectangles.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/drawing_support.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/qd.h"
#include "tessel/object/object.h"

namespace {

using tessel::test::argb;
using tessel::test::Canvas;

constexpr uint32_t kBlack = 0xFF000000u;

// Ties a drawing state to a test canvas. The Canvas base is built first, so g exists when qd_new
// takes it, and the destructor frees qd while the base and its context are still alive.
struct QdCanvas : Canvas {
    explicit QdCanvas(int w = 40, int h = 20) : Canvas(w, h), qd(qd_new(g)) {}
    ~QdCanvas() { object_free(qd); }
    t_qd *qd;
};

TEST(Qd, StartsWithABlackUnitPenAtTheOrigin) {
    QdCanvas c;
    ASSERT_NE(c.qd, nullptr);
    // Starting at -1 shows that the call really writes both zeros.
    double x = -1, y = -1;
    qd_GetPenLoc(c.qd, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(c.qd->penwidth, 1);
    EXPECT_EQ(c.qd->recording, QD_RECORD_NONE);
    t_jrgba fore{}, back{};
    qd_GetForeJColor(c.qd, &fore);
    qd_GetBackJColor(c.qd, &back);
    EXPECT_EQ(fore.alpha, 1);
    EXPECT_EQ(fore.red + fore.green + fore.blue + back.red + back.green + back.blue, 0);
}

TEST(Qd, LinesOffsetByHalfThePenWithSquareCapsUnlessDiagonal) {
    QdCanvas c;
    qd_PenSize(c.qd, 2, 2);
    qd_MoveTo(c.qd, 0, 0);
    // Drawing moves the pen to the end point as given: GetPenLoc answers (10, 0), without the
    // half-pen shift that the pixels show.
    qd_LineTo(c.qd, 10, 0);
    // (1, 1) to (11, 1), 2 wide, square caps: pixels 0..11 across, 0..1 down.
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_EQ(c.at(11, 1), kBlack);
    EXPECT_EQ(c.alpha(12, 0), 0u);
    EXPECT_EQ(c.alpha(5, 2), 0u);
    EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_SQUARE);
    EXPECT_EQ(jgraphics_get_line_width(c.g), 2);
    double x, y;
    qd_GetPenLoc(c.qd, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);

    // Runs from (10, 0) to (20, 10), shifted by half the pen to (11, 1) and (21, 11), so pixel
    // (16, 6) lies on it. A slanted line switches the context to round caps.
    qd_LineTo(c.qd, 20, 10);
    EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_ROUND);
    EXPECT_EQ(c.at(16, 6), kBlack) << "on the diagonal, half a pen below and right";
    // Takes a distance, not a point: 10 + 5 gives y = 15. The line is vertical, so the square cap
    // comes back.
    qd_Line(c.qd, 0, 5);
    qd_GetPenLoc(c.qd, &x, &y);
    EXPECT_EQ(y, 15);
    EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_SQUARE);
}

TEST(Qd, BoxColourRowsAndWhiteOutsideThem) {
    struct Row {
        long index;
        int r, g, b;
    };
    // Each row holds an index and its expected 8-bit colour. Indexes 16 and 17 mark the upper end,
    // with the last colour and then white, and -3 checks below the lower end.
    const Row rows[] = {{0, 255, 255, 255}, {1, 255, 255, 255}, {2, 204, 156, 97}, {6, 255, 227, 23},
                        {16, 255, 138, 215}, {17, 255, 255, 255}, {-3, 255, 255, 255}};
    for (const Row &row : rows) {
        // A fresh canvas for each row, so paint left by an earlier row cannot satisfy the pixel
        // check.
        QdCanvas c;
        qd_BoxcolorIndexForeColor(c.qd, row.index);
        t_jrgba fore{};
        qd_GetForeJColor(c.qd, &fore);
        // Compared exactly: the foreground must hold the quotient in double precision, and a
        // detour through float would fail for a value such as 156 / 255.
        EXPECT_EQ(fore.red, row.r / 255.0) << row.index;
        EXPECT_EQ(fore.green, row.g / 255.0) << row.index;
        EXPECT_EQ(fore.blue, row.b / 255.0) << row.index;
        EXPECT_EQ(fore.alpha, 1);
        Rect r;
        qd_SetRect(&r, 2, 2, 8, 8);
        qd_PaintRect(c.qd, &r);
        EXPECT_EQ(c.at(4, 4), argb(255, unsigned(row.r), unsigned(row.g), unsigned(row.b)))
            << "the context's source follows the foreground";
    }
}

TEST(Qd, ColoursConvertBetweenSixteenBitsAndDoubles) {
    QdCanvas c;
    // 32768 / 65535 is about 0.500008. It must come back as 32768, and as a pixel it is 127.502,
    // which rounds to 128.
    const RGBColor in{65535, 32768, 0};
    qd_RGBForeColor(c.qd, &in);
    RGBColor out{};
    qd_GetForeColor(c.qd, &out);
    EXPECT_EQ(out.red, 65535);
    EXPECT_EQ(out.green, 32768);
    EXPECT_EQ(out.blue, 0);
    qd_RGBBackColor(c.qd, &in);
    Rect r;
    qd_SetRect(&r, 0, 0, 4, 4);
    // Makes foreground and background differ, so the orange pixel can only come from the
    // background colour. EraseRect has to put the source back afterwards, which the second
    // rectangle checks on untouched pixels.
    qd_Black(c.qd);
    qd_EraseRect(c.qd, &r);
    EXPECT_EQ(c.at(1, 1), argb(255, 255, 128, 0)) << "erased with the background";
    qd_SetRect(&r, 10, 0, 14, 4);
    qd_PaintRect(c.qd, &r);
    EXPECT_EQ(c.at(11, 1), kBlack) << "and the source is the foreground again";
    t_jrgba back{};
    qd_RGBColorToJRGBA(&in, &back);
    EXPECT_EQ(back.alpha, 1);
    EXPECT_DOUBLE_EQ(back.green, 32768 / 65535.0);
}

TEST(Qd, PixelsOfASurface) {
    Canvas c(4, 4);
    const RGBColor in{65535, 0, 32896}; // 128 in 8 bits
    qd_SetCPixel(c.surface.get(), 2, 1, &in);
    EXPECT_EQ(c.at(2, 1), argb(255, 255, 0, 128));
    RGBColor out{};
    // Coordinates are cut to whole pixels: (2.9, 1.2) reads (2, 1), where rounding would read
    // column 3.
    qd_GetCPixel(c.surface.get(), 2.9, 1.2, &out);
    EXPECT_EQ(out.red, 65535);
    // An 8-bit value widens by 257, so 128 becomes 32896 and 255 becomes 65535, and the round trip
    // is exact.
    EXPECT_EQ(out.blue, 32896);
}

TEST(Qd, ShapesFrameInsideAndPaintTheWhole) {
    QdCanvas c(100, 100);
    Rect r;
    qd_SetRect(&r, 0, 0, 100, 100);
    // Angles start at twelve o'clock and run clockwise, as start and extent. Pixel (85, 15) has
    // its centre about 49.5 from the middle, right on the arc; the other three pixels lie in other
    // quarters or at the empty centre.
    qd_FrameArc(c.qd, &r, 0, 90);
    // Radius 49.5 from twelve to three o'clock.
    EXPECT_GT(c.alpha(85, 15), 0u);
    EXPECT_EQ(c.alpha(15, 85), 0u);
    EXPECT_EQ(c.alpha(15, 15), 0u);
    EXPECT_EQ(c.alpha(50, 50), 0u);

    QdCanvas wedge(100, 100);
    qd_PaintArc(wedge.qd, &r, 90, 90);
    // This pixel is about 27 from the centre, well inside the radius, so it is black only if the
    // wedge is filled.
    EXPECT_EQ(wedge.at(75, 60), kBlack) << "three to six o'clock, filled to the centre";
    EXPECT_EQ(wedge.alpha(25, 40), 0u);

    QdCanvas frame(20, 20);
    qd_SetRect(&r, 2, 2, 12, 12);
    qd_PenSize(frame.qd, 2, 2);
    // The rectangle covers pixels 2 to 11 and the pen is 2 wide, so the frame takes 2, 3, 10 and
    // 11. Pixel 4 is the first one inside and 12 the first one outside.
    qd_FrameRect(frame.qd, &r);
    EXPECT_EQ(frame.at(2, 2), kBlack);
    EXPECT_EQ(frame.at(3, 11), kBlack);
    EXPECT_EQ(frame.alpha(4, 4), 0u) << "a frame lies inside, pen wide";
    EXPECT_EQ(frame.alpha(12, 5), 0u);
    qd_PaintOval(frame.qd, &r);
    EXPECT_EQ(frame.at(7, 7), kBlack);
}

TEST(Qd, RecordingsCollectLinesAndCloseOnlyTheirOwnKind) {
    QdCanvas c(20, 20);
    qd_OpenPoly(c.qd);
    qd_MoveTo(c.qd, 0, 0);
    qd_LineTo(c.qd, 16, 0);
    qd_LineTo(c.qd, 0, 16);
    EXPECT_EQ(c.alpha(5, 0), 0u) << "recorded, not drawn";
    // Closing the wrong kind answers null and leaves the polygon recording open, so the ClosePoly
    // below still gets its lines.
    EXPECT_EQ(qd_CloseRgn(c.qd), nullptr);
    EXPECT_EQ(c.qd->recording, QD_RECORD_POLY);
    // Set by hand so that the reset to 0 on closing can be seen.
    c.qd->polyword = 7;
    t_jpath *poly = qd_ClosePoly(c.qd);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(c.qd->recording, QD_RECORD_NONE);
    EXPECT_EQ(c.qd->polyword, 0);
    EXPECT_EQ(qd_ClosePoly(c.qd), nullptr);
    // Only two sides were recorded; filling closes the triangle along x + y = 16. (3, 3) lies
    // inside it and (14, 14) outside.
    qd_PaintPoly(c.qd, poly);
    EXPECT_EQ(c.at(3, 3), kBlack);
    EXPECT_EQ(c.alpha(14, 14), 0u);
    // The path returned by closing belongs to the caller, who gives it back here; a null path is
    // accepted too.
    qd_KillPoly(c.qd, poly);
    qd_KillPoly(c.qd, nullptr);

    qd_OpenRgn(c.qd);
    qd_OpenPoly(c.qd);
    EXPECT_EQ(c.qd->recording, QD_RECORD_RGN) << "an open recording is kept";
    qd_LineSegment(c.qd, 18, 2, 18, 18);
    t_jpath *region = qd_CloseRgn(c.qd);
    ASSERT_NE(region, nullptr);
    qd_PenSize(c.qd, 1, 1);
    // The pen stays 1 wide while the context is set to 2. Around x = 18 a width of 2 fills pixel
    // 18 wholly, but a width of 1 would reach only to 18.5 and leave it half covered.
    jgraphics_set_line_width(c.g, 2);
    qd_FrameRgn(c.qd, region);
    EXPECT_EQ(c.at(18, 10), kBlack) << "framed with the context's line width";
    qd_DisposeRgn(c.qd, region);
}

TEST(Qd, CopiedStateKeepsItsContextAndPolygonWord) {
    QdCanvas a, b;
    qd_PenSize(a.qd, 3, 4);
    qd_MoveTo(a.qd, 5, 6);
    a.qd->reserved2[1] = 9;
    a.qd->reserved3[3] = 11;
    a.qd->polyword = 5;
    // Copies pen and reserved words from a to b, but b keeps its own context and its polygon word
    // is 0, not the 5 set in a.
    qd_copystate(b.qd, a.qd);
    EXPECT_EQ(b.qd->context, b.g);
    EXPECT_EQ(b.qd->polyword, 0);
    EXPECT_EQ(b.qd->penwidth, 3);
    EXPECT_EQ(b.qd->peny, 6);
    EXPECT_EQ(b.qd->reserved2[1], 9);
    EXPECT_EQ(b.qd->reserved3[3], 11);
    a.qd->reserved3[3] = 11;
    // Initializing sets the context and returns the pen to 1, yet leaves the fourth word of
    // reserved3 as it was.
    qd_initialize(a.qd, b.g);
    EXPECT_EQ(a.qd->context, b.g);
    EXPECT_EQ(a.qd->penwidth, 1);
    EXPECT_EQ(a.qd->reserved3[3], 11) << "the fourth word is only copied";
}

TEST(QdRect, SixteenBitRectanglesWrap) {
    Rect r;
    qd_SetRect(&r, 10, 20, 30, 60);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 60);
    qd_InsetRect(&r, 2, 5);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.right, 28);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.bottom, 55);
    qd_SetRect(&r, 0, 0, 32767, 1);
    // The right edge goes from 32767 to 32768, which does not fit in 16 bits and wraps to -32768.
    qd_OffsetRect(&r, 1, 0);
    EXPECT_EQ(r.right, -32768);
    t_rect t{};
    qd_SetRect(&r, -4, 2, 6, 12);
    qd_RectToTRect(&r, &t);
    EXPECT_EQ(t.x, -4);
    EXPECT_EQ(t.width, 10);
    EXPECT_EQ(t.height, 10);
}

TEST(QdRect, DoubleRectanglesTruncateTowardZeroAndCompare) {
    Rect r;
    t_rect t{-1.5, 2.7, 3, 4};
    // The far edges are added up before they are cut: -1.5 + 3 = 1.5 gives 1 and 2.7 + 4 = 6.7
    // gives 6. The left edge becomes -1, where rounding down would give -2.
    qd_TRectToRect(&t, &r);
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.right, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 6);
    // Drops the position and keeps the size, so the right edge is the full 3, while the edges cut
    // above are only 2 apart.
    qd_TRectToRectZero(&t, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    t_rect huge{1e12, NAN, -1e12, 0};
    qd_TRectToRect(&huge, &r);
    EXPECT_EQ(r.left, 32767) << "held at the 16-bit ends";
    EXPECT_EQ(r.top, 0) << "a NaN gives 0";

    struct Equal {
        t_rect a, b;
        long expected;
    };
    // The last two cases show a comparison by value and not by bytes: a NaN is unequal even to
    // itself, and 0 equals -0.
    const Equal cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 1},
        {{1, 2, 3, 4}, {1, 2, 3, 5}, 0},
        {{NAN, 2, 3, 4}, {NAN, 2, 3, 4}, 0},
        {{0, 0, 0, 0}, {-0.0, 0, 0, 0}, 1},
    };
    for (const Equal &c : cases) EXPECT_EQ(qd_EqualTRect(&c.a, &c.b), c.expected);

    const t_rect box{10, 10, 5, 5};
    EXPECT_EQ(qd_TPtInTRect(t_pt{10, 15}, &box), 1) << "both edges included";
    EXPECT_EQ(qd_TPtInTRect(t_pt{15.01, 12}, &box), 0);
    t_rect moved = box;
    qd_OffsetTRect(&moved, 1, -1);
    // After the offset the corner is (11, 9). The inset moves it by (1, 2) to (12, 11) and takes
    // twice that from the size: 5 - 2 = 3 and 5 - 4 = 1.
    qd_InsetTRect(&moved, 1, 2);
    EXPECT_EQ(moved.x, 12);
    EXPECT_EQ(moved.y, 11);
    EXPECT_EQ(moved.width, 3);
    EXPECT_EQ(moved.height, 1);
}

} // namespace
