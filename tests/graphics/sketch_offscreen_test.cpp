// The sketch's off-screen pixel buffers: layout, single pixels, fills,
// channel operations, flips, transposes, the rectangle blit and copies of
// surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "tessel/graphics/sketch.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"

namespace {

// Lets a unique_ptr own a buffer, so that it is released even when an ASSERT leaves the test
// early.
struct OffscreenDeleter {
    void operator()(t_sketch_offscreen *x) const { sketch_offscreen_free(x); }
};
using Offscreen = std::unique_ptr<t_sketch_offscreen, OffscreenDeleter>;

// Holds null when the size is refused.
Offscreen make(int w, int h) { return Offscreen(sketch_offscreen_new(w, h)); }

// The pixel as 0xAARRGGBB.
uint32_t at(t_sketch_offscreen *x, int px, int py) {
    // data addresses the top row and rowstride is negative, so the same formula counts rows
    // downwards from the top although they are stored bottom-up. There is no bounds check: the
    // caller must stay inside the picture.
    const unsigned char *p = x->data + py * x->rowstride + 4 * px;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
// The inverse of at, writing the bytes directly so that expected values do not depend on the
// setpixel under test. It is unchecked in the same way.
void put(t_sketch_offscreen *x, int px, int py, uint32_t argb) {
    unsigned char *p = x->data + py * x->rowstride + 4 * px;
    p[0] = argb & 0xFF;
    p[1] = (argb >> 8) & 0xFF;
    p[2] = (argb >> 16) & 0xFF;
    p[3] = argb >> 24;
}
// Each pixel a distinct colour: red = x, green = y.
void pattern(t_sketch_offscreen *x) {
    // Each coordinate gets one byte, so the colours are distinct only while width and height are
    // at most 256. Pixel (2, 1) becomes 0xFF020100.
    for (int py = 0; py < x->height; ++py)
        for (int px = 0; px < x->width; ++px) put(x, px, py, 0xFF000000u | uint32_t(px) << 16 | uint32_t(py) << 8);
}

TEST(SketchOffscreen, NewBufferIsBottomUpWithNegativeStride) {
    Offscreen b = make(3, 2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->rowstride, -12);
    EXPECT_EQ(b->bytesperpixel, 4);
    EXPECT_EQ(b->depth, 8);
    // A row takes 3 * 4 = 12 bytes. The bottom row is stored first, so the top row of a picture
    // two rows high starts 12 bytes into the bitmap, and stepping by the stride of -12 reaches the
    // bottom one.
    EXPECT_EQ(b->data, b->bitmap->bits + 12);
    // Stops the build if a changed, added or removed field alters the size of the structure.
    static_assert(sizeof(t_sketch_offscreen) == 40);
}

TEST(SketchOffscreen, RefusedSizesGiveNoBuffer) {
    // Besides zero and negative sides, a size whose byte count, 100000 * 100000 * 4, is far beyond
    // 32 bits must be refused rather than wrap to a small allocation.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 4}, {4, 0}, {-1, 4}, {100000, 100000}})
        EXPECT_EQ(sketch_offscreen_new(w, h), nullptr) << w << "x" << h;
    EXPECT_EQ(sketch_offscreen_frombitmap(nullptr), nullptr);
    sketch_offscreen_free(nullptr);
}

TEST(SketchOffscreen, SetPixelTruncatesAndClampsEachChannel) {
    Offscreen b = make(4, 4);
    // 0.5 * 255 = 127.5 is cut to 127, or 0x7F, not rounded to 128. Green is clamped to 255 and
    // blue to 0. The arguments run red, green, blue, alpha, while the stored bytes start with
    // blue.
    ASSERT_EQ(sketch_offscreen_setpixel(b.get(), 1, 2, 0.5f, 2.f, -1.f, 0.5f), 0);
    EXPECT_EQ(at(b.get(), 1, 2), 0x7F7FFF00u);
    float r = 9, g = 9, bl = 9, a = 9;
    ASSERT_EQ(sketch_offscreen_getpixel(b.get(), 1, 2, &r, &g, &bl, &a), 0);
    // Reading divides the stored byte by 255, so 0.5 comes back as 127 / 255. A write followed by
    // a read does not return the exact value.
    EXPECT_FLOAT_EQ(r, 127 / 255.f);
    EXPECT_FLOAT_EQ(g, 1.f);
    EXPECT_FLOAT_EQ(bl, 0.f);
    EXPECT_FLOAT_EQ(a, 127 / 255.f);
}

TEST(SketchOffscreen, PixelsOutsideThePictureAreRefused) {
    Offscreen b = make(4, 3);
    float r = 9;
    // Each pair is just past one edge: right, bottom, left and top. The 9 in r must survive, since
    // a refused read leaves its outputs alone.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(sketch_offscreen_getpixel(b.get(), x, y, &r, &r, &r, &r), -1);
        EXPECT_EQ(sketch_offscreen_setpixel(b.get(), x, y, 1, 1, 1, 1), -1);
    }
    EXPECT_EQ(r, 9);
    EXPECT_EQ(sketch_offscreen_getpixel(nullptr, 0, 0, &r, &r, &r, &r), -1);
}

TEST(SketchOffscreen, FillsAndChannelAdjustments) {
    Offscreen b = make(2, 2);
    EXPECT_EQ(sketch_offscreen_fillcolor(b.get(), 1.f, 0.5f, 0.f, 1.f), 0);
    EXPECT_EQ(at(b.get(), 1, 1), 0xFFFF7F00u);
    // Only the low byte of the value is used, so 0x1AB stores 0xAB. Channel 0 is blue; the other
    // three bytes keep their values.
    EXPECT_EQ(sketch_offscreen_fillchannel(b.get(), 0, 0x1AB), 0);
    EXPECT_EQ(at(b.get(), 0, 0), 0xFFFF7FABu);
    EXPECT_EQ(sketch_offscreen_fillchannel(b.get(), 4, 0), -1);
    // A null buffer counts as success here, whereas adjustchannel below answers -1 for it.
    EXPECT_EQ(sketch_offscreen_fillchannel(nullptr, 1, 0), 0);
    // v := clamp(trunc(offset*255) + ((trunc(scale*256)*v) >> 8), 0, 255)
    EXPECT_EQ(sketch_offscreen_adjustchannel(b.get(), 2, 0.5f, 0.1f), 0);
    // The offset gives trunc(0.1 * 255) = 25 and the scale (128 * 255) >> 8 = 127, together 152.
    EXPECT_EQ(at(b.get(), 0, 0) >> 16 & 0xFF, 25u + 127u);
    // Green holds 127, and (1024 * 127) >> 8 = 508 is clamped to 255 instead of wrapping round in
    // the byte.
    EXPECT_EQ(sketch_offscreen_adjustchannel(b.get(), 1, 4.f, 0.f), 0);
    EXPECT_EQ(at(b.get(), 0, 0) >> 8 & 0xFF, 255u);
    EXPECT_EQ(sketch_offscreen_adjustchannel(nullptr, 1, 1, 0), -1);
}

// Scales, offsets and alphas past any sensible range, and NaN, saturate as
// the largest and smallest ones do; NaN counts as 0.
TEST(SketchOffscreen, ExtremeAndNanFactorsSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float scale, offset;
        unsigned expected;
    } cases[] = {{1e10f, 0.f, 255}, {-1e10f, 0.f, 0}, {nan, 0.f, 0}, {1.f, 1e10f, 255}, {1.f, -1e10f, 0},
                 {0.f, nan, 0},     {1.f, nan, 100}};
    for (const Case &c : cases) {
        Offscreen b = make(1, 1);
        // Blue starts at 100. The last case, scale 1 with a NaN offset, must therefore leave 100,
        // while a NaN scale multiplies it down to 0.
        put(b.get(), 0, 0, 0xFF000064u);
        ASSERT_EQ(sketch_offscreen_adjustchannel(b.get(), 0, c.scale, c.offset), 0);
        EXPECT_EQ(at(b.get(), 0, 0) & 0xFF, c.expected) << c.scale << " " << c.offset;
    }
    // Both alphas come down to a weight of 0, so blending white must leave every byte of the
    // destination as it was, with the source's own alpha and with the constant one.
    for (float alpha : {nan, -1e30f}) {
        for (long flags : {long(SKETCH_BLIT_BLEND), long(SKETCH_BLIT_BLEND | SKETCH_BLIT_CONSTANT_ALPHA)}) {
            Offscreen src = make(1, 1), dst = make(1, 1);
            put(src.get(), 0, 0, 0xFFFFFFFFu);
            put(dst.get(), 0, 0, 0xFF102030u);
            ASSERT_EQ(sketch_offscreen_blit(dst.get(), src.get(), flags, 0, 0, 0, 0, 0, 0, 0, 0, alpha), 0);
            EXPECT_EQ(at(dst.get(), 0, 0), 0xFF102030u) << alpha << " " << flags;
        }
    }
    Offscreen src = make(1, 1), dst = make(1, 1);
    put(src.get(), 0, 0, 0x000000C8u);
    put(dst.get(), 0, 0, 0x00000064u);
    // With a weight of 0 the blend keeps (100 * 256) >> 8 = 100, and nothing of the source's 200
    // comes through.
    ASSERT_EQ(sketch_offscreen_copychannel(dst.get(), src.get(), SKETCH_CHANNEL_BLEND, 0, 0, nan), 0);
    EXPECT_EQ(at(dst.get(), 0, 0) & 0xFF, 100u);
    Offscreen b = make(1, 1);
    ASSERT_EQ(sketch_offscreen_setpixel(b.get(), 0, 0, nan, 2.f, -1.f, nan), 0);
    EXPECT_EQ(at(b.get(), 0, 0), 0x0000FF00u);
}

