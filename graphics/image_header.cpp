// Header sizes of PNG, JPEG and GIF data.
#include "graphics/image_header.h"

#include <cstring>

namespace tessel::graphics {

namespace {

uint32_t bigEndian32(const unsigned char *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The first chunk of a PNG must be its header.
ImageHeader pngHeader(const unsigned char *d, size_t n, int64_t *w, int64_t *h) {
    if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return ImageHeader::Broken;
    *w = bigEndian32(d + 16);
    *h = bigEndian32(d + 20);
    return ImageHeader::Sized;
}

// Segments up to the first frame header; bytes between segments are
// skipped, as the decoder skips them.
ImageHeader jpegHeader(const unsigned char *d, size_t n, int64_t *w, int64_t *h) {
    size_t i = 2;
    while (i < n) {
        if (d[i] != 0xff) {
            ++i;
            continue;
        }
        while (i < n && d[i] == 0xff) ++i; // fill bytes
        if (i >= n) break;
        unsigned marker = d[i++];
        if (marker == 0 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue; // no length
        if (marker == 0xd9 || marker == 0xda) return ImageHeader::Broken; // image data before a frame
        if (i + 2 > n) break;
        size_t length = size_t(d[i]) << 8 | d[i + 1];
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (i + 7 > n) break;
            *h = int64_t(d[i + 3]) << 8 | d[i + 4];
            *w = int64_t(d[i + 5]) << 8 | d[i + 6];
            return ImageHeader::Sized;
        }
        if (length < 2) return ImageHeader::Broken;
        i += length;
    }
    return ImageHeader::Broken;
}

// The first image descriptor, found past extensions and stray bytes as the
// toolkit's reader finds it; its size is what that reader allocates.
ImageHeader gifHeader(const unsigned char *d, size_t n, int64_t *w, int64_t *h) {
    if (n < 13) return ImageHeader::Broken;
    size_t i = 13;
    if (d[10] & 0x80) i += 3 * size_t(2 << (d[10] & 7));
    auto block = [&](size_t at) -> size_t { return at < n ? size_t(d[at]) : 0; };
    while (i < n) {
        unsigned char c = d[i++];
        if (c == ';') break;
        if (c == '!') {
            if (i >= n) break;
            ++i; // the extension's type
            // Sub-blocks up to the empty one.
            for (;;) {
                if (i >= n) return ImageHeader::Broken;
                size_t length = block(i++);
                if (length == 0) break;
                i += length;
            }
            continue;
        }
        if (c != ',') continue;
        if (i + 9 > n) break;
        *w = int64_t(d[i + 4]) | int64_t(d[i + 5]) << 8;
        *h = int64_t(d[i + 6]) | int64_t(d[i + 7]) << 8;
        return ImageHeader::Sized;
    }
    return ImageHeader::Broken;
}

} // namespace

ImageHeader readImageHeader(const unsigned char *data, size_t size, int64_t *width, int64_t *height) {
    *width = *height = 0;
    if (!data || size < 4) return ImageHeader::NotAnImage;
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return pngHeader(data, size, width, height);
    if (data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return jpegHeader(data, size, width, height);
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return gifHeader(data, size, width, height);
    return ImageHeader::NotAnImage;
}

} // namespace tessel::graphics
