// The sketch's off-screen pixel buffers: a bottom-up 32-bit bitmap wrapped
// in a record whose top-row pointer and negative stride let callers walk
// the picture top to bottom; single pixels, fills, channel operations,
// flips, transposes and the rectangle blit with 2x resampling and blending.
#include <algorithm>
#include <cstring>

#include "graphics/saturating.h"
#include "tessel/graphics/sketch.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

using tessel::graphics::clampedInt;
using tessel::graphics::unitFraction;

namespace {

// Row 0 is the top of the picture. The stride is negative, so larger py values walk down in
// memory: with 16-byte rows and height 3, data is bits + 32 and row 2 lands on bits + 0. There is
// no range check; callers keep px and py inside the buffer.
inline unsigned char *pixelAt(t_sketch_offscreen *x, long px, long py) {
    return x->data + py * long(x->rowstride) + 4 * px;
}

inline bool usable(const t_sketch_offscreen *x) { return x && x->data; }

// Truncates instead of rounding: 0.5 gives 127, and only 1 or more gives 255.
inline unsigned char toByte(float v) { return static_cast<unsigned char>(unitFraction(v) * 255.0); }

// A channel number is the byte offset within a pixel: 0 blue, 1 green, 2 red, 3 alpha.
inline bool validChannel(long c) { return c >= 0 && c <= 3; }

// Blends one pixel's blue, green and red with weight w (0..256); the
// destination alpha stays.
inline void blendPixel(unsigned char *d, const unsigned char *s, int w) {
    // Weight 256 gives exactly the source and 0 exactly the destination. With source 200,
    // destination 100 and w 128 the result is (25600 + 12800) >> 8 = 150.
    for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>((s[c] * w + d[c] * (256 - w)) >> 8);
}

// One source pixel (or averaged block) applied to one destination pixel in
// the blit's three modes.
inline void applyPixel(unsigned char *d, const unsigned char *s, long flags, int a) {
    if (flags & SKETCH_BLIT_BLEND) {
        // With constant alpha the weight is `a` alone; otherwise the pixel's own alpha is scaled
        // by it, so a = 256 and alpha 255 give 255.
        int w = (flags & SKETCH_BLIT_CONSTANT_ALPHA) ? a : (a * s[3]) >> 8;
        // Full opacity arrives as 255, but the blend divides by 256. Without this step an opaque
        // pixel would still let a trace of the destination through.
        if (w == 255) w = 256;
        blendPixel(d, s, w);
    } else if (!(flags & SKETCH_BLIT_CONSTANT_ALPHA)) {
        // A plain copy takes the source alpha along and ignores `a`.
        std::memcpy(d, s, 4);
    } else {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = static_cast<unsigned char>(a);
    }
}

} // namespace

