// The pixel size an image file announces in its header, read before any
// decoder runs, so that a few bytes claiming an enormous picture are refused
// instead of taking the machine's memory. Each reader follows the header
// the way the toolkit's decoder for that format reads it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::graphics {

enum class ImageHeader {
    NotAnImage, // no format the toolkit reads: decoding finds nothing either
    Sized,      // width and height are what the decoder will allocate
    Broken,     // a known format whose size cannot be found
};

ImageHeader readImageHeader(const unsigned char *data, size_t size, int64_t *width, int64_t *height);

} // namespace tessel::graphics
