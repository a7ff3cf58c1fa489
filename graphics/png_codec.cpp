// PNG through libpng. libpng reports errors by jumping to a setjmp point, so
// the functions that hold one keep no object with a destructor and all
// memory lives in a record owned by their caller.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/surface.h"

namespace tessel::graphics {

namespace {

// Converts between PNG bytes in memory and toolkit images, through callbacks that read from a
// PngRead or append to a PngSink. Decoding collects straight RGBA rows and then premultiplies them
// into an image; encoding lays out straight rows first and then hands them to libpng. An error
// handler must not return to libpng, so this one jumps back to the point set in readPng or
// writePng, which then report false. Their callers destroy the libpng structures on success and
// failure alike.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Lives in decodePng's frame, so a jump out of readPng skips no destructor and the vectors are
// released normally. The rows point into pixels, which must not be resized once they are set.
struct PngRead {
    const unsigned char *data = nullptr;
    size_t size = 0;
    size_t position = 0;
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> pixels; // straight RGBA rows
    std::vector<png_bytep> rows;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto *r = static_cast<PngRead *>(png_get_io_ptr(png));
    // position never passes size, so the subtraction cannot wrap. With 100 bytes, position 96 and
    // a request for 8, only 4 remain and png_error leaves without reaching the copy.
    if (length > r->size - r->position) png_error(png, "truncated");
    std::memcpy(out, r->data + r->position, length);
    r->position += length;
}

// Catches the allocation failure here so that no exception crosses readPng. For a 3 by 2 image it
// reserves 24 bytes, and row 1 starts at byte 12.
bool allocateRows(PngRead *r) {
    try {
        r->pixels.assign(size_t(r->width) * size_t(r->height) * 4, 0);
        r->rows.resize(r->height);
        for (png_uint_32 y = 0; y < r->height; ++y) r->rows[y] = r->pixels.data() + size_t(y) * r->width * 4;
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool readPng(png_structp png, png_infop info, PngRead *r) {
    // setjmp gives 0 on the first pass; a later libpng error resumes here with 1.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, r, pngRead);
    png_read_info(png, info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &r->width, &r->height, &depth, &colour, &interlace, nullptr, nullptr);
    // Checked before any pixel memory is reserved. PNG dimensions stay below 2^31, so the 64-bit
    // product cannot overflow.
    if (r->width == 0 || r->height == 0 || int64_t(r->width) * int64_t(r->height) > kMaxDecodedPixels) return false;
    // Every kind of PNG comes out as 8-bit RGBA.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte to rows that have none; alpha from the file or from tRNS is kept.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes the info record describe the transformed rows, so it must follow every transform
    // request and precede the row size check.
    png_read_update_info(png, info);
    // png_read_image writes this many bytes per row, so it must match the four bytes per pixel
    // that allocateRows provides.
    if (png_get_rowbytes(png, info) != size_t(r->width) * 4) return false;
    if (!allocateRows(r)) return false;
    png_read_image(png, r->rows.data());
    return true;
}

struct PngSink {
    juce::MemoryBlock *out;
};

void pngWrite(png_structp png, png_bytep bytes, png_size_t length) {
    static_cast<PngSink *>(png_get_io_ptr(png))->out->append(bytes, length);
}

// Appended bytes need no flushing, but a function must be supplied: given null, libpng falls back
// to one that treats the sink as a FILE.
void pngFlush(png_structp) {}

bool writePng(png_structp png, png_infop info, PngSink *sink, int width, int height, int colourType, long dpi,
              png_bytep *rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dpi > 0) {
        // pHYs holds whole pixels per metre: 72 dpi gives 2834.6, stored as 2835. A dpi of 0 or
        // less writes no resolution.
        auto perMetre = png_uint_32(std::lround(double(dpi) / 0.0254));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

juce::Image decodePng(const unsigned char *data, size_t size) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    PngRead r;
    r.data = data;
    r.size = size;
    bool ok = info && readPng(png, info, &r);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) return {};
    try {
        // The image is left uncleared because the loops below write each pixel.
        juce::Image image(juce::Image::ARGB, int(r.width), int(r.height), false, juce::SoftwareImageType());
        juce::Image::BitmapData dst(image, juce::Image::BitmapData::writeOnly);
        if (!dst.data) return {};
        for (int y = 0; y < int(r.height); ++y) {
            const png_byte *src = r.rows[size_t(y)];
            auto *out = reinterpret_cast<juce::PixelARGB *>(dst.getLinePointer(y));
            for (png_uint_32 x = 0; x < r.width; ++x, src += 4) {
                out[x].setARGB(src[3], src[0], src[1], src[2]);
                // Must follow setARGB, since it scales the stored colours by the stored alpha: red
                // 200 at alpha 128 becomes about 100.
                out[x].premultiply();
            }
        }
        return image;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

bool encodePng(const juce::Image &source, long dpi, juce::MemoryBlock *out) {
    if (!source.isValid() || !out) return false;
    try {
        const bool opaque = source.getFormat() == juce::Image::RGB;
        // A single-channel image becomes ARGB so it can be written as four channels; RGB images
        // keep three and carry no alpha.
        juce::Image image = source.getFormat() == juce::Image::SingleChannel
                                ? source.convertedToFormat(juce::Image::ARGB)
                                : source;
        const int width = image.getWidth(), height = image.getHeight(), channels = opaque ? 3 : 4;
        std::vector<png_byte> pixels(size_t(width) * size_t(height) * size_t(channels));
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y) {
            png_bytep row = pixels.data() + size_t(y) * size_t(width) * size_t(channels);
            rows[size_t(y)] = row;
            for (int x = 0; x < width; ++x) {
                // The file holds straight alpha; the image premultiplies.
                juce::Colour c = data.getPixelColour(x, y);
                *row++ = c.getRed();
                *row++ = c.getGreen();
                *row++ = c.getBlue();
                if (!opaque) *row++ = c.getAlpha();
            }
        }
        // Created after the vectors, so a failed allocation above leaves no libpng structure to
        // release.
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
        if (!png) return false;
        png_infop info = png_create_info_struct(png);
        PngSink sink{out};
        // Old contents are dropped only now, so earlier failures leave the block untouched. After
        // this, its bytes form a complete file only if true is returned.
        out->reset();
        bool ok = info && writePng(png, info, &sink, width, height, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                                   dpi, rows.data());
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return ok;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace tessel::graphics