extern "C" {

// Returns null for a side below 1, for too many bytes or when memory runs out, and frees whatever
// it had allocated by then. The pixels start zeroed, which is transparent black.
t_sketch_offscreen *sketch_offscreen_new(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return nullptr;
    const int64_t rowbytes = int64_t(width) * 4;
    if (rowbytes * height > (int64_t(1) << 31)) return nullptr;
    auto *bm = reinterpret_cast<t_sketch_bitmap *>(sysmem_newptrclear(sizeof(t_sketch_bitmap)));
    if (!bm) return nullptr;
    bm->bits = reinterpret_cast<unsigned char *>(sysmem_newptrclear(uint64_t(rowbytes * height)));
    if (!bm->bits) {
        sysmem_freeptr(bm);
        return nullptr;
    }
    bm->width = width;
    bm->height = height;
    bm->rowbytes = int32_t(rowbytes);
    t_sketch_offscreen *x = sketch_offscreen_frombitmap(bm);
    if (!x) {
        sysmem_freeptr(bm->bits);
        sysmem_freeptr(bm);
    }
    return x;
}

// On success the record takes over the bitmap and its pixels, and sketch_offscreen_free releases
// all three. On null the caller still owns the bitmap, which is why sketch_offscreen_new frees it
// itself.
t_sketch_offscreen *sketch_offscreen_frombitmap(t_sketch_bitmap *bm) {
    if (!bm) return nullptr;
    auto *x = reinterpret_cast<t_sketch_offscreen *>(sysmem_newptrclear(sizeof(t_sketch_offscreen)));
    if (!x) return nullptr;
    // The last row in memory is the top of the picture, so data points there and the stride below
    // is negated.
    x->data = bm->bits ? bm->bits + int64_t(bm->rowbytes) * (bm->height - 1) : nullptr;
    x->width = bm->width;
    x->height = bm->height;
    x->rowstride = -bm->rowbytes;
    x->bytesperpixel = 4;
    x->depth = 8;
    x->bitmap = bm;
    return x;
}

// A GL context bound to this bitmap has to be freed first, since it renders into these pixels.
void sketch_offscreen_free(t_sketch_offscreen *x) {
    if (!x) return;
    if (x->bitmap) {
        sysmem_freeptr(x->bitmap->bits);
        sysmem_freeptr(x->bitmap);
    }
    sysmem_freeptr(x);
}

// Each output pointer may be null. A position outside the picture returns -1 and leaves the
// outputs untouched.
long sketch_offscreen_getpixel(t_sketch_offscreen *x, long px, long py, float *r, float *g, float *b, float *a) {
    if (!usable(x) || px < 0 || py < 0 || px >= x->width || py >= x->height) return -1;
    const unsigned char *p = pixelAt(x, px, py);
    if (r) *r = p[2] / 255.f;
    if (g) *g = p[1] / 255.f;
    if (b) *b = p[0] / 255.f;
    if (a) *a = p[3] / 255.f;
    return 0;
}

long sketch_offscreen_setpixel(t_sketch_offscreen *x, long px, long py, float r, float g, float b, float a) {
    if (!usable(x) || px < 0 || py < 0 || px >= x->width || py >= x->height) return -1;
    unsigned char *p = pixelAt(x, px, py);
    p[0] = toByte(b);
    p[1] = toByte(g);
    p[2] = toByte(r);
    p[3] = toByte(a);
    return 0;
}

// A bad channel is refused with -1, but a missing buffer counts as nothing to fill and returns 0.
long sketch_offscreen_fillchannel(t_sketch_offscreen *x, long channel, long value) {
    if (!validChannel(channel)) return -1;
    if (!usable(x)) return 0;
    // Only the low eight bits count: 256 stores 0 and -1 stores 255.
    const auto v = static_cast<unsigned char>(value & 0xFF);
    for (long y = 0; y < x->height; ++y) {
        unsigned char *p = pixelAt(x, 0, y) + channel;
        for (long i = 0; i < x->width; ++i, p += 4) *p = v;
    }
    return 0;
}

long sketch_offscreen_fillcolor(t_sketch_offscreen *x, float r, float g, float b, float a) {
    if (!usable(x)) return -1;
    const unsigned char px[4] = {toByte(b), toByte(g), toByte(r), toByte(a)};
    for (long y = 0; y < x->height; ++y) {
        unsigned char *p = pixelAt(x, 0, y);
        for (long i = 0; i < x->width; ++i, p += 4) std::memcpy(p, px, 4);
    }
    return 0;
}

// Works in 8-bit fixed point. Scale 0.5 and offset 0.1 become sc = 128 and off = 25, so a byte of
// 200 turns into 25 + 100 = 125. Results are held to 0..255, so a large offset cannot wrap around.
long sketch_offscreen_adjustchannel(t_sketch_offscreen *x, long channel, float scale, float offset) {
    if (!usable(x)) return -1;
    if (!validChannel(channel)) return -1;
    // Bounded so the products below stay within an int; past these bounds
    // every pixel saturates the same way.
    const int off = clampedInt(offset * 255.0, -(1 << 21), 1 << 21);
    const int sc = clampedInt(scale * 256.0, -(1 << 20), 1 << 20);
    for (long y = 0; y < x->height; ++y) {
        unsigned char *p = pixelAt(x, 0, y) + channel;
        for (long i = 0; i < x->width; ++i, p += 4)
            *p = static_cast<unsigned char>(std::clamp(off + ((sc * int(*p)) >> 8), 0, 255));
    }
    return 0;
}

// Covers the area both buffers share, counted from the top left. The inversion happens before the
// blend, and alpha has an effect only with SKETCH_CHANNEL_BLEND.
long sketch_offscreen_copychannel(t_sketch_offscreen *dst, t_sketch_offscreen *src, long flags, long dstchannel,
                                  long srcchannel, float alpha) {
    if (!usable(dst) || !usable(src) || !validChannel(dstchannel) || !validChannel(srcchannel)) return -1;
    const long rows = std::min(dst->height, src->height);
    const long cols = std::min(dst->width, src->width);
    // Alpha as a weight out of 256: 0.5 gives 128, which mixes 200 over 100 to 150.
    const int g = clampedInt(alpha * 256.0, -(1 << 16), 1 << 16);
    for (long y = 0; y < rows; ++y) {
        unsigned char *d = pixelAt(dst, 0, y) + dstchannel;
        const unsigned char *s = pixelAt(src, 0, y) + srcchannel;
        for (long i = 0; i < cols; ++i, d += 4, s += 4) {
            const int sv = (flags & SKETCH_CHANNEL_INVERT) ? 255 - *s : *s;
            if (flags & SKETCH_CHANNEL_BLEND)
                *d = static_cast<unsigned char>((g * sv + *d * (256 - g)) >> 8);
            else
                *d = static_cast<unsigned char>(sv);
        }
    }
    return 0;
}

long sketch_channel_index(t_symbol *s) {
    // gensym returns one pointer per name, so the names are looked up once and compared as
    // pointers afterwards. An unknown name gives -1, which validChannel refuses.
    static t_symbol *const red = gensym("red"), *const green = gensym("green"), *const blue = gensym("blue"),
                           *const alpha = gensym("alpha");
    if (!s) return -1;
    if (s == red) return 2;
    if (s == green) return 1;
    if (s == blue) return 0;
    if (s == alpha) return 3;
    return -1;
}

long sketch_offscreen_flip(t_sketch_offscreen *x, long horizontal, long vertical) {
    if (!usable(x)) return -1;
    if (horizontal) {
        for (long y = 0; y < x->height; ++y) {
            // Reversed as 32-bit units, so whole pixels change places and the channel order inside
            // each one stays.
            auto *row = reinterpret_cast<uint32_t *>(pixelAt(x, 0, y));
            std::reverse(row, row + x->width);
        }
    }
    if (vertical && x->height > 1) {
        // Rows are swapped from both ends inwards. With height 5 the pairs are 0 and 4, then 1 and
        // 3, and row 2 stays where it is.
        for (long top = 0, bottom = x->height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixelAt(x, 0, top), pixelAt(x, 0, top) + 4 * x->width, pixelAt(x, 0, bottom));
    }
    return 0;
}

// The buffers have to be separate ones: in place, pixels would be overwritten before they are
// read. A 4x2 source fills a 2x4 destination; with other sizes only the fitting part is written
// and the rest of the destination stays.
long sketch_offscreen_transpose(t_sketch_offscreen *dst, t_sketch_offscreen *src) {
    if (!usable(dst) || !usable(src)) return -1;
    const long is = std::min(src->width, dst->height);
    const long js = std::min(src->height, dst->width);
    for (long i = 0; i < is; ++i)
        for (long j = 0; j < js; ++j) std::memcpy(pixelAt(dst, j, i), pixelAt(src, i, j), 4);
    return 0;
}

// The caller owns the new buffer. If the surface's pixels cannot be locked, it is returned still
// cleared and not as null.
t_sketch_offscreen *sketch_offscreen_fromsurface(t_jsurface *s) {
    if (!s) return nullptr;
    const int w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
    t_sketch_offscreen *x = sketch_offscreen_new(w, h);
    if (!x) return nullptr;
    int linestride = 0, pixelstride = 0;
    const unsigned char *pix = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, w, h, &linestride, &pixelstride);
    if (pix) {
        for (long y = 0; y < h; ++y) {
            const unsigned char *sp = pix + y * long(linestride);
            unsigned char *dp = pixelAt(x, 0, y);
            for (long i = 0; i < w; ++i, sp += pixelstride, dp += 4) {
                if (pixelstride < 3) {
                    // A single-channel surface holds only coverage: black
                    // at that alpha, as the mask reads premultiplied.
                    dp[0] = dp[1] = dp[2] = 0;
                    dp[3] = sp[0];
                    continue;
                }
                dp[0] = sp[0];
                dp[1] = sp[1];
                dp[2] = sp[2];
                // Three-byte pixels carry no alpha and become opaque.
                dp[3] = pixelstride == 4 ? sp[3] : 255;
            }
        }
        jgraphics_image_surface_unlockpixels_readonly(s);
    }
    return x;
}

