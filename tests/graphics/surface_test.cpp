/*
 * Runs the jgraphics image surface calls through their C interface and judges them mostly by
 * pixels read back as 32-bit ARGB values. Many tests start from the same small picture, and
 * several encode it as PNG or JPEG bytes that then go through the decoder, the resource registry,
 * a container or a file. Where raw surface pointers are used, each successful create or reference
 * is matched by a destroy, because the tests of shared surfaces depend on the exact count. The
 * file tests add a temporary folder whose path id stands for it in the calls. Refused input shows
 * as null, zero or -1.
 */
#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "container_support.h"
#include "drawing_support.h"
#include "files/path_table.h"
#include "graphics/path.h"
#include "graphics/resource_registry.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/kernel/memory.h"

using tessel::test::alphaAt;
using tessel::test::argb;
using tessel::test::newSurface;
using tessel::test::pixelAt;
using tessel::test::SurfacePtr;

namespace {

const t_jrgba kRedColour{1, 0, 0, 1};

// The call allocates the buffer and the caller frees it with sysmem_freeptr, so the bytes are
// copied into the string first. They contain zero bytes, which is why the size is passed along.
std::string encoded(t_jsurface *s, long kind) {
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(s, kind, &data, &size);
    std::string bytes(static_cast<char *>(data), size_t(size));
    sysmem_freeptr(data);
    return bytes;
}

// A 4 x 3 picture with a red, a half-transparent blue and an empty pixel.
SurfacePtr picture() {
    SurfacePtr s = newSurface(4, 3);
    jgraphics_image_surface_set_pixel(s.get(), 0, 0, kRedColour);
    jgraphics_image_surface_set_pixel(s.get(), 1, 0, t_jrgba{0, 0, 1, 0.5});
    return s;
}

// Sides below 1 are raised to 1 one by one: -3 x 2 becomes 1 x 2.
TEST(Surface, NewSurfacesAreClearedAndAtLeastOnePixel) {
    struct Case {
        t_jgraphics_format format;
        int w, h, wantW, wantH;
    } const cases[] = {{JGRAPHICS_FORMAT_ARGB32, 0, 0, 1, 1},
                       {JGRAPHICS_FORMAT_RGB24, 5, 7, 5, 7},
                       {JGRAPHICS_FORMAT_A8, -3, 2, 1, 2}};
    for (const auto &c : cases) {
        SurfacePtr s(jgraphics_image_surface_create(c.format, c.w, c.h));
        ASSERT_TRUE(s);
        EXPECT_EQ(jgraphics_image_surface_get_width(s.get()), c.wantW);
        EXPECT_EQ(jgraphics_image_surface_get_height(s.get()), c.wantH);
        // Of the three formats this is the one that stores both colour and alpha, so only here
        // does a cleared pixel have to read as 0 in full.
        if (c.format == JGRAPHICS_FORMAT_ARGB32) {
            EXPECT_EQ(pixelAt(s.get(), 0, 0), 0u);
        }
    }
    // 2^20 x 2^20 pixels of 4 bytes would take 2^42 bytes, so the request is refused with null.
    EXPECT_EQ(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
}

TEST(Surface, PixelsReadBackAndOutsideTheImageIsNothing) {
    SurfacePtr s = picture();
    EXPECT_EQ(pixelAt(s.get(), 0, 0), argb(255, 255, 0, 0));
    // An alpha of 0.5 is 127.5 of 255 and is rounded up to 128. The shift leaves the alpha byte
    // alone to be compared.
    EXPECT_EQ(pixelAt(s.get(), 1, 0) >> 24, 128u);
    EXPECT_EQ(pixelAt(s.get(), -1, 0), 0u);
    EXPECT_EQ(pixelAt(s.get(), 4, 0), 0u);
    jgraphics_image_surface_set_pixel(s.get(), 99, 99, kRedColour); // ignored
    jgraphics_image_surface_set_pixel(nullptr, 0, 0, kRedColour);
    // The rectangle starts at -5 and is 6 wide, so it ends before column 1: only pixel (0, 0) is
    // cleared and its neighbour stays.
    jgraphics_image_surface_clear(s.get(), -5, -5, 6, 6); // clipped to the image
    EXPECT_EQ(pixelAt(s.get(), 0, 0), 0u);
    EXPECT_NE(pixelAt(s.get(), 1, 0), 0u);
}

TEST(Surface, ClearingTakesSizesThatReachPastTheIntRange) {
    // The far edge must not be computed in a plain int: 1 + INT_MAX does not fit. INT_MIN +
    // INT_MAX is -1, so that rectangle ends before the image begins. Both pixels looked at are set
    // in the picture, so a 0 can only come from clearing.
    struct Case {
        int x, y, width, height;
        bool firstCleared, secondCleared; // pixels (0, 0) and (1, 0)
    } const cases[] = {
        {1, 0, INT_MAX, INT_MAX, false, true},             // from (1, 0) to the end
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, false}, // ends before the image
        {-100, -100, INT_MAX, INT_MAX, true, true},
        {0, 0, -5, 3, false, false},                         // no width: nothing
    };
    for (const Case &c : cases) {
        SurfacePtr s = picture();
        jgraphics_image_surface_clear(s.get(), c.x, c.y, c.width, c.height);
        EXPECT_EQ(pixelAt(s.get(), 0, 0) == 0, c.firstCleared) << c.x << " " << c.width;
        EXPECT_EQ(pixelAt(s.get(), 1, 0) == 0, c.secondCleared) << c.x << " " << c.width;
    }
}

struct Released {
    int calls = 0;
};
// The surface hands back the pointer it was given at creation, here the address of a Released,
// which therefore has to outlive the surface.
void countRelease(void *arg) { ++static_cast<Released *>(arg)->calls; }

TEST(Surface, CallerPixelsAreSharedAndReleasedWithTheLastReference) {
    // The surface works on this memory without a copy, so the vector must stay in place and alive
    // until the last destroy. A byte lies at 8 * y + 4 * x + channel.
    std::vector<unsigned char> pixels(8 * 2, 0); // 2 x 2 ARGB, 8-byte rows
    pixels[3] = 255;                              // pixel (0, 0): opaque black
    pixels[8 + 4 + 2] = 255, pixels[8 + 4 + 3] = 255; // pixel (1, 1): opaque red (bytes b, g, r, a)
    Released released;
    t_jsurface *s = jgraphics_image_surface_create_for_data(pixels.data(), JGRAPHICS_FORMAT_ARGB32, 2, 2, 8,
                                                            countRelease, &released);
    ASSERT_TRUE(s);
    EXPECT_EQ(pixelAt(s, 0, 0), argb(255, 0, 0, 0));
    EXPECT_EQ(pixelAt(s, 1, 1), argb(255, 255, 0, 0));
    jgraphics_image_surface_set_pixel(s, 1, 0, t_jrgba{0, 1, 0, 1});
    EXPECT_EQ(pixels[4 + 1], 255); // written straight into the caller's memory
    // Two references now exist, so the first destroy must not call the release function and the
    // second must call it exactly once.
    jgraphics_surface_reference(s);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(released.calls, 0);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(released.calls, 1);

    // Pixels that cannot hold the image are refused.
    EXPECT_EQ(jgraphics_image_surface_create_for_data(nullptr, JGRAPHICS_FORMAT_ARGB32, 2, 2, 8, nullptr, nullptr),
              nullptr);
    // Two pixels of 4 bytes need rows of 8 bytes, so 7 is too short.
    EXPECT_EQ(jgraphics_image_surface_create_for_data(pixels.data(), JGRAPHICS_FORMAT_ARGB32, 2, 2, 7, nullptr,
                                                      nullptr),
              nullptr);
    // A width of 0 is refused here, whereas a surface that allocates its own pixels raises it to
    // 1.
    EXPECT_EQ(jgraphics_image_surface_create_for_data(pixels.data(), JGRAPHICS_FORMAT_RGB24, 0, 2, 8, nullptr,
                                                      nullptr),
              nullptr);
}

TEST(Surface, PremultiplyingRoundsAndClearsTransparentPixels) {
    // Each colour is multiplied by alpha / 255 and rounded: 200 x 128 / 255 = 100.4 gives 100.
    // Alpha 0 clears the leftover 9s, and alpha 255 changes nothing.
    unsigned char pixels[12] = {200, 100, 50, 128, 9, 9, 9, 0, 7, 8, 9, 255};
    SurfacePtr s(jgraphics_image_surface_create_for_data_premult(pixels, JGRAPHICS_FORMAT_ARGB32, 3, 1, 12, nullptr,
                                                                 nullptr));
    ASSERT_TRUE(s);
    const unsigned char want[12] = {100, 50, 25, 128, 0, 0, 0, 0, 7, 8, 9, 255};
    // The comparison is made on the caller's own array, so the conversion has to happen in place.
    EXPECT_EQ(std::memcmp(pixels, want, 12), 0);
}

TEST(Surface, LockedPixelsAreTheImagesOwnAndOnlyInsideIt) {
    SurfacePtr s = newSurface(4, 3);
    int line = 0, stride = 0;
    // The pointer is to pixel (1, 1), the corner of the locked part. The stride is the 4 bytes
    // from one pixel to the next, while the line step is that of the whole image, at least 4 x 4 =
    // 16 bytes, not the 8 bytes of the locked part.
    unsigned char *p = jgraphics_image_surface_lockpixels(s.get(), 1, 1, 2, 2, &line, &stride);
    ASSERT_TRUE(p);
    EXPECT_EQ(stride, 4);
    EXPECT_GE(line, 16);
    p[0] = 255, p[3] = 255; // (1, 1) opaque blue
    jgraphics_image_surface_unlockpixels(s.get());
    EXPECT_EQ(pixelAt(s.get(), 1, 1), argb(255, 0, 0, 255));
    EXPECT_TRUE(jgraphics_image_surface_lockpixels_readonly(s.get(), 0, 0, 4, 3, nullptr, nullptr));
    jgraphics_image_surface_unlockpixels_readonly(s.get());
    // From column 3, two pixels would reach past the width of 4. Locking does not clip as clearing
    // does; it gives null, and then there is nothing to unlock.
    EXPECT_EQ(jgraphics_image_surface_lockpixels(s.get(), 3, 0, 2, 1, &line, &stride), nullptr);
    EXPECT_EQ(jgraphics_image_surface_lockpixels(s.get(), -1, 0, 1, 1, &line, &stride), nullptr);
    EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 1, 1, &line, &stride), nullptr);
}

