// Pictures of a shown patcher: canvas rectangles at a zoom, one box alone,
// and the PNG export, read back through libpng as another program would.
#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "patcherview/patcher_component.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/view_images.h"
#include "patcherview_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"

namespace {

// What libpng reads of a PNG file: size, recorded resolution, RGBA pixels.
struct PngFile {
    // Turns true only after the last row is read; the other fields mean nothing as a whole picture
    // before that.
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    bool hasResolution = false;
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    // -1 stands for a unit that was never read.
    int unit = -1;
    std::vector<png_byte> rgba;
    // Four bytes a pixel, rows packed without padding: in a picture 400 wide, pixel 100, 80 starts
    // at byte (80 * 400 + 100) * 4 = 128400. There is no range check, so the picture must have
    // been read and the point must lie inside it.
    juce::Colour at(png_uint_32 x, png_uint_32 y) const {
        const png_byte *p = rgba.data() + (size_t(y) * width + x) * 4;
        return juce::Colour(p[0], p[1], p[2], p[3]);
    }
};

// A missing file or an error in libpng gives a result whose ok is false, so callers check that
// before anything else.
PngFile readPng(const std::string &path) {
    PngFile out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here with a non-zero value. The block is then
    // skipped and control falls through to the cleanup below.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        // A file without a pHYs chunk is still read; hasResolution simply stays false.
        out.hasResolution =
            png_get_pHYs(png, info, &out.xPerMetre, &out.yPerMetre, &out.unit) == PNG_INFO_pHYs;
        // These three turn an RGB or palette file into 8-bit RGBA: palettes are expanded, 16-bit
        // channels cut to 8, and an opaque alpha byte added after the colours where there is none.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        // Makes the conversions take effect, so it must come after they are set and before any row
        // is read.
        png_read_update_info(png, info);
        out.rgba.resize(size_t(out.width) * out.height * 4);
        std::vector<png_bytep> rows(out.height);
        // Each row pointer leads into the one buffer, so libpng writes the picture straight into
        // its packed form.
        for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.rgba.data() + size_t(y) * out.width * 4;
        png_read_image(png, rows.data());
        out.ok = true;
    }
    // Frees both structures after success and failure alike. The info pointer is passed only if it
    // was made.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(f);
    return out;
}

class ViewImages : public tessel::test::WindowTest {
protected:
    // A locked yellow patcher with one pad at 40, 40 (60 by 40), shown.
    t_object *show(std::vector<std::string> boxes = {tessel::test::padBoxJson("pad", 40, 40, 60, 40)}) {
        t_object *p = make(tessel::test::patcherJson(boxes, {}, true));
        if (!p) return nullptr;
        const t_jrgba yellow{0.8, 0.8, 0.2, 1.0};
        object_attr_setcolor(p, gensym("locked_bgcolor"), &yellow);
        object_method(p, gensym("vis"));
        tessel::test::runFor(50);
        return p;
    }
    // The resolution travels as a pointer-sized argument and the rectangle by address. An all-zero
    // rectangle asks for the selected boxes instead.
    void exportImage(t_object *p, const std::string &file, long dpi, t_rect r) {
        object_method(tessel::test::firstView(p), gensym("exportimage"), gensym(file.c_str()),
                      reinterpret_cast<void *>(intptr_t(dpi)), &r);
    }
};

// The patcher's background in bytes: 0.8 * 255 = 204 and 0.2 * 255 = 51.
const juce::Colour kYellow = juce::Colour::fromRGB(204, 204, 51);
const juce::Colour kPadGreen = juce::Colour::fromRGB(0, 128, 0);

TEST_F(ViewImages, AnExportedPictureIsScaledByItsResolutionAndRecordsIt) {
    t_object *p = show();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(tessel::test::canvasOf(p), nullptr);
    tessel::test::TempFolder folder("view-images");
    struct Case {
        long dpi;
        png_uint_32 width, height, perMetre;
    };
    // The rectangle 20, 20, 200, 100 at dpi / 96, its edges on the nearest
    // pixels (at 150: 31 to 344 across, 31 to 188 down); pixels per metre
    // rounded.
    const Case cases[] = {{192, 400, 200, 7559}, {150, 313, 157, 5906}, {72, 150, 75, 2835}, {96, 200, 100, 3780}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        const std::string file = folder.file(("export" + std::to_string(c.dpi) + ".png").c_str());
        exportImage(p, file, c.dpi, {20, 20, 200, 100});
        const PngFile png = readPng(file);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        ASSERT_TRUE(png.hasResolution);
        EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
        EXPECT_EQ(png.xPerMetre, c.perMetre);
        EXPECT_EQ(png.yPerMetre, c.perMetre);
        const double z = double(c.dpi) / 96.0;
        // Picture points count from the rectangle's corner: canvas 70, 60 less 20, 20 is 50, 40,
        // then scaled. At 150 dpi that is pixel 78, 62.
        EXPECT_EQ(png.at(png_uint_32(50 * z), png_uint_32(40 * z)), kPadGreen) << "the pad at canvas 70, 60";
        EXPECT_EQ(png.at(png_uint_32(150 * z), png_uint_32(80 * z)), kYellow) << "the background at 170, 100";
    }
    EXPECT_EQ(object_attr_getfloat(tessel::test::firstView(p), gensym("zoomfactor")), 1.0) << "the zoom is back";
}

