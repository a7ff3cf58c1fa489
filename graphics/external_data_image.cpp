// Caller-owned pixels as a toolkit image. Drawing into it goes through the
// toolkit's software renderer straight onto those pixels; a clone is an
// ordinary toolkit image with the pixels copied row by row.
#include "graphics/external_data_image.h"

#include <cstring>

namespace tessel::graphics {

ExternalDataImage::ExternalDataImage(juce::Image::PixelFormat format, int width, int height, unsigned char *pixels,
                                     int lineStride, t_jsurface_releasefn release, void *releaseArg)
    : juce::ImagePixelData(format, width, height), pixels(pixels), lineStride(lineStride),
      pixelStride(pixelStrideOf(format)), release(release), releaseArg(releaseArg) {}

// The toolkit counts references to pixel data, so this runs when the last image using it goes. The
// caller must keep the pixels valid until then.
ExternalDataImage::~ExternalDataImage() {
    // A null release function is allowed; the caller then gets no notice that the pixels are free.
    if (release) release(releaseArg);
}

int ExternalDataImage::pixelStrideOf(juce::Image::PixelFormat format) {
    // A format that is neither ARGB nor RGB counts as one byte a pixel.
    return format == juce::Image::ARGB ? 4 : format == juce::Image::RGB ? 3 : 1;
}

std::unique_ptr<juce::LowLevelGraphicsContext> ExternalDataImage::createLowLevelContext() {
    // Listeners are told before any drawing happens, so that nothing cached from the old pixels is
    // used afterwards.
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(*this));
}

juce::ImagePixelData::Ptr ExternalDataImage::clone() {
    // The new image is not cleared, since the loop writes each of its rows.
    juce::Image copy(pixelFormat, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData dst(copy, juce::Image::BitmapData::writeOnly);
    // The two images may pad their rows differently, so one block copy would not do. An RGB row 5
    // pixels wide copies 15 bytes, even where lineStride is 16.
    for (int y = 0; y < height; ++y)
        std::memcpy(dst.getLinePointer(y), pixels + size_t(y) * size_t(lineStride), size_t(width * pixelStride));
    return copy.getPixelData();
}

std::unique_ptr<juce::ImageType> ExternalDataImage::createType() const {
    return std::make_unique<juce::SoftwareImageType>();
}

void ExternalDataImage::initialiseBitmapData(juce::Image::BitmapData &bitmap, int x, int y,
                                             juce::Image::BitmapData::ReadWriteMode mode) {
    // For ARGB with a lineStride of 40, x 2 and y 3 give 8 + 120 = 128.
    const size_t offset = size_t(x) * size_t(pixelStride) + size_t(y) * size_t(lineStride);
    bitmap.data = pixels + offset;
    // The size is what remains from that pixel to the end of the buffer: with 10 such rows, 400 -
    // 128 = 272 bytes.
    bitmap.size = size_t(height) * size_t(lineStride) - offset;
    bitmap.pixelFormat = pixelFormat;
    bitmap.lineStride = lineStride;
    bitmap.pixelStride = pixelStride;
    if (mode != juce::Image::BitmapData::readOnly) sendDataChangeMessage();
}

} // namespace tessel::graphics
