// Image file codecs. PNG and JPEG are read and PNG written through the
// system libpng and libjpeg directly: the toolkit's PNG reader does not
// survive libpng's error path on damaged files, and its PNG writer records
// no resolution. GIF is read through giflib: the toolkit's GIF reader
// overruns its buffers on hostile data.
#pragma once

#include "graphics/toolkit.h"

namespace tessel::graphics {

// Premultiplied ARGB images, or invalid ones when the data does not decode.
// The caller has checked the announced size against the pixel limit.
juce::Image decodePng(const unsigned char *data, size_t size);
juce::Image decodeJpeg(const unsigned char *data, size_t size);
juce::Image decodeGif(const unsigned char *data, size_t size);

} // namespace tessel::graphics
