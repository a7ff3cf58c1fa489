// The image surface record: a toolkit image, or for paint contexts the
// toolkit Graphics of a component's paint call, with the Graphics that
// contexts on it share, its device offset, reference count, cache key and
// pixel lock.
#pragma once

#include <memory>

#include "graphics/toolkit.h"
#include "tessel/graphics/surface.h"

struct _jsurface {
    juce::Image image;                   // not valid for paint surfaces
    juce::Graphics *graphics = nullptr;  // made by the first context on an image
    int32_t ownsGraphics = 0;            // 1 when this record deletes it
    double paintWidth = 0, paintHeight = 0; // paint surfaces only; they size groups
    double offsetX = 0, offsetY = 0;
    int32_t refcount = 1;
    t_symbol *cacheKey = nullptr;        // surfaces of the referenced-surface cache only
    std::unique_ptr<juce::Image::BitmapData> lock;
};

namespace tessel::graphics {

// A new surface over the image (ARGB, RGB or single channel), or null.
t_jsurface *surfaceOverImage(const juce::Image &image);
// A new surface record over a paint call's Graphics, which it does not own.
t_jsurface *surfaceOverGraphics(juce::Graphics &g, double width, double height);
// The surface's Graphics, made over its image (and owned by it) when it has
// none yet; null for a surface with neither.
juce::Graphics *surfaceGraphics(t_jsurface *s);
// The toolkit format of an interface pixel format.
juce::Image::PixelFormat toolkitFormat(int format);

// Decoding image file data (PNG, JPEG, GIF) into premultiplied ARGB. Data
// whose header announces more pixels than the limit is refused before any
// pixel memory is taken.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 26;
juce::Image decodeImage(const void *data, size_t size);

// PNG of the image (straight alpha), with its resolution recorded when dpi
// is above 0. False when encoding fails.
bool encodePng(const juce::Image &image, long dpi, juce::MemoryBlock *out);

} // namespace tessel::graphics
