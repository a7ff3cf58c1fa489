// GIF through giflib: the first image of the file, in its own size, with its
// palette (local, else global) and the transparent colour of the graphic
// control extension before it. The toolkit's own GIF reader overruns its
// buffers on hostile data (code chains longer than its stack, pixel data
// cut inside a sub-block), so data from outside never reaches it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/surface.h"

namespace tessel::graphics {

namespace {

struct GifSource {
    const unsigned char *data;
    size_t size;
    size_t position = 0;
};

int readGif(GifFileType *gif, GifByteType *out, int length) {
    auto *src = static_cast<GifSource *>(gif->UserData);
    if (length < 0) return 0;
    size_t n = std::min(size_t(length), src->size - src->position);
    std::memcpy(out, src->data + src->position, n);
    src->position += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType *gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Rows of an interlaced image arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
    return order;
}

juce::Image firstImage(GifFileType *gif) {
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return {};
        if (type == TERMINATE_RECORD_TYPE) return {};
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return {};
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return {};
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return {};
        const int width = gif->Image.Width, height = gif->Image.Height;
        if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxDecodedPixels) return {};
        const ColorMapObject *map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        if (!map || !map->Colors) return {};
        std::vector<GifPixelType> line(static_cast<size_t>(width));
        juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        for (int y : rowOrder(height, gif->Image.Interlace)) {
            if (DGifGetLine(gif, line.data(), width) != GIF_OK) return {};
            for (int x = 0; x < width; ++x) {
                int index = line[size_t(x)];
                if (index == transparent || index >= map->ColorCount) continue; // stays clear
                const GifColorType &c = map->Colors[index];
                pixels.setPixelColour(x, y, juce::Colour(c.Red, c.Green, c.Blue));
            }
        }
        return image;
    }
}

} // namespace

juce::Image decodeGif(const unsigned char *data, size_t size) {
    GifSource source{data, size};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readGif, &error));
    if (!gif) return {};
    try {
        return firstImage(gif.get());
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace tessel::graphics
