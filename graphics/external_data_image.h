// A toolkit image whose pixels stay in memory the caller owns: video frames
// and other producers hand their buffers to the drawing interface without a
// copy. The caller's release function runs when the toolkit frees the image.
#pragma once

#include "graphics/toolkit.h"
#include "tessel/graphics/surface.h"

namespace tessel::graphics {

class ExternalDataImage : public juce::ImagePixelData {
public:
    // The caller has checked that the pixels cover height rows of lineStride
    // bytes, each at least width pixels long.
    ExternalDataImage(juce::Image::PixelFormat format, int width, int height, unsigned char *pixels, int lineStride,
                      t_jsurface_releasefn release, void *releaseArg);
    ~ExternalDataImage() override;

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData &, int x, int y, juce::Image::BitmapData::ReadWriteMode) override;

    static int pixelStrideOf(juce::Image::PixelFormat format);

private:
    unsigned char *pixels;
    const int lineStride;
    const int pixelStride;
    t_jsurface_releasefn release;
    void *releaseArg;
};

} // namespace tessel::graphics