TEST(SketchOffscreen, CopyChannelModes) {
    struct Case {
        long flags;
        float alpha;
        unsigned expected;
    } cases[] = {
        {0, 1.f, 200},                                  // plain copy
        {SKETCH_CHANNEL_INVERT, 1.f, 55},               // 255 - s
        {SKETCH_CHANNEL_BLEND, 0.5f, (128 * 200 + 100 * 128) >> 8},
        {SKETCH_CHANNEL_BLEND | SKETCH_CHANNEL_INVERT, 0.5f, (128 * 55 + 100 * 128) >> 8},
    };
    for (const Case &c : cases) {
        // The sizes differ on purpose: 2x2 and 3x1 share only two columns of one row. The third
        // destination column must keep the 0 of a new buffer.
        Offscreen src = make(2, 2), dst = make(3, 1);
        put(src.get(), 1, 0, 0x00C80000u); // red 200
        put(dst.get(), 1, 0, 0x00000064u); // blue 100
        // The destination channel comes before the source channel: red, 2, is read and blue, 0, is
        // written.
        ASSERT_EQ(sketch_offscreen_copychannel(dst.get(), src.get(), c.flags, 0, 2, c.alpha), 0);
        EXPECT_EQ(at(dst.get(), 1, 0) & 0xFF, c.expected) << c.flags;
        EXPECT_EQ(at(dst.get(), 2, 0), 0u) << "only the common columns are touched";
    }
    Offscreen a = make(1, 1);
    EXPECT_EQ(sketch_offscreen_copychannel(a.get(), a.get(), 0, 4, 0, 1), -1);
    EXPECT_EQ(sketch_offscreen_copychannel(a.get(), nullptr, 0, 0, 0, 1), -1);
}

