// Decoding image file data: the header's size is checked first, then PNG and
// JPEG go to their own readers and GIF to the toolkit's.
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
    if (header != ImageHeader::Sized || w <= 0 || h <= 0 || w * h > kMaxDecodedPixels) return {};
    if (bytes[0] == 0x89) return decodePng(bytes, size);
    if (bytes[0] == 0xff) return decodeJpeg(bytes, size);
    try {
        // Read where the bytes lie: the stream does not copy them.
        juce::MemoryInputStream in(data, size, false);
        juce::Image image = juce::GIFImageFormat().decodeImage(in);
        if (image.isValid() && image.getFormat() != juce::Image::ARGB) image = image.convertedToFormat(juce::Image::ARGB);
        return image;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace tessel::graphics