TEST_F(ViewImages, WithoutARectangleTheSelectedBoxesAreExported) {
    t_object *p = show({tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 200, 100, 50, 30)});
    ASSERT_NE(p, nullptr);
    t_atom b;
    atom_setobj(&b, tessel::test::boxOf(p, "b"));
    // Only "b" is selected, so "a" must not widen the picture.
    object_attr_setvalueof(tessel::test::firstView(p), gensym("selectedboxes"), 1, &b);
    tessel::test::TempFolder folder("view-images");
    const std::string file = folder.file("selection.png");
    exportImage(p, file, 192, {0, 0, 0, 0});
    const PngFile png = readPng(file);
    ASSERT_TRUE(png.ok);
    // The box is 50 by 30 and 192 dpi doubles it, which leaves no room for a margin.
    EXPECT_EQ(png.width, 100u);
    EXPECT_EQ(png.height, 60u);
}

TEST_F(ViewImages, AnEmptyPatcherWritesNoFileAndSaysSo) {
    t_object *p = show({});
    ASSERT_NE(p, nullptr);
    tessel::test::TempFolder folder("view-images");
    const std::string file = folder.file("empty.png");
    tessel::test::ConsoleCapture console;
    // The rectangle has a size, so it is the lack of boxes that stops the export.
    exportImage(p, file, 96, {0, 0, 100, 100});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(console.mentions("export image: nothing to do since patcher is empty"));
}

TEST_F(ViewImages, ABoxImageIsFourTimesItsSizeWithoutHighlightAndLeavesTheViewAsItWas) {
    t_object *p = show({tessel::test::padBoxJson("pad", 300, 400, 100, 20)});
    ASSERT_NE(p, nullptr);
    t_object *view = tessel::test::firstView(p);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // Zoom, scroll position and selection are all moved off their defaults first; otherwise a view
    // that was reset would look the same as one that was restored.
    object_attr_setfloat(view, gensym("zoomfactor"), 1.5);
    canvas->viewport().setViewPosition(30, 40);
    // Read back rather than taken to be 30, 40, since a viewport may limit the position it is
    // asked for.
    const juce::Point<int> position = canvas->viewport().getViewPosition();
    t_atom pad;
    atom_setobj(&pad, tessel::test::boxOf(p, "pad"));
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &pad);

    t_rect r{0, 0, 100, 20};
    auto *s = static_cast<t_jsurface *>(object_method(view, gensym("getboximage"), tessel::test::boxOf(p, "pad"), &r));
    ASSERT_NE(s, nullptr);
    // 4 * 100 by 4 * 20, whatever the view's zoom: the 1.5 set above does not enter into it.
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 400);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 80);
    t_jrgba middle{};
    jgraphics_image_surface_get_pixel(s, 200, 40, &middle);
    EXPECT_EQ(juce::Colour::fromFloatRGBA(float(middle.red), float(middle.green), float(middle.blue), 1.0f),
              kPadGreen);
    // The caller owns the surface it was given and destroys it.
    jgraphics_surface_destroy(s);

    EXPECT_DOUBLE_EQ(object_attr_getfloat(view, gensym("zoomfactor")), 1.5);
    EXPECT_EQ(canvas->viewport().getViewPosition(), position);
    EXPECT_EQ(canvas->boxSelection.getNumSelected(), 1) << "the selection is back";

    t_object *unshown = tessel::test::boxOf(p, "nosuchbox");
    EXPECT_EQ(object_method(view, gensym("getboximage"), unshown, &r), nullptr);
}

TEST_F(ViewImages, ACanvasImageAtAZoomAndASnippetPreviewOfTheGivenBoxes) {
    t_object *p = show();
    ASSERT_NE(p, nullptr);
    t_object *view = tessel::test::firstView(p);
    t_rect r{30, 30, 80, 60};
    // The zoom is passed by address, because a double cannot travel as one of object_method's
    // pointer-sized arguments. 80 by 60 at 2.5 gives 200 by 150.
    double zoom = 2.5;
    auto *s = static_cast<t_jsurface *>(object_method(view, gensym("getzoomedimage"), &r, &zoom));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 200);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 150);
    jgraphics_surface_destroy(s);

    t_atom pad;
    atom_setobj(&pad, tessel::test::boxOf(p, "pad"));
    // The boxes are given directly, so nothing needs to be selected, and the zero rectangle leaves
    // the area to them. 288 / 96 is zoom 3, which makes the 60 by 40 pad 180 by 120.
    s = tessel::patcherview::viewSnippetImage(view, 288, 1, &pad, {0, 0, 0, 0});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 180) << "60 wide at zoom 3";
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 120);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(object_method(view, gensym("getimage"), nullptr), nullptr);
}

} // namespace
