// The sketch image object: pictures made blank, read from files and taken
// from sketches; pixel, channel and chroma-key edits; copies, transposes,
// resampling, image surfaces; and its use as a sketch's texture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sketch_support.h"
#include "support/console_capture.h"
#include "object/video_library.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/graphics/surface.h"
#include "tessel/object/class.h"

namespace {

using tessel::test::SketchObject;

using tessel::test::sym;
t_atom obj(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
}
t_atom num(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

// Owns one sketch_image object made from typed arguments, and frees it only if creation gave one.
// Edits go through send, which drops the result, and calls whose status matters go through answer.
struct ImageObject {
    explicit ImageObject(std::vector<t_atom> args = {}) {
        x = static_cast<t_object *>(
            object_new_typed(gensym("nobox"), gensym("sketch_image"), int64_t(args.size()), args.data()));
    }
    ~ImageObject() {
        if (x) freeobject(x);
    }
    void send(const char *sel, std::vector<t_atom> a) { object_method_typed(x, gensym(sel), int64_t(a.size()), a.data(), nullptr); }
    long answer(const char *sel, std::vector<t_atom> a) {
        // The method is fetched and called directly to get at its status, since the typed call in
        // send does not return it. The cast must match how the method is declared: object,
        // selector, count and arguments, with the status carried in the returned pointer.
        auto fn = reinterpret_cast<void *(*)(t_object *, t_symbol *, long, t_atom *)>(
            object_getmethod(x, gensym(sel)));
        return long(reinterpret_cast<intptr_t>(fn(x, gensym(sel), long(a.size()), a.data())));
    }
    // Null when the object holds no picture, so tests check this before reading the size.
    t_sketch_offscreen *native() { return static_cast<t_sketch_offscreen *>(object_method(x, gensym("getnative"))); }
    std::vector<float> pixel(long px, long py) {
        std::vector<t_atom> a{num(double(px)), num(double(py))};
        t_atom rv{};
        object_method_typed(x, gensym("getpixel"), 2, a.data(), &rv);
        return tessel::test::takeFloats(&rv);
    }
    t_object *x = nullptr;
};

TEST(SketchImage, NewPicturesAreOpaqueBlack) {
    ImageObject blank;
    ASSERT_TRUE(blank.native());
    EXPECT_EQ(blank.native()->width, 32);
    EXPECT_EQ(blank.pixel(3, 3), (std::vector<float>{0, 0, 0, 1}));
    // Column 40 is outside the 32 wide picture; reading there gives opaque black instead of
    // failing.
    EXPECT_EQ(blank.pixel(40, 0), (std::vector<float>{0, 0, 0, 1}));
    // One number gives a square, so 5 also sets the height. A negative width is raised to 1.
    ImageObject sized({num(5)}), tiny({num(-3), num(2)});
    EXPECT_EQ(sized.native()->height, 5);
    EXPECT_EQ(tiny.native()->width, 1);
    EXPECT_EQ(tiny.native()->height, 2);
}

TEST(SketchImage, SizeZeroFailsWithAClearError) {
    tessel::test::ConsoleCapture console;
    ImageObject img;
    t_atom zero;
    atom_setlong(&zero, 0);
    // The object starts with a picture of 32 and loses it here. It must survive without one:
    // reading a pixel gives opaque black, and the two edits below have nothing to work on.
    object_attr_setvalueof(img.x, gensym("size"), 1, &zero);
    EXPECT_TRUE(console.contains("sketch_image: could not create image"));
    EXPECT_EQ(img.native(), nullptr);
    EXPECT_EQ(img.pixel(0, 0), (std::vector<float>{0, 0, 0, 1}));
    img.send("clear", {num(1)});
    img.send("swapxy", {});
}

TEST(SketchImage, ReadsImageFilesAndReportsMissingOnes) {
    tessel::test::TempFolder dir("sketch-image");
    const std::string file = dir.file("dot.png");
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 3, 2);
    // Marks the far corner of a 3 by 2 picture, so swapped axes or a shifted row would be noticed
    // after the trip through the file.
    jgraphics_image_surface_set_pixel(s, 2, 1, t_jrgba{1, 0, 0, 1});
    t_pathid path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(dir.path().string().c_str(), &path, name), 0);
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "dot.png", path, 72), KERNEL_ERR_NONE);
    jgraphics_surface_destroy(s);

    ImageObject img;
    EXPECT_EQ(img.answer("read", {sym(file.c_str())}), 0);
    ASSERT_TRUE(img.native());
    EXPECT_EQ(img.native()->width, 3);
    EXPECT_EQ(img.pixel(2, 1), (std::vector<float>{1, 0, 0, 1}));

    tessel::test::ConsoleCapture console;
    EXPECT_EQ(img.answer("read", {sym("no-such-picture.png")}), -1);
    EXPECT_TRUE(console.contains("sketch_image: can't find file no-such-picture.png"));
    EXPECT_EQ(img.native()->width, 3) << "the picture stays";
    // This file is found but cannot be decoded, a different failure from a missing one. Both
    // answer -1, and both must leave the earlier picture in place.
    std::ofstream(dir.file("broken.png")) << "not a picture";
    EXPECT_EQ(img.answer("read", {sym(dir.file("broken.png").c_str())}), -1);
    EXPECT_EQ(img.native()->width, 3);

    ImageObject fromFile({sym(file.c_str())});
    ASSERT_TRUE(fromFile.native());
    EXPECT_EQ(fromFile.pixel(2, 1), (std::vector<float>{1, 0, 0, 1}));
    // The object itself is still created when its file is missing; it only has no picture.
    ImageObject missing({sym("no-such-picture.png")});
    EXPECT_EQ(missing.native(), nullptr);
}

