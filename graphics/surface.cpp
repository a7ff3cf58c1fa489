// Image surfaces: their records and reference counts, surfaces made empty or
// over the caller's pixels, and pixel access. Pixels outside an image are
// never touched: reads give transparent black, writes and locks of areas
// that do not lie in the image do nothing.
#include "graphics/surface.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "graphics/external_data_image.h"
#include "graphics/path.h"
#include "graphics/saturating.h"
#include "graphics/surface_cache.h"

namespace tessel::graphics {

namespace {

// A surface as large as this is a mistake, not a picture: refusing it keeps
// one bad size from taking the machine's memory.
constexpr int64_t kMaxSurfacePixels = int64_t(1) << 28;

bool imageHasPixels(const juce::Image &image) {
    if (!image.isValid()) return false;
    juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    return data.data != nullptr;
}

bool rectInImage(const juce::Image &image, int x, int y, int width, int height) {
    return image.isValid() && x >= 0 && y >= 0 && width > 0 && height > 0 && x <= image.getWidth() - width &&
           y <= image.getHeight() - height;
}

} // namespace

juce::Image::PixelFormat toolkitFormat(int format) {
    return format == JGRAPHICS_FORMAT_ARGB32 ? juce::Image::ARGB
           : format == JGRAPHICS_FORMAT_RGB24 ? juce::Image::RGB
                                              : juce::Image::SingleChannel;
}

t_jsurface *surfaceOverImage(const juce::Image &image) {
    auto *s = new (std::nothrow) t_jsurface;
    if (s) s->image = image;
    return s;
}

t_jsurface *surfaceOverGraphics(juce::Graphics &g, double width, double height) {
    auto *s = new (std::nothrow) t_jsurface;
    if (!s) return nullptr;
    s->graphics = &g;
    s->paintWidth = width;
    s->paintHeight = height;
    return s;
}

juce::Graphics *surfaceGraphics(t_jsurface *s) {
    if (!s) return nullptr;
    if (!s->graphics && s->image.isValid()) {
        // Every context on this surface shares this Graphics, and with it
        // the clip and the toolkit's saved states.
        s->graphics = new (std::nothrow) juce::Graphics(s->image);
        s->ownsGraphics = s->graphics != nullptr;
    }
    return s->graphics;
}

} // namespace tessel::graphics

using namespace tessel::graphics;

t_jsurface *jgraphics_surface_reference(t_jsurface *s) {
    if (s) ++s->refcount;
    return s;
}

void jgraphics_surface_destroy(t_jsurface *s) {
    if (!s || --s->refcount > 0) return;
    jgraphics_surface_release(s);
    delete s;
}

void jgraphics_surface_release(t_jsurface *s) {
    if (!s) return;
    if (s->cacheKey) surfaceCacheForget(s->cacheKey, s);
    s->cacheKey = nullptr;
    s->lock.reset();
    if (s->ownsGraphics) delete s->graphics;
    s->graphics = nullptr;
    s->ownsGraphics = 0;
    s->image = juce::Image();
}

t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (int64_t(width) * int64_t(height) > kMaxSurfacePixels) return nullptr;
    try {
        juce::Image image(toolkitFormat(format), width, height, true, juce::SoftwareImageType());
        if (!imageHasPixels(image)) return nullptr;
        return surfaceOverImage(image);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format, int width,
                                                    int height, int stride, t_jsurface_releasefn freefun,
                                                    void *freearg) {
    juce::Image::PixelFormat f = toolkitFormat(format);
    if (!data || width < 1 || height < 1 || int64_t(stride) < int64_t(width) * ExternalDataImage::pixelStrideOf(f))
        return nullptr;
    auto *pixels = new (std::nothrow) ExternalDataImage(f, width, height, data, stride, freefun, freearg);
    if (!pixels) return nullptr;
    juce::Image image(pixels); // from here the toolkit's count decides when the pixels are released
    return surfaceOverImage(image);
}

t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                            int width, int height, int stride,
                                                            t_jsurface_releasefn freefun, void *freearg) {
    if (format == JGRAPHICS_FORMAT_ARGB32 && data && width > 0 && height > 0 && stride >= width * 4) {
        for (int y = 0; y < height; ++y) {
            unsigned char *p = data + size_t(y) * size_t(stride);
            for (int x = 0; x < width; ++x, p += 4) {
                unsigned a = p[3];
                if (a == 255) continue;
                for (int i = 0; i < 3; ++i) p[i] = a == 0 ? 0 : (unsigned char)((p[i] * a + 127) >> 8);
            }
        }
    }
    return jgraphics_image_surface_create_for_data(data, format, width, height, stride, freefun, freearg);
}