long sketch_offscreen_blit(t_sketch_offscreen *dst, t_sketch_offscreen *src, long flags, long dx, long dy, long dw,
                           long dh, long sx, long sy, long sw, long sh, float alpha) {
    if (!usable(dst) || !usable(src)) return -1;
    // A doubled buffer is addressed in units of 2x2 pixels, so all coordinates below are in
    // undoubled units. If both flags are set, the source one wins.
    const bool srcDoubled = flags & SKETCH_BLIT_SOURCE_DOUBLED;
    const bool dstDoubled = !srcDoubled && (flags & SKETCH_BLIT_DEST_DOUBLED);
    // An odd last column or row is dropped: a width of 5 counts as 2.
    const long srcW = srcDoubled ? src->width >> 1 : src->width;
    const long srcH = srcDoubled ? src->height >> 1 : src->height;
    const long dstW = dstDoubled ? dst->width >> 1 : dst->width;
    const long dstH = dstDoubled ? dst->height >> 1 : dst->height;

    // The source rectangle alone sets the size, and a width or height below 1 means the whole
    // source. The destination width and height take no part, so nothing is stretched to fit them.
    long w = sw < 1 ? srcW : sw;
    long h = sh < 1 ? srcH : sh;
    (void)dw;
    (void)dh;
    // Captures by reference, so the second call below judges the clipped values.
    auto nothingToDo = [&] {
        return dx > dstW || dy > dstH || std::max(sx, 0L) > srcW || std::max(sy, 0L) > srcH || dx + w <= 0 ||
               dy + h <= 0 || w + sx <= 0 || h + sy <= 0;
    };
    if (nothingToDo()) return 0;
    // Cutting the destination's left edge moves the source start by the same amount: dx = -3, sx =
    // 0, w = 10 become dx = 0, sx = 3, w = 7.
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    // Done after the destination because that step can raise sx: dx = -3 with sx = -2 already ends
    // at sx = 1 and needs no cut here. A source start still negative moves the destination right
    // instead.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // Trims the far edges: with dstW = 100 and dx = 95, a width of 10 becomes 5. A start exactly
    // on the far edge passes the first test and ends here as 0, hence the extra check that
    // follows.
    w = std::min({w, dstW - dx, srcW - sx});
    h = std::min({h, dstH - dy, srcH - sy});
    if (nothingToDo() || w <= 0 || h <= 0) return 0;

    const double unit = unitFraction(alpha);
    // Constant alpha may be stored as a byte, so its top is 255. Otherwise it multiplies the
    // pixel's alpha before a shift by 8, where 256 leaves that alpha unchanged.
    const int a = (flags & SKETCH_BLIT_CONSTANT_ALPHA) ? int(unit * 255.0) : int(unit * 256.0);

    for (long row = 0; row < h; ++row) {
        for (long col = 0; col < w; ++col) {
            if (srcDoubled) {
                unsigned char avg[4];
                const unsigned char *p00 = pixelAt(src, 2 * (sx + col), 2 * (sy + row));
                const unsigned char *p10 = p00 + 4;
                // The second row is found through pixelAt, because the next row down lies at a
                // lower address.
                const unsigned char *p01 = pixelAt(src, 2 * (sx + col), 2 * (sy + row) + 1);
                const unsigned char *p11 = p01 + 4;
                // All four channels are averaged, alpha included, rounding down: 0, 0, 255, 255
                // give 510 >> 2 = 127.
                for (int c = 0; c < 4; ++c) avg[c] = static_cast<unsigned char>((p00[c] + p10[c] + p01[c] + p11[c]) >> 2);
                applyPixel(pixelAt(dst, dx + col, dy + row), avg, flags, a);
            } else if (dstDoubled) {
                const unsigned char *s = pixelAt(src, sx + col, sy + row);
                // Each source pixel covers a 2x2 block, and blending is done separately against
                // each of the four destination pixels.
                for (int by = 0; by < 2; ++by)
                    for (int bx = 0; bx < 2; ++bx)
                        applyPixel(pixelAt(dst, 2 * (dx + col) + bx, 2 * (dy + row) + by), s, flags, a);
            } else {
                applyPixel(pixelAt(dst, dx + col, dy + row), pixelAt(src, sx + col, sy + row), flags, a);
            }
        }
    }
    return 0;
}

} // extern "C"