TEST(Surface, ScrollingMovesPixelsAndReportsTheStaleBand) {
    SurfacePtr s = newSurface(100, 100);
    jgraphics_image_surface_set_pixel(s.get(), 5, 0, kRedColour);
    t_jpath *stale = nullptr;
    // Moving everything down by 10 leaves the top 10 rows without new contents, and the path
    // returned covers just that band. The path belongs to the caller, who deletes it.
    jgraphics_image_surface_scroll(s.get(), 0, 0, 100, 100, 0, 10, &stale);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->path.getBounds(), juce::Rectangle<float>(0, 0, 100, 10));
    delete stale;
    EXPECT_EQ(pixelAt(s.get(), 5, 10), argb(255, 255, 0, 0));
    // The path may be left out with null. Scrolling back up brings the pixel from row 10 to row 0.
    jgraphics_image_surface_scroll(s.get(), 0, 0, 100, 100, 0, -10, nullptr);
    EXPECT_EQ(pixelAt(s.get(), 5, 0), argb(255, 255, 0, 0));
}

// Offsets and sizes near the int range: only pixels of the image move, and
// none is written outside it (the image lies between guard bytes; a child
// runs it, so a write far off cannot reach the other tests).
TEST(Surface, ScrollingByOffsetsNearTheIntRangeStaysInTheImage) {
    // Sums such as 5 + INT_MAX and INT_MAX + 3 do not fit an int, and neither does -INT_MIN. In
    // the fourth case the rectangle covers the whole image and the pixel moves by 3 both ways; in
    // the last one it ends at -1 and touches nothing.
    struct Case {
        int x, y, width, height, dx, dy;
        bool moved; // pixel (1, 1) to (4, 4)
    } const cases[] = {
        {0, 0, 10, 10, INT_MIN, 0, false},
        {5, 5, 10, 10, INT_MAX, 0, false},
        {0, 0, 10, 10, 0, INT_MIN + 3, false},
        {0, 0, INT_MAX, INT_MAX, 3, 3, true},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3, 3, false},
    };
    // Counts what went wrong and returns the number. The lambda runs in a child process, where a
    // failed EXPECT would not be recorded in the parent, so the result has to travel in the exit
    // code.
    auto check = [&cases] {
        int wrong = 0;
        constexpr size_t kGuard = 4096, kImage = 10 * 40;
        for (const Case &c : cases) {
            // Guard bytes, the image of 10 rows of 40 bytes, then guard bytes again. The filler
            // differs from the bytes of both pixel values used, 0 and 255, so any of them written
            // outside the image shows.
            std::vector<unsigned char> memory(kGuard + kImage + kGuard, 0xA5);
            unsigned char *pixels = memory.data() + kGuard;
            std::memset(pixels, 0, kImage);
            t_jsurface *s =
                jgraphics_image_surface_create_for_data(pixels, JGRAPHICS_FORMAT_ARGB32, 10, 10, 40, nullptr, nullptr);
            jgraphics_image_surface_set_pixel(s, 1, 1, kRedColour);
            t_jpath *stale = nullptr;
            jgraphics_image_surface_scroll(s, c.x, c.y, c.width, c.height, c.dx, c.dy, &stale);
            // A path is expected in every case, even when no pixel moves.
            wrong += stale == nullptr;
            delete stale;
            // Both directions count as wrong: a pixel that should have moved and did not, and one
            // that moved when it should not.
            wrong += (pixelAt(s, 4, 4) == argb(255, 255, 0, 0)) != c.moved;
            jgraphics_surface_destroy(s);
            // One index walks both guards, the one before the image and the one after it.
            for (size_t i = 0; i < kGuard; ++i) wrong += memory[i] != 0xA5 || memory[kGuard + kImage + i] != 0xA5;
        }
        return wrong;
    };
    // _Exit ends the child at once, without running static destructors, so code 0 depends on the
    // count alone. The empty pattern accepts whatever the child prints to the error stream.
    EXPECT_EXIT(std::_Exit(check() ? 1 : 0), ::testing::ExitedWithCode(0), "");
}

