// What the drawing tests share: reading pixels back from surfaces as 8-bit
// words, and a surface released at the end of a scope.
#pragma once

#include <cstdint>
#include <memory>

#include "tessel/graphics/colour.h"
#include "tessel/graphics/surface.h"

namespace tessel::test {

// The straight (not premultiplied) colour of a pixel, as 0xAARRGGBB.
inline uint32_t pixelAt(t_jsurface *s, int x, int y) {
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(s, x, y, &c);
    return jrgba_to_colour(&c);
}

inline constexpr uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Opaque pixels as pixelAt reads them.
inline constexpr uint32_t kBlack = argb(255, 0, 0, 0);
inline constexpr uint32_t kRed = argb(255, 255, 0, 0);
inline constexpr uint32_t kGreen = argb(255, 0, 255, 0);
inline constexpr uint32_t kBlue = argb(255, 0, 0, 255);

// The alpha byte of a pixel.
inline unsigned alphaAt(t_jsurface *s, int x, int y) { return pixelAt(s, x, y) >> 24; }

struct SurfaceDeleter {
    void operator()(t_jsurface *s) const { jgraphics_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<t_jsurface, SurfaceDeleter>;

inline SurfacePtr newSurface(int width, int height, t_jgraphics_format format = JGRAPHICS_FORMAT_ARGB32) {
    return SurfacePtr(jgraphics_image_surface_create(format, width, height));
}

} // namespace tessel::test

#include "tessel/graphics/context.h"

namespace tessel::test {

// A surface of the given size with a context drawing into it.
struct Canvas {
    explicit Canvas(int width = 100, int height = 100)
        : surface(newSurface(width, height)), g(jgraphics_create(surface.get())) {}
    ~Canvas() { jgraphics_destroy(g); }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
    uint32_t at(int x, int y) const { return pixelAt(surface.get(), x, y); }
    unsigned alpha(int x, int y) const { return alphaAt(surface.get(), x, y); }

    SurfacePtr surface;
    t_jgraphics *g;
};

} // namespace tessel::test
