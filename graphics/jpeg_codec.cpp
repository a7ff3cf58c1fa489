// JPEG reading through libjpeg. Its fatal errors jump back to a setjmp
// point, so the function holding it keeps all memory in its caller's record.
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/surface.h"

namespace tessel::graphics {

namespace {

// Decodes JPEG data into an opaque ARGB image in two stages: readJpeg fills a JpegRead with packed
// RGB rows, then decodeJpeg copies them into the image. A fatal library error goes through
// jpegFatal back to the setjmp in readJpeg, which then returns false. decodeJpeg releases the
// decompressor after success and failure alike, and a failed read yields an invalid image.
struct JpegError {
    jpeg_error_mgr manager; // first, so the library's pointer is this record's
    jmp_buf jump;
};

void jpegFatal(j_common_ptr c) { longjmp(reinterpret_cast<JpegError *>(c->err)->jump, 1); }
// Replaces the library's default, which prints messages to stderr.
void jpegMessage(j_common_ptr) {}

struct JpegRead {
    bool created = false;
    JDIMENSION width = 0, height = 0;
    std::vector<JSAMPLE> pixels; // RGB rows
};

bool allocateRows(JpegRead *r) {
    try {
        r->pixels.assign(size_t(r->width) * size_t(r->height) * 3, 0);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool readJpeg(jpeg_decompress_struct *cinfo, JpegError *err, const unsigned char *data, size_t size, JpegRead *r) {
    // Armed before the decompressor is created, because creation itself can raise a fatal error.
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(cinfo);
    // Set only once creation has returned; if creation jumps out, the flag stays false and
    // decodeJpeg skips the destroy call.
    r->created = true;
    jpeg_mem_src(cinfo, data, (unsigned long)size);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Must come after the header is read, which resets this field, and before decompression
    // starts. A colour space the library cannot convert to RGB ends in jpegFatal.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    r->width = cinfo->output_width;
    r->height = cinfo->output_height;
    if (cinfo->output_components != 3 || r->width == 0 || r->height == 0 ||
        int64_t(r->width) * int64_t(r->height) > kMaxDecodedPixels)
        return false;
    if (!allocateRows(r)) return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        // The library advances output_scanline with each row read, so the target is worked out
        // afresh every time.
        JSAMPROW row = r->pixels.data() + size_t(cinfo->output_scanline) * r->width * 3;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
    return true;
}

} // namespace

juce::Image decodeJpeg(const unsigned char *data, size_t size) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = jpegFatal;
    err.manager.output_message = jpegMessage;
    JpegRead r;
    bool ok = readJpeg(&cinfo, &err, data, size, &r);
    if (r.created) jpeg_destroy_decompress(&cinfo);
    if (!ok) return {};
    try {
        juce::Image image(juce::Image::ARGB, int(r.width), int(r.height), false, juce::SoftwareImageType());
        juce::Image::BitmapData dst(image, juce::Image::BitmapData::writeOnly);
        if (!dst.data) return {};
        for (int y = 0; y < int(r.height); ++y) {
            const JSAMPLE *src = r.pixels.data() + size_t(y) * r.width * 3;
            auto *out = reinterpret_cast<juce::PixelARGB *>(dst.getLinePointer(y));
            // With alpha at 255, premultiplied and plain components are equal. Every pixel is
            // written, which is why the image can be created uncleared.
            for (JDIMENSION x = 0; x < r.width; ++x, src += 3) out[x].setARGB(255, src[0], src[1], src[2]);
        }
        return image;
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace tessel::graphics