TEST(SketchOffscreen, ChannelNames) {
    // The indices are the byte positions within a pixel, so a name can be turned directly into the
    // channel argument of the fill, adjust and copy functions. An unknown name gives -1.
    EXPECT_EQ(sketch_channel_index(gensym("red")), 2);
    EXPECT_EQ(sketch_channel_index(gensym("green")), 1);
    EXPECT_EQ(sketch_channel_index(gensym("blue")), 0);
    EXPECT_EQ(sketch_channel_index(gensym("alpha")), 3);
    EXPECT_EQ(sketch_channel_index(gensym("color")), -1);
    EXPECT_EQ(sketch_channel_index(nullptr), -1);
}

TEST(SketchOffscreen, FlipAndTranspose) {
    Offscreen b = make(3, 2);
    pattern(b.get());
    // Flipping both ways swaps opposite corners: (0, 0) receives what was at (2, 1), which is
    // 0xFF020100.
    ASSERT_EQ(sketch_offscreen_flip(b.get(), 1, 1), 0);
    EXPECT_EQ(at(b.get(), 0, 0), 0xFF020100u);
    EXPECT_EQ(at(b.get(), 2, 1), 0xFF000000u);

    Offscreen row = make(3, 1);
    pattern(row.get());
    ASSERT_EQ(sketch_offscreen_flip(row.get(), 1, 1), 0);
    EXPECT_EQ(at(row.get(), 0, 0), 0xFF020000u) << "one row is only mirrored";

    // The destination must have width and height exchanged. Column i of the source becomes row i
    // of the destination.
    Offscreen src = make(3, 2), dst = make(2, 3);
    pattern(src.get());
    ASSERT_EQ(sketch_offscreen_transpose(dst.get(), src.get()), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(at(dst.get(), j, i), at(src.get(), i, j));
    EXPECT_EQ(sketch_offscreen_transpose(dst.get(), nullptr), -1);
    EXPECT_EQ(sketch_offscreen_flip(nullptr, 1, 1), -1);
}

TEST(SketchOffscreen, BlitWithZeroSizeCopiesTheWholeSource) {
    Offscreen src = make(4, 3), dst = make(6, 6);
    pattern(src.get());
    // After the flags come the destination x, y, width and height, then the same four for the
    // source, then the alpha. Zero sizes stand for the full 4 by 3, so columns 1 to 4 are written
    // and columns 0 and 5 stay 0.
    ASSERT_EQ(sketch_offscreen_blit(dst.get(), src.get(), 0, 1, 2, 0, 0, 0, 0, 0, 0, 1.f), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(dst.get(), x + 1, y + 2), at(src.get(), x, y));
    EXPECT_EQ(at(dst.get(), 5, 2), 0u);
    EXPECT_EQ(at(dst.get(), 0, 2), 0u);
}

TEST(SketchOffscreen, BlitClipsANegativeDestination) {
    Offscreen src = make(10, 1), dst = make(10, 1);
    pattern(src.get());
    // Clipping five columns off the left of the destination must skip the same five in the source,
    // so source columns 5 to 9 land on 0 to 4. Without that the picture would start at source
    // column 0.
    ASSERT_EQ(sketch_offscreen_blit(dst.get(), src.get(), 0, -5, 0, 0, 0, 0, 0, 0, 0, 1.f), 0);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(dst.get(), x, 0), at(src.get(), x + 5, 0));
    EXPECT_EQ(at(dst.get(), 5, 0), 0u);
    // Rectangles wholly outside copy nothing; a negative source is clipped.
    Offscreen d2 = make(10, 1);
    // Having nothing left to copy is a success, not an error.
    EXPECT_EQ(sketch_offscreen_blit(d2.get(), src.get(), 0, 11, 0, 0, 0, 0, 0, 0, 0, 1.f), 0);
    // The source spans columns -3 to 1, of which only 0 and 1 exist. Clipping moves the
    // destination along by the same 3, so source column 0 lands on column 3 and column 2 stays
    // untouched.
    EXPECT_EQ(sketch_offscreen_blit(d2.get(), src.get(), 0, 0, 0, 0, 0, -3, 0, 5, 1, 1.f), 0);
    EXPECT_EQ(at(d2.get(), 2, 0), 0u);
    EXPECT_EQ(at(d2.get(), 3, 0), at(src.get(), 0, 0));
    EXPECT_EQ(sketch_offscreen_blit(nullptr, src.get(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.f), -1);
}

TEST(SketchOffscreen, BlitAlphaModes) {
    struct Case {
        long flags;
        float alpha;
        uint32_t expected;
    } cases[] = {
        {0, 1.f, 0x80C86432u},
        {SKETCH_BLIT_CONSTANT_ALPHA, 1.f, 0xFFC86432u},
        {SKETCH_BLIT_CONSTANT_ALPHA, 0.5f, 0x7FC86432u},
        {SKETCH_BLIT_BLEND | SKETCH_BLIT_CONSTANT_ALPHA, 1.f, 0x10C86432u},
        // weight (256 * 128) >> 8 = 128: halfway, destination alpha kept
        {SKETCH_BLIT_BLEND, 1.f, 0x10640000u | ((0x64 * 128 + 0) >> 8) << 8 | 0x19},
    };
    for (const Case &c : cases) {
        Offscreen src = make(1, 1), dst = make(1, 1);
        put(src.get(), 0, 0, 0x80C86432u);
        // The destination colour is black, so a blended channel is just the weighted source: 200,
        // 100 and 50 at half weight give 100, 50 and 25.
        put(dst.get(), 0, 0, 0x10000000u);
        ASSERT_EQ(sketch_offscreen_blit(dst.get(), src.get(), c.flags, 0, 0, 0, 0, 0, 0, 0, 0, c.alpha), 0);
        EXPECT_EQ(at(dst.get(), 0, 0), c.expected) << std::hex << c.flags;
    }
}

TEST(SketchOffscreen, BlitResamplesDoubledBuffers) {
    Offscreen big = make(4, 4), small = make(2, 2);
    // Red rises by 4 from pixel to pixel in reading order, which gives each 2x2 block its own
    // average: the top left holds 0, 4, 16 and 20, so 10, and the bottom right 40, 44, 56 and 60,
    // so 50.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) put(big.get(), x, y, uint32_t(4 * (y * 4 + x)) << 16 | 0xFF000000u);
    ASSERT_EQ(sketch_offscreen_blit(small.get(), big.get(), SKETCH_BLIT_SOURCE_DOUBLED, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(at(small.get(), 0, 0) >> 16 & 0xFF, unsigned((0 + 4 + 16 + 20) >> 2));
    EXPECT_EQ(at(small.get(), 1, 1) >> 16 & 0xFF, unsigned((40 + 44 + 56 + 60) >> 2));

    Offscreen up = make(4, 4);
    // Enlarging repeats each source pixel over a 2x2 block without smoothing, hence the halved
    // coordinates in the comparison.
    ASSERT_EQ(sketch_offscreen_blit(up.get(), small.get(), SKETCH_BLIT_DEST_DOUBLED, 0, 0, 0, 0, 0, 0, 0, 0, 1), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(up.get(), x, y), at(small.get(), x / 2, y / 2));
}

} // namespace

// A surface's pixels copied into a new buffer: colour as stored, alpha as
// stored where the surface has it, opaque where it has none, and a
// single-channel surface (one byte a pixel, read no further) as black at its
// coverage.
TEST(SketchOffscreen, CopiesOfSurfacesOfEveryFormat) {
    constexpr int kW = 64, kH = 64; // a single-channel surface of a whole page
    struct Case {
        t_jgraphics_format format;
        uint32_t expected;
    } cases[] = {{JGRAPHICS_FORMAT_ARGB32, 0x80402010u},
                 {JGRAPHICS_FORMAT_RGB24, 0xFF804020u},
                 {JGRAPHICS_FORMAT_A8, 0x80000000u}};
    for (const Case &c : cases) {
        t_jsurface *s = jgraphics_image_surface_create(c.format, kW, kH);
        ASSERT_NE(s, nullptr);
        int linestride = 0, pixelstride = 0;
        // The strides come from the surface and must be used as given, since rows may be padded
        // and the pixel size depends on the format. The pointer is only used until the unlock
        // below, which comes before the copy is made.
        unsigned char *pix = jgraphics_image_surface_lockpixels(s, 0, 0, kW, kH, &linestride, &pixelstride);
        ASSERT_NE(pix, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                unsigned char *p = pix + y * linestride + x * pixelstride;
                // The pixel stride tells the layouts apart: one coverage byte, four bytes with
                // alpha last, or three colour bytes starting with blue. Each byte of a pixel
                // differs, so a swapped channel would show.
                if (pixelstride == 1) {
                    p[0] = 0x80;
                } else if (pixelstride == 4) {
                    p[0] = 0x10, p[1] = 0x20, p[2] = 0x40, p[3] = 0x80;
                } else {
                    p[0] = 0x20, p[1] = 0x40, p[2] = 0x80;
                }
            }
        jgraphics_image_surface_unlockpixels(s);
        Offscreen b(sketch_offscreen_fromsurface(s));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, kW);
        EXPECT_EQ(b->height, kH);
        // The corners catch a wrong row order or stride and a copy that stops early; the third
        // point lies inside the picture.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{kW - 1, kH - 1}, std::pair{7, 33}})
            EXPECT_EQ(at(b.get(), x, y), c.expected) << c.format << " " << x << "," << y;
        jgraphics_surface_destroy(s);
    }
    EXPECT_EQ(sketch_offscreen_fromsurface(nullptr), nullptr);
}