TEST(Surface, DeviceOffsetsAreStored) {
    SurfacePtr s = newSurface(2, 2);
    // Starting at -1 shows that the 0 read next was really written by the call.
    double x = -1, y = -1;
    jgraphics_surface_get_device_offset(s.get(), &x, &y);
    EXPECT_EQ(x, 0);
    jgraphics_surface_set_device_offset(s.get(), 3.5, -2);
    // Each half can be asked for alone by passing null for the other.
    jgraphics_surface_get_device_offset(s.get(), &x, nullptr);
    jgraphics_surface_get_device_offset(s.get(), nullptr, &y);
    EXPECT_EQ(x, 3.5);
    EXPECT_EQ(y, -2);
    // Only has to return without a crash; no value is checked for a null surface.
    jgraphics_surface_get_device_offset(nullptr, &x, &y);
}

TEST(Surface, EncodedDataDecodesBackAndOtherKindsGiveNothing) {
    SurfacePtr s = picture();
    std::string png = encoded(s.get(), JGRAPHICS_FILEFORMAT_PNG);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
    SurfacePtr back(jgraphics_image_surface_create_from_filedata(png.data(), png.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(jgraphics_image_surface_get_width(back.get()), 4);
    EXPECT_EQ(pixelAt(back.get(), 0, 0), argb(255, 255, 0, 0));
    // For the half-transparent pixel only the alpha is compared, since its colour may be rounded
    // where colours are stored multiplied by alpha.
    EXPECT_EQ(alphaAt(back.get(), 1, 0), 128u);
    EXPECT_EQ(pixelAt(back.get(), 2, 0), 0u);

    std::string jpeg = encoded(s.get(), JGRAPHICS_FILEFORMAT_JPEG);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(uint8_t(jpeg[0]), 0xff);
    SurfacePtr fromJpeg(jgraphics_image_surface_create_from_filedata(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(fromJpeg);
    EXPECT_EQ(alphaAt(fromJpeg.get(), 3, 2), 255u); // JPEG has no alpha: ARGB images lose theirs

    // Both results start with something other than null and 0, so the checks prove that an unknown
    // kind resets them instead of leaving them alone.
    void *data = &data;
    long size = 5;
    jgraphics_write_image_surface_to_filedata(s.get(), 2, &data, &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(Surface, GifDataDecodes) {
    // One red pixel from a two-colour palette.
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0, 0, ',',
                                 0,   0,   0,   0,   1,   0,   1, 0, 0, 2, 2, 0x44, 1, 0, ';'};
    SurfacePtr s(jgraphics_image_surface_create_from_filedata(gif, sizeof gif));
    ASSERT_TRUE(s);
    EXPECT_EQ(pixelAt(s.get(), 0, 0), argb(255, 255, 0, 0));
}

TEST(Surface, GifTransparencyComesFromItsControlExtension) {
    // Two pixels, red and the transparent green.
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0, 0xff, 0,
                                 0x21, 0xf9, 4, 1, 0, 0, 1, 0, ',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x0a, 0,
                                 ';'};
    SurfacePtr s(jgraphics_image_surface_create_from_filedata(gif, sizeof gif));
    ASSERT_TRUE(s);
    EXPECT_EQ(pixelAt(s.get(), 0, 0), argb(255, 255, 0, 0));
    // Only the alpha is checked: the colour of a fully transparent pixel does not show.
    EXPECT_EQ(alphaAt(s.get(), 1, 0), 0u);
}

TEST(Surface, DataThatIsNotAnImageGivesNull) {
    SurfacePtr s = picture();
    std::string png = encoded(s.get(), JGRAPHICS_FILEFORMAT_PNG);
    std::string jpeg = encoded(s.get(), JGRAPHICS_FILEFORMAT_JPEG);
    // A PNG header announcing a picture far too large for memory.
    std::string huge = png;
    // A PNG keeps its width in bytes 16 to 19 and its height in 20 to 23, highest byte first. The
    // width of 4 becomes 0x7f000004, more than 2 billion, and the decoder must refuse before it
    // tries to allocate that.
    huge[16] = 0x7f, huge[20] = 0x7f;
    // Sides near 2^32, whose product overflows 64 bits.
    std::string vast = png;
    // Sets every byte of both sides, so each is 0xe3e3e3e3, about 3.8 billion, and their product
    // of about 1.46e19 is beyond the signed 64-bit range.
    for (int i = 16; i < 24; ++i) vast[size_t(i)] = char(0xe3);
    // A GIF whose one image descriptor claims 65535 x 65535.
    std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00;", 27);
    // A GIF whose pixel codes start at 200 bits wide.
    std::string wide("GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\xc8\x02\x44\x01\x00;", 29);
    // Several of these begin correctly and stop too soon: the first 8 bytes of a PNG are its
    // signature alone, and the last string is a JPEG start marker followed directly by the end
    // marker. Strings with zero bytes in them are given an explicit length.
    const std::string cases[] = {"", "not an image at all", wide, png.substr(0, 30), png.substr(0, 8), jpeg.substr(0, 40),
                                 huge, vast, gif, std::string("\x89PNG", 4), std::string("\xff\xd8\xff\xd9", 4)};
    for (const auto &c : cases) {
        t_jsurface *bad = jgraphics_image_surface_create_from_filedata(c.data(), c.size());
        // The size is printed to tell which case failed, as the data itself is not readable.
        EXPECT_EQ(bad, nullptr) << c.size();
        // Frees a surface that was made against expectation. Normally this passes null, which
        // destroy has to accept.
        jgraphics_surface_destroy(bad);
    }
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(nullptr, 10), nullptr);
}

TEST(Surface, Base64TextDecodesOrFallsBackToThePlaceholder) {
    SurfacePtr s = picture();
    char *text = nullptr;
    size_t length = 0;
    juce::Image image(juce::Image::ARGB, 3, 2, true);
    image.setPixelAt(2, 1, juce::Colours::red);
    // Takes a juce::Image, not a surface. The text is allocated for the caller, who frees it, and
    // the length does not count the closing zero.
    jgraphics_image_to_base64png(&image, &text, &length);
    ASSERT_TRUE(text);
    EXPECT_EQ(length, std::strlen(text));
    SurfacePtr back(jgraphics_image_surface_create_from_base64(text, length));
    sysmem_freeptr(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(jgraphics_image_surface_get_width(back.get()), 3);
    EXPECT_EQ(pixelAt(back.get(), 2, 1), argb(255, 255, 0, 0));

    // Text that decodes to bytes which are no image gives a 512 x 512 placeholder, not null. Null
    // is kept for having no text at all: a null pointer or a length of 0.
    const char *junk = "bm90IGFuIGltYWdl"; // "not an image"
    SurfacePtr fallback(jgraphics_image_surface_create_from_base64(junk, std::strlen(junk)));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(jgraphics_image_surface_get_width(fallback.get()), 512);
    EXPECT_EQ(jgraphics_image_surface_get_height(fallback.get()), 512);
    EXPECT_EQ(jgraphics_image_surface_create_from_base64(nullptr, 5), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_base64(junk, 0), nullptr);
    // The pointer still holds the address freed above and the length its old value, so both checks
    // show that the call resets them when there is no image.
    jgraphics_image_to_base64png(nullptr, &text, &length);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(Surface, ModuleResourcesComeFromTheRegistry) {
    // Only the address of this variable matters: it is the key under which the registry files the
    // names.
    static const int module = 0;
    EXPECT_EQ(jgraphics_image_surface_create_from_resource(&module, "icon"), nullptr);
    SurfacePtr s = picture();
    std::string png = encoded(s.get(), JGRAPHICS_FILEFORMAT_PNG);
    tessel::graphics::moduleResourceAdd(&module, "icon", png.data(), png.size());
    // A name can be registered without data. Looking it up gives null, like a name that was never
    // added.
    tessel::graphics::moduleResourceAdd(&module, "empty", nullptr, 0);
    SurfacePtr icon(jgraphics_image_surface_create_from_resource(&module, "icon"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(pixelAt(icon.get(), 0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(jgraphics_image_surface_create_from_resource(&module, "empty"), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_resource(nullptr, "icon"), nullptr);
}

struct SurfaceFiles : ::testing::Test {
    // The folder must be declared before the path id: members are initialised in this order, and
    // the id is made from the folder's path.
    tessel::test::TempFolder folder{"graphics-surface"};
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());
};

TEST_F(SurfaceFiles, FilesAreReadOnlyFromKnownFolders) {
    SurfacePtr s = picture();
    ASSERT_EQ(jgraphics_image_surface_writepng(s.get(), "pic.png", path, 72), 0);
    SurfacePtr back(jgraphics_image_surface_create_from_file("pic.png", path));
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelAt(back.get(), 0, 0), argb(255, 255, 0, 0));
    EXPECT_EQ(jgraphics_image_surface_create_from_file("pic.png", 0), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_file("pic.png", -30000), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_file("missing.png", path), nullptr);
    // The contents decide, not the name: a .png file with plain text in it gives null.
    folder.write("text.png", "just text");
    EXPECT_EQ(jgraphics_image_surface_create_from_file("text.png", path), nullptr);

    // The capture starts here, so the message can only come from the next call. It is the same one
    // that a missing container member gives below.
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(jgraphics_image_surface_create_from_file("pic.png", 3), nullptr);
    EXPECT_TRUE(console.contains("jgraphics_image_surface_create_from_file: unable to write temp file"));
}

TEST_F(SurfaceFiles, ContainerMembersAreReadThroughATemporaryCopy) {
    SurfacePtr s = picture();
    std::string png = encoded(s.get(), JGRAPHICS_FILEFORMAT_PNG);
    tessel::test::HeldContainer container(folder, "pictures.tsf", {{"inside.png", png}, {"junk.png", "no image"}});
    // The container's id is used in place of a folder's path id in the calls that follow.
    ASSERT_GT(container.vol(), 0);
    SurfacePtr back(jgraphics_image_surface_create_from_file("inside.png", container.vol()));
    ASSERT_TRUE(back);
    EXPECT_EQ(pixelAt(back.get(), 0, 0), argb(255, 255, 0, 0));
    // This member exists but holds no image, so reading it gives null. The absent one fails
    // earlier, when the temporary copy should be written, and is reported on the console.
    EXPECT_EQ(jgraphics_image_surface_create_from_file("junk.png", container.vol()), nullptr);
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(jgraphics_image_surface_create_from_file("absent.png", container.vol()), nullptr);
    EXPECT_TRUE(console.contains("jgraphics_image_surface_create_from_file: unable to write temp file"));
}

// The pixels per metre of a PNG's resolution chunk, 0 without one.
uint32_t pngPixelsPerMetre(const std::string &png) {
    // The four letters name the chunk and its data follows directly, beginning with the horizontal
    // resolution as 4 bytes, highest first. The second check makes sure that those 4 bytes are
    // there before they are read.
    size_t at = png.find("pHYs");
    if (at == std::string::npos || at + 8 > png.size()) return 0;
    // The cast to uint8_t comes first because a plain char may be negative, and widening it would
    // then fill the upper bits and spoil the result.
    auto b = [&](size_t i) { return uint32_t(uint8_t(png[at + 4 + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

TEST_F(SurfaceFiles, WrittenFilesRecordTheirResolutionAndReplaceOldOnes) {
    SurfacePtr s = picture();
    // The old file is not a PNG, so finding a resolution in it afterwards proves that the contents
    // were replaced.
    folder.write("out.png", "old contents");
    ASSERT_EQ(jgraphics_image_surface_writepng(s.get(), "out.png", path, 72), 0);
    // 72 dots per inch are 72 / 0.0254 = 2834.6 per metre, rounded to 2835.
    EXPECT_EQ(pngPixelsPerMetre(folder.read("out.png")), 2835u); // 72 dpi
    // A resolution of 0 leaves the chunk out altogether.
    ASSERT_EQ(jgraphics_image_surface_writepng(s.get(), "plain.png", path, 0), 0);
    EXPECT_EQ(pngPixelsPerMetre(folder.read("plain.png")), 0u);

    ASSERT_EQ(jgraphics_image_surface_writejpeg(s.get(), "out.jpg", path), 0);
    std::string jpeg = folder.read("out.jpg");
    // Finds the baseline frame header. After the 2 marker bytes come the length (2), the precision
    // (1), the height (2) and the width (2), so the number of components is at offset 9.
    size_t frame = jpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    EXPECT_EQ(jpeg[frame + 9], 3); // three components: RGB

    // Failures touch nothing.
    EXPECT_EQ(jgraphics_image_surface_writepng(s.get(), "x.png", -30000, 72), -1);
    EXPECT_EQ(jgraphics_image_surface_writepng(nullptr, "out.png", path, 72), -1);
    EXPECT_EQ(jgraphics_image_surface_writejpeg(s.get(), "nofolder/x.jpg", path), -1);
    // Reads the file again, because the call with a null surface named it as its target and must
    // not have emptied it.
    EXPECT_EQ(pngPixelsPerMetre(folder.read("out.png")), 2835u);
}

TEST_F(SurfaceFiles, ReferencedSurfacesAreSharedUntilTheLastReferenceGoes) {
    SurfacePtr red = picture();
    ASSERT_EQ(jgraphics_image_surface_writepng(red.get(), "shared.png", path, 0), 0);
    // The count of references goes 2 after these two calls, 1 when a is destroyed, 2 again with c,
    // and 0 after b and c are destroyed. Only at 0 is the shared surface given up, so a missing
    // destroy would keep the old picture in use.
    t_jsurface *a = jgraphics_image_surface_create_referenced("shared.png", path);
    t_jsurface *b = jgraphics_image_surface_create_referenced("shared.png", path);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // The file changes: the shared surface stays while it is held ...
    SurfacePtr green = newSurface(1, 1);
    jgraphics_image_surface_set_pixel(green.get(), 0, 0, t_jrgba{0, 1, 0, 1});
    // Overwrites the file on disk, which must not reach the surface already in memory.
    ASSERT_EQ(jgraphics_image_surface_writepng(green.get(), "shared.png", path, 0), 0);
    jgraphics_surface_destroy(a);
    t_jsurface *c = jgraphics_image_surface_create_referenced("shared.png", path);
    EXPECT_EQ(c, b);
    EXPECT_EQ(pixelAt(c, 0, 0), argb(255, 255, 0, 0));
    jgraphics_surface_destroy(b);
    jgraphics_surface_destroy(c);
    // ... and the next request after the last release reads the file again.
    SurfacePtr d(jgraphics_image_surface_create_referenced("shared.png", path));
    ASSERT_TRUE(d);
    EXPECT_EQ(pixelAt(d.get(), 0, 0), argb(255, 0, 255, 0));
    // The new file is 1 pixel wide and the old one was 4, so the width confirms that the file was
    // read afresh.
    EXPECT_EQ(jgraphics_image_surface_get_width(d.get()), 1);
}

} // namespace
