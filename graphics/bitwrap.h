// Resampling of 32-bit pictures to another size through a reconstruction
// filter, as the sketch image's "scale" uses it.
#pragma once

#include <cstdint>

namespace tessel::graphics {

// A picture: its first row, size, signed row stride, 4 bytes per pixel and
// 8 bits per channel.
struct t_bitwrap_desc {
    unsigned char *pixels;
    int32_t width;
    int32_t height;
    int32_t rowstride;
    int32_t bytesperpixel;
    int32_t bitsperchannel;
    int32_t reserved;
};

// A filter: its weight at distance t (in source pixels) and its support.
struct t_bitwrap_filter {
    double (*weight)(double t);
    double support;
};

extern const t_bitwrap_filter *const bitwrap_mitchell_filter;

// Resamples every channel of `from` into `to`; nothing for pictures that
// are not 4 bytes per pixel or have no pixels.
void bitwrap_interp(const t_bitwrap_desc *from, const t_bitwrap_desc *to, const t_bitwrap_filter *filter, long flags);

} // namespace tessel::graphics