TEST(SketchImage, PixelAndChannelEdits) {
    ImageObject img({num(4), num(4)});
    // The alpha is left out and becomes 1. Channels are cut, not rounded, to 8 bits: 0.5 * 255 =
    // 127.5 is stored as 127.
    img.send("setpixel", {num(1), num(1), num(1), num(0.5), num(0)});
    EXPECT_EQ(img.pixel(1, 1), (std::vector<float>{1, 127 / 255.f, 0, 1}));
    // A value above 1 is held at 1.
    img.send("clearchannel", {sym("blue"), num(2)});
    EXPECT_EQ(img.pixel(0, 0)[2], 1.f);
    // Scales the stored byte, and 255 * 0.5 is again cut to 127.
    img.send("adjustchannel", {sym("blue"), num(0.5)});
    EXPECT_EQ(img.pixel(0, 0)[2], 127 / 255.f);
    // Turns both axes: in a 4 by 4 picture the pixel set at (1, 1) ends up at (3 - 1, 3 - 1) = (2,
    // 2).
    img.send("flip", {});
    EXPECT_EQ(img.pixel(2, 2)[0], 1.f);
    img.send("clear", {num(0), num(1), num(0), num(1)});
    EXPECT_EQ(img.pixel(3, 0), (std::vector<float>{0, 1, 0, 1}));
}

TEST(SketchImage, ChromaKeyFadesAlphaWithDistance) {
    struct Case {
        // The key is pure green, so the red value is the distance from it. 30 / 255 is about
        // 0.118, just past the first 0.1 given to alphachroma and within the next 0.1, and so its
        // alpha falls between the ends.
        double red;
        int expectedAlpha; // -1: strictly between 0 and 255
    } cases[] = {{0, 0}, {30 / 255.0, -1}, {1, 255}};
    for (const Case &c : cases) {
        ImageObject img({num(1), num(1)});
        img.send("clear", {num(c.red), num(1), num(0), num(1)});
        img.send("alphachroma", {num(0), num(1), num(0), num(0.1), num(0.1), num(0), num(1)});
        // Adding 0.5 restores the stored byte, as the quotient may come back slightly too small.
        const int a = int(img.pixel(0, 0)[3] * 255 + 0.5);
        if (c.expectedAlpha < 0) {
            EXPECT_GT(a, 0);
            EXPECT_LT(a, 255);
        } else {
            EXPECT_EQ(a, c.expectedAlpha) << c.red;
        }
    }
}