int jgraphics_image_surface_get_width(t_jsurface *s) { return s ? s->image.getWidth() : 0; }

int jgraphics_image_surface_get_height(t_jsurface *s) { return s ? s->image.getHeight() : 0; }

void jgraphics_image_surface_get_pixel(t_jsurface *s, int x, int y, t_jrgba *color) {
    if (!color) return;
    *color = colourFromToolkit(s ? s->image.getPixelAt(x, y) : juce::Colour());
}

void jgraphics_image_surface_set_pixel(t_jsurface *s, int x, int y, t_jrgba color) {
    if (s && s->image.isValid()) s->image.setPixelAt(x, y, toolkitColour(color));
}

void jgraphics_image_surface_clear(t_jsurface *s, int x, int y, int width, int height) {
    if (!s || !s->image.isValid()) return;
    // Cut to the image in 64 bits: a size that reaches past the int range
    // (INT_MAX for "to the end") still means the rest of the image.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + width, s->image.getWidth());
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height, s->image.getHeight());
    if (right > left && bottom > top)
        s->image.clear(juce::Rectangle<int>(int(left), int(top), int(right - left), int(bottom - top)));
}

namespace {

unsigned char *lockPixels(t_jsurface *s, int x, int y, int width, int height, int *linestride, int *pixelstride,
                          juce::Image::BitmapData::ReadWriteMode mode) {
    if (!s) return nullptr;
    s->lock.reset();
    if (!rectInImage(s->image, x, y, width, height)) return nullptr;
    s->lock.reset(new (std::nothrow) juce::Image::BitmapData(s->image, x, y, width, height, mode));
    if (!s->lock) return nullptr;
    if (linestride) *linestride = s->lock->lineStride;
    if (pixelstride) *pixelstride = s->lock->pixelStride;
    return s->lock->data;
}

} // namespace

unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, int x, int y, int width, int height,
                                                  int *linestride, int *pixelstride) {
    return lockPixels(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

const unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, int x, int y, int width, int height,
                                                                 int *linestride, int *pixelstride) {
    return lockPixels(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

void jgraphics_image_surface_unlockpixels(t_jsurface *s) {
    if (s && s->image.isValid()) s->lock.reset();
}

void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s) {
    if (s) s->lock.reset();
}

void jgraphics_image_surface_scroll(t_jsurface *s, int x, int y, int width, int height, int dx, int dy,
                                    t_jpath **invalid) {
    if (!s || !s->image.isValid()) return;
    // Sums of positions, sizes and offsets are taken in 64 bits: in int they
    // can wrap, and the toolkit's move then copies outside the image.
    const int64_t left = x, top = y, right = left + width, bottom = top + height;
    if (invalid) {
        // Corners are held within reach (the sums fit a double exactly).
        auto corners = [](int64_t l, int64_t t, int64_t r, int64_t b) {
            auto in = [](int64_t v) { return clampedInt(double(v), -kCornerReach, kCornerReach); };
            return juce::Rectangle<int>::leftTopRightBottom(in(l), in(t), in(std::max(l, r)), in(std::max(t, b)));
        };
        juce::RectangleList<int> stale(corners(left, top, right, bottom));
        stale.subtract(corners(left + dx, top + dy, right + dx, bottom + dy));
        *invalid = new (std::nothrow) t_jpath;
        if (*invalid) (*invalid)->path = stale.toPath();
    }
    // The pixels that move: those of the rectangle in the image whose new
    // place is in the image too.
    const int64_t w = s->image.getWidth(), h = s->image.getHeight();
    const int64_t fromX = std::max({left, int64_t(0), -int64_t(dx)}), toX = std::min({right, w, w - dx});
    const int64_t fromY = std::max({top, int64_t(0), -int64_t(dy)}), toY = std::min({bottom, h, h - dy});
    if (toX > fromX && toY > fromY)
        s->image.moveImageSection(int(fromX + dx), int(fromY + dy), int(fromX), int(fromY), int(toX - fromX),
                                  int(toY - fromY));
}

void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y) {
    if (!s) return;
    if (x) *x = s->offsetX;
    if (y) *y = s->offsetY;
}

void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y) {
    if (!s) return;
    if (s->graphics) s->graphics->setOrigin(roundHalfUp(x - s->offsetX), roundHalfUp(y - s->offsetY));
    s->offsetX = x;
    s->offsetY = y;
}
