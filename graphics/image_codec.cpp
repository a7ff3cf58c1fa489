// Decoding image file data: the header's size is checked first, then PNG,
// JPEG and GIF go to their own readers.
#include <new>

#include "graphics/image_codec.h"
#include "graphics/image_header.h"
#include "graphics/surface.h"

namespace tessel::graphics {

juce::Image decodeImage(const void *data, size_t size) {
    if (!data || size == 0) return {};
    auto *bytes = static_cast<const unsigned char *>(data);
    int64_t w = 0, h = 0;
    ImageHeader header = readImageHeader(bytes, size, &w, &h);
    // Announced sizes reach 2^32 a side: the product is checked by division.
    if (header != ImageHeader::Sized || w <= 0 || h <= 0 || w > kMaxDecodedPixels / h) return {};
    if (bytes[0] == 0x89) return decodePng(bytes, size);
    if (bytes[0] == 0xff) return decodeJpeg(bytes, size);
    return decodeGif(bytes, size);
}

} // namespace tessel::graphics