TEST(SketchImage, CopiesFromSketchesAndImages) {
    SketchObject sketch({8, 8});
    sketch.send("setpixel", {2, 3, 1, 0, 0, 1});
    ImageObject fromSketch({obj(sketch.x)});
    ASSERT_TRUE(fromSketch.native());
    EXPECT_EQ(fromSketch.native()->width, 8) << "a supersampled sketch gives its logical size";
    EXPECT_EQ(fromSketch.pixel(2, 3), (std::vector<float>{1, 0, 0, 1}));

    ImageObject copy({num(8), num(8)});
    EXPECT_EQ(copy.answer("copypixels", {obj(sketch.x)}), 0);
    EXPECT_EQ(copy.pixel(2, 3), (std::vector<float>{1, 0, 0, 1}));
    // A pixel the sketch did not set comes over as its white background, not as the black that the
    // new picture had.
    EXPECT_EQ(copy.pixel(0, 0), (std::vector<float>{1, 1, 1, 1}));
    ImageObject other({obj(fromSketch.x)});
    EXPECT_EQ(other.pixel(2, 3), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(other.answer("copychannel", {obj(sketch.x)}), -1) << "channels come only from sketch images";
    // Reads red from the source and writes it to blue here. The pixel at (2, 3) is red with no
    // blue, so blue must rise from 0 to 1.
    EXPECT_EQ(other.answer("copychannel", {obj(fromSketch.x), sym("red"), sym("blue")}), 0);
    EXPECT_EQ(other.pixel(2, 3)[2], 1.f);

    ImageObject fromSymbolObject({obj(gensym("x"))});
    EXPECT_EQ(fromSymbolObject.native()->width, 32) << "another class gives a blank picture";
}

TEST(SketchImage, TransposeAndScale) {
    ImageObject img({num(3), num(2)});
    // Swapping x and y must carry this pixel from (2, 0) to (0, 2) and turn the size from 3 by 2
    // into 2 by 3.
    img.send("setpixel", {num(2), num(0), num(1), num(1), num(1)});
    img.send("swapxy", {});
    EXPECT_EQ(img.native()->width, 2);
    EXPECT_EQ(img.native()->height, 3);
    EXPECT_EQ(img.pixel(0, 2), (std::vector<float>{1, 1, 1, 1}));
    img.send("clear", {num(0.5), num(0.5), num(0.5)});
    img.send("scale", {num(2), num(2)});
    EXPECT_EQ(img.native()->width, 4);
    EXPECT_EQ(img.native()->height, 4);
    // The corner is where a filter that reads past the edge would darken the picture. The
    // tolerance allows for 0.5 being stored in 8 bits.
    EXPECT_NEAR(img.pixel(3, 3)[0], 0.5f, 0.01f) << "a flat picture stays flat";
}

TEST(SketchImage, ImageSurfaceIsMadeOnceAndPremultiplied) {
    ImageObject img({num(2), num(2)});
    img.send("clear", {num(1), num(1), num(1), num(0.5)});
    auto *s = static_cast<t_jsurface *>(object_method(img.x, gensym("get_image_surface")));
    ASSERT_TRUE(s);
    img.send("clear", {num(1), num(0), num(0), num(1)});
    // The surface is made on the first request and then kept, so clearing the image to red does
    // not reach it, and the call without premultiplying hands out the same one.
    EXPECT_EQ(object_method(img.x, gensym("get_image_surface")), s);
    EXPECT_EQ(object_method(img.x, gensym("get_image_surface_no_premultiply")), s);
    t_jrgba c{};
    jgraphics_image_surface_get_pixel(s, 0, 0, &c);
    // The first picture was white at half alpha, and reading divides by alpha again, so green is
    // near 1. The later red picture would give 0.
    EXPECT_NEAR(c.green, 1.0, 0.02) << "the earlier picture";
}

TEST(SketchImage, BoundAsATexturePaddedToPowersOfTwo) {
    SketchObject sk({8, 8});
    ImageObject img({num(100), num(30)});
    img.send("clear", {num(1), num(0), num(0), num(1)});
    // Blue in the last column and green in the last row mark the edges that have to be repeated
    // when 100 by 30 is padded to 128 by 32.
    img.send("setpixel", {num(99), num(0), num(0), num(0), num(1), num(1)});
    img.send("setpixel", {num(0), num(29), num(0), num(1), num(0), num(1)});
    sk.sendAtoms("glbindtexture", {obj(img.x)});
    ASSERT_EQ(sk.x->texturemade, 1);
    EXPECT_EQ(sk.x->texturewidth, 128);
    EXPECT_EQ(sk.x->textureheight, 32);
    // Reads the padded buffer with its own row length of 128. The bytes lie as blue, green, red,
    // alpha and are joined here into 0xAARRGGBB.
    auto px = [&](int x, int y) {
        const unsigned char *p = sk.x->texturebuffer + (size_t(y) * 128 + size_t(x)) * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(px(127, 0), 0xFF0000FFu) << "columns repeat the last one";
    EXPECT_EQ(px(0, 31), 0xFF00FF00u) << "rows repeat the last one";
    EXPECT_EQ(px(50, 10), 0xFFFF0000u);
    GLdouble m[16];
    glGetDoublev(GL_TEXTURE_MATRIX, m);
    // The texture matrix shrinks coordinates to the part the picture fills, 100 / 128 = 0.78125
    // across and 30 / 32 = 0.9375 down, so 0 to 1 still spans the picture without its padding.
    EXPECT_DOUBLE_EQ(m[0], 0.78125);
    EXPECT_DOUBLE_EQ(m[5], 0.9375);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

namespace {

using tessel::test::SketchObject;

TEST(SketchImage, BlendsRectanglesAndChannels) {
    ImageObject red({num(2), num(2)}), dst({num(2), num(2)});
    red.send("clear", {num(1), num(0), num(0), num(1)});
    dst.send("clear", {num(0), num(0), num(1), num(1)});
    // Half of the red source is mixed into the blue, which leaves about 0.5 of each. The alpha is
    // 1 on both sides and must stay 1.
    EXPECT_EQ(dst.answer("blendpixels", {obj(red.x), num(0.5)}), 0);
    std::vector<float> p = dst.pixel(1, 1);
    EXPECT_NEAR(p[0], 0.5f, 0.01f);
    EXPECT_NEAR(p[2], 0.5f, 0.01f);
    EXPECT_EQ(p[3], 1.f);
    ImageObject grey({num(2), num(2)});
    // The new picture is black, so half of the source's red arriving in green gives about 0.5.
    EXPECT_EQ(grey.answer("blendchannel", {obj(red.x), num(0.5), sym("red"), sym("green")}), 0);
    EXPECT_NEAR(grey.pixel(0, 0)[1], 0.5f, 0.01f);
}

TEST(SketchImage, SketchCopiesPixelsFromAnImage) {
    // Positions are in logical pixels whether or not the sketch is supersampled, so both rounds
    // expect the same answers.
    for (bool fsaa : {true, false}) {
        SketchObject sk({8, 8});
        if (!fsaa) sk.nofsaa();
        ImageObject img({num(2), num(2)});
        img.send("clear", {num(0), num(1), num(0), num(1)});
        // The 2 by 2 picture lands on columns 3 to 4 and rows 4 to 5. (4, 5) is its last pixel and
        // (5, 5) the first white one beside it.
        sk.sendAtoms("copypixels", {obj(img.x), num(3), num(4)});
        EXPECT_EQ(sk.ask("getpixel", {4, 5}), (std::vector<float>{0, 1, 0, 1})) << fsaa;
        EXPECT_EQ(sk.ask("getpixel", {5, 5}), (std::vector<float>{1, 1, 1, 1})) << fsaa;
    }
}

} // namespace

// The video library as the sketch image reaches it: a stand-in bound to
// "weft" that answers the twelve entry selectors, with one named matrix
// reached through its registered-object lookup and object-method entry.
namespace {

using tessel::object::VideoMatrixInfo;

struct StandInMatrix {
    VideoMatrixInfo info{};
    std::vector<unsigned char> cells;
    intptr_t lock = 0;
    std::vector<intptr_t> locks; // every "lock" value, in order
    // Rows padded to 16 bytes, so a copy that ignores the row stride shows.
    void shape() {
        // The first stride is the size of a cell and the second that of a row. Three cells of 4
        // bytes are 12, padded to 16. The cells are all set to zero again, and pointers into the
        // old ones must not be used afterwards.
        info.dimstride[0] = info.planecount;
        info.dimstride[1] = (info.planecount * info.dim[0] + 15) / 16 * 16;
        cells.assign(size_t(info.dimstride[1] * (info.dimcount > 1 ? info.dim[1] : 1)), 0);
    }
    // Assumes four planes of one byte each; the test does not call it once the plane count is 1.
    unsigned char *cell(long px, long py) { return cells.data() + py * info.dimstride[1] + 4 * px; }
};

// Global because the lookup function receives only a name and has no other way to reach the matrix
// of the running test.
StandInMatrix *standInMatrix = nullptr;

// Plays the library's object-method entry: the selector picks the action, and only the first
// argument is used. The remaining parameters are there to match the way the entry is called.
void *libraryObjectMethod(void *x, t_symbol *s, void *a, void *, void *, void *, void *, void *, void *, void *) {
    auto *m = static_cast<StandInMatrix *>(x);
    if (s == gensym("getinfo")) *static_cast<VideoMatrixInfo *>(a) = m->info;
    else if (s == gensym("setinfo")) {
        // The plane count survives a setinfo, and the strides that were passed in are replaced by
        // shape(). A writer therefore has to use the matrix's own strides, not the ones it sent.
        const t_atom_long planes = m->info.planecount;
        m->info = *static_cast<VideoMatrixInfo *>(a);
        m->info.planecount = planes;
        m->shape();
    } else if (s == gensym("getdata")) *static_cast<unsigned char **>(a) = m->cells.data();
    else if (s == gensym("lock")) {
        // Answers the earlier lock value, so that the caller can put it back when it is done.
        const intptr_t before = m->lock;
        m->lock = reinterpret_cast<intptr_t>(a);
        m->locks.push_back(m->lock);
        return reinterpret_cast<void *>(before);
    }
    return nullptr;
}
void *libraryFindRegistered(t_symbol *name) { return name == gensym("tessel_test_frame") ? standInMatrix : nullptr; }
// Fills the entries the test does not exercise, so that each selector still finds a method.
void *libraryNothing() { return nullptr; }

t_object *makeStandInLibrary() {
    // The class is registered under a fixed name, so it is made once and kept for later calls.
    static t_class *c = [] {
        t_class *k = class_new("tessel_test_weft_library", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        // Gives the object a method for each entry name the library code lists: the empty one
        // first, replaced for the two entries that do real work here.
        for (const char *e : tessel::object::kVideoLibraryEntries) {
            method fn = reinterpret_cast<method>(libraryNothing);
            if (std::string(e) == "exp_wft_object_method") fn = reinterpret_cast<method>(libraryObjectMethod);
            if (std::string(e) == "exp_wft_object_findregistered") fn = reinterpret_cast<method>(libraryFindRegistered);
            class_addmethod(k, fn, e, ATOMTYPE_CANT, 0);
        }
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

t_atom name(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// One test, in this order: the library binds for the rest of the run once
// it is there.
TEST(SketchImage, NamedMatricesOfTheVideoLibrary) {
    ImageObject image({num(3), num(2)});
    // The four channels differ, so a wrong plane order would show in the matrix.
    image.send("setpixel", {num(0), num(0), num(1), num(0.5), num(0), num(0.2)});
    image.send("setpixel", {num(2), num(1), num(0), num(0), num(1), num(1)});
    // Without the library neither way is taken.
    EXPECT_EQ(image.answer("tonamedmatrix", {name("tessel_test_frame")}), -1);
    EXPECT_EQ(image.answer("fromnamedmatrix", {name("tessel_test_frame")}), -1);

    // The symbol's binding belongs to the whole process, so the old value is kept and put back at
    // the end.
    void *before = gensym("weft")->s_thing;
    t_object *library = makeStandInLibrary();
    gensym("weft")->s_thing = library;
    StandInMatrix matrix;
    matrix.info.type = gensym("char");
    matrix.info.planecount = 4;
    matrix.info.dimcount = 2;
    // Starts at 1 by 1, unlike the picture, so the size read back below must have come from the
    // image.
    matrix.info.dim[0] = matrix.info.dim[1] = 1;
    matrix.shape();
    // An unusual value, so that a lock put back to its earlier state can be told from one simply
    // set to 0.
    matrix.lock = 7;
    standInMatrix = &matrix;

    // A name with no matrix.
    EXPECT_EQ(image.answer("tonamedmatrix", {name("tessel_test_nothing")}), -1);
    // To: the matrix takes the picture's size as 2-D "char" and its pixels
    // as alpha, red, green, blue, locked while it is written.
    EXPECT_EQ(image.answer("tonamedmatrix", {name("tessel_test_frame")}), 0);
    EXPECT_EQ(matrix.info.dimcount, 2);
    EXPECT_EQ(matrix.info.dim[0], 3);
    EXPECT_EQ(matrix.info.dim[1], 2);
    EXPECT_EQ(matrix.info.type, gensym("char"));
    // In the order alpha, red, green, blue: 0.2 * 255 = 51, then 255, then 127.5 cut to 127, then
    // 0.
    EXPECT_EQ((std::vector<int>{matrix.cell(0, 0)[0], matrix.cell(0, 0)[1], matrix.cell(0, 0)[2], matrix.cell(0, 0)[3]}),
              (std::vector<int>{51, 255, 127, 0}));
    // This cell is in the second row, which starts at byte 16; rows packed at 12 bytes would put
    // it elsewhere.
    EXPECT_EQ((std::vector<int>{matrix.cell(2, 1)[0], matrix.cell(2, 1)[1], matrix.cell(2, 1)[2], matrix.cell(2, 1)[3]}),
              (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(matrix.cell(1, 1)[0], 255);
    // Locked with 1 for the copy, then returned to the 7 found before it.
    EXPECT_EQ(matrix.locks, (std::vector<intptr_t>{1, 7}));

    // From: the picture takes the matrix's size and cells.
    matrix.info.dim[0] = 2;
    matrix.info.dim[1] = 3;
    matrix.shape();
    // Taken after shape(), which may move the cells.
    unsigned char *c = matrix.cell(1, 2);
    // Opaque green in the matrix's order of alpha, red, green, blue.
    c[0] = 255, c[1] = 0, c[2] = 255, c[3] = 0;
    EXPECT_EQ(image.answer("fromnamedmatrix", {name("tessel_test_frame")}), 0);
    ASSERT_TRUE(image.native());
    EXPECT_EQ(image.native()->width, 2);
    EXPECT_EQ(image.native()->height, 3);
    EXPECT_EQ(image.pixel(1, 2), (std::vector<float>{0, 1, 0, 1}));
    // Untouched cells are zero in the alpha plane too, so the picture gets transparent black
    // there, not the opaque black of a new picture.
    EXPECT_EQ(image.pixel(0, 0), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(matrix.locks, (std::vector<intptr_t>{1, 7, 1, 7}));

    // A matrix of another plane count is left alone both ways.
    matrix.info.planecount = 1;
    matrix.shape();
    EXPECT_EQ(image.answer("fromnamedmatrix", {name("tessel_test_frame")}), -1);
    EXPECT_EQ(image.answer("tonamedmatrix", {name("tessel_test_frame")}), -1);
    // The refusal must come before the picture is resized or replaced, so it still has the width
    // taken earlier.
    EXPECT_EQ(image.native()->width, 2);
    EXPECT_EQ(matrix.lock, 7);

    // The matrix is a local and the library object is about to be freed, so both global references
    // are dropped first.
    standInMatrix = nullptr;
    gensym("weft")->s_thing = before;
    freeobject(library);
}

} // namespace
