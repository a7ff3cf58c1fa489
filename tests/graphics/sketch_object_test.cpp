// The sketch object: sizes and supersampling, its states and rebuilds, the
// pen, pixel and coordinate queries and copies between sketches, checked on
// rendered pixels.
#include <gtest/gtest.h>

#include "sketch_support.h"
#include "support/console_capture.h"
#include "tessel/object/attribute_access.h"

namespace {

using tessel::test::SketchObject;

// Missing arguments fall back to 32. Given ones are brought into range separately, so {5, 5000}
// becomes 8 by 2048, while 100 is in range and stays as it is.
TEST(Sketch, CreationSizesAreClamped) {
    struct Case {
        std::initializer_list<t_atom_long> args;
        int width, height;
    } cases[] = {{{}, 32, 32}, {{5, 5000}, 8, 2048}, {{100}, 100, 32}};
    for (const Case &c : cases) {
        SketchObject s(c.args);
        ASSERT_TRUE(s.x);
        EXPECT_EQ(s.x->width, c.width);
        EXPECT_EQ(s.x->height, c.height);
    }
}

// The logical size stays 32 while the stored buffer is 64 pixels wide, two stored pixels for each
// logical one along an axis. Comparing buffer pointers afterwards shows whether a later call
// rebuilt the buffer.
TEST(Sketch, SupersamplingDoublesTheBufferUntilSuppressed) {
    SketchObject s;
    ASSERT_TRUE(s.native());
    EXPECT_EQ(s.native()->width, 64);
    EXPECT_EQ(object_attr_getlong(s.x, gensym("fsaa")), 1);
    s.nofsaa();
    t_sketch_offscreen *after = s.native();
    EXPECT_EQ(after->width, 32);
    EXPECT_EQ(object_attr_getlong(s.x, gensym("fsaa")), 0);
    s.nofsaa();
    EXPECT_EQ(s.native(), after) << "a second nofsaa does not rebuild";
    object_attr_setlong(s.x, gensym("fsaa"), 1);
    EXPECT_EQ(s.native(), after) << "fsaa no longer rebuilds";
    // The stride is 32 pixels of 4 bytes, negative because rows are stored bottom-up. The expected
    // value goes through intptr_t because object_method hands its result back as a pointer.
    EXPECT_EQ(object_method(s.x, gensym("getnativerowbytes")), reinterpret_cast<void *>(intptr_t(-128)));
    EXPECT_EQ(object_method(s.x, gensym("getnativedata")), after->data);
}

TEST(Sketch, SizeWithOneValueMakesASquareWhitePicture) {
    SketchObject s;
    s.nofsaa();
    // The red pixel lies inside the coming 10 by 10 picture, so reading white there afterwards
    // proves that resizing discards the old contents instead of keeping the part that still fits.
    s.send("setpixel", {3, 3, 1, 0, 0, 1});
    t_atom v;
    atom_setlong(&v, 10);
    object_attr_setvalueof(s.x, gensym("size"), 1, &v);
    EXPECT_EQ(s.x->width, 10);
    EXPECT_EQ(s.x->height, 10);
    EXPECT_EQ(s.ask("getpixel", {3, 3}), (std::vector<float>{1, 1, 1, 1}));
}

TEST(Sketch, SetPixelAndGetPixelInLogicalCoordinates) {
    for (bool fsaa : {true, false}) {
        SketchObject s({8, 8});
        if (!fsaa) s.nofsaa();
        EXPECT_EQ(s.ask("getpixel", {2, 5}), (std::vector<float>{1, 1, 1, 1}));
        s.send("setpixel", {2, 5, 1, 0, 0, 1});
        EXPECT_EQ(s.ask("getpixel", {2, 5}), (std::vector<float>{1, 0, 0, 1})) << fsaa;
        // Column 8 is one past the last. A read outside the picture still answers four values,
        // opaque black, which differs from the white of an untouched pixel.
        EXPECT_EQ(s.ask("getpixel", {8, 0}), (std::vector<float>{0, 0, 0, 1}));
        if (fsaa) {
            // Logical pixel (2, 5) covers stored columns 4 and 5 and stored rows 10 and 11. This
            // looks at the far corner of that block, column 5 of row 11. Bytes lie in the order
            // blue, green, red, alpha, so p[2] is red and p[0] is blue.
            unsigned char *p = s.native()->data + 11 * s.native()->rowstride + 4 * 5;
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[0], 0) << "all four stored pixels are written";
        }
    }
}

TEST(Sketch, PenDrawsInWorldUnits) {
    SketchObject s({8, 8});
    s.nofsaa();
    // The 2-D state spans -1..1 on both axes of a square sketch.
    s.send("quad", {-1, 1, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0});
    // Eight pixels span two units, so a pixel is 0.25 wide. The corner (0.25, -0.25) falls at
    // column (0.25 + 1) / 0.25 = 5 and row (1 + 0.25) / 0.25 = 5, and the triangle narrows from
    // there towards the bottom right corner.
    s.send("tri", {0.25, -0.25, 0, 1, -0.25, 0, 1, -1, 0});
    EXPECT_EQ(s.picture(), "####....\n"
                           "####....\n"
                           "####....\n"
                           "####....\n"
                           "........\n"
                           ".....###\n"
                           "......##\n"
                           ".......#\n");
}

TEST(Sketch, PenPositionFollowsMovesAndLines) {
    SketchObject s;
    s.send("moveto", {1, 2});
    // line is relative to the pen: from (1, 2) a step of (1, 1) ends at (2, 3). The z left out
    // counts as 0 in both calls.
    s.send("line", {1, 1});
    EXPECT_EQ(s.x->penpos[0], 2.f);
    EXPECT_EQ(s.x->penpos[1], 3.f);
    EXPECT_EQ(s.x->penpos[2], 0.f);
    s.send("move", {-2, 0, 4});
    EXPECT_EQ(s.x->penpos[0], 0.f);
    EXPECT_EQ(s.x->penpos[2], 4.f);
    s.send("tri", {1, 1, 1, 2, 2, 2});
    EXPECT_EQ(s.x->penpos[0], 0.f) << "a missing third vertex is the origin";
}

// Screen coordinates are logical pixels, so the centre of a 100 by 50 sketch is (50, 25) with and
// without supersampling, although the stored buffer differs.
TEST(Sketch, ProjectionsBetweenWorldAndPixels) {
    for (bool fsaa : {false, true}) {
        SketchObject s({100, 50});
        if (!fsaa) s.nofsaa();
        std::vector<float> p = s.ask("worldtoscreen", {0, 0, 0});
        ASSERT_EQ(p.size(), 3u);
        EXPECT_NEAR(p[0], 50, 0.5);
        EXPECT_NEAR(p[1], 25, 0.5);
        // The depth p[2] from the first projection has to be passed back as well, since x and y
        // alone do not fix a point in the world.
        std::vector<float> w = s.ask("screentoworld", {p[0], p[1], p[2]});
        ASSERT_EQ(w.size(), 3u);
        for (float v : w) EXPECT_NEAR(v, 0, 1e-3);
        std::vector<float> o = s.ask("screentoworld");
        for (float v : o) EXPECT_NEAR(v, 0, 1e-3);
    }
}

TEST(Sketch, ProjectionAndRebuildThroughThePublicFunctions) {
    SketchObject s({100, 50});
    s.nofsaa();
    t_object *o = &s.x->ob;
    struct Case {
        double world[3];
    };
    const Case cases[] = {{{0, 0, 0}}, {{0.5, -0.25, 0}}, {{-1, 1, 0.5}}};
    for (const Case &c : cases) {
        double pixel[3], back[3];
        ASSERT_EQ(sketch_project(o, c.world, pixel), 0);
        // The message and the public function must agree on the same point. The tolerance is
        // needed because the message answers in floats and the function in doubles.
        std::vector<float> asked = s.ask("worldtoscreen", {c.world[0], c.world[1], c.world[2]});
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], asked[size_t(i)], 1e-3);
        ASSERT_EQ(sketch_unproject(o, pixel, back), 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c.world[i], 1e-3);
    }
    // The object may come back null. The loop then tries null twice, and the release below is
    // guarded for that case.
    t_object *notASketch = static_cast<t_object *>(object_new(gensym("nobox"), gensym("sketch_stroke_line")));
    for (t_object *bad : {static_cast<t_object *>(nullptr), notASketch}) {
        // The 7s make the clearing visible: a refused projection returns -1 and still sets its
        // output to 0.
        double world[3] = {0, 0, 0}, pixel[3] = {7, 7, 7};
        EXPECT_EQ(sketch_project(bad, world, pixel), -1);
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(sketch_unproject(bad, pixel, world), -1);
        // There is no result to check here; the call only has to return for null and for an object
        // of another class.
        sketch_rebuild(bad);
    }
    if (notASketch) freeobject(notASketch);

    // Writing the fields directly bypasses the size attribute, so the buffer changes only when
    // sketch_rebuild reads them. The projection must follow too: the origin moves to (64 / 2, 16 /
    // 2) = (32, 8).
    s.x->width = 64;
    s.x->height = 16;
    sketch_rebuild(o);
    ASSERT_NE(s.x->offscreen, nullptr);
    EXPECT_EQ(s.x->offscreen->width, 64);
    EXPECT_EQ(s.x->offscreen->height, 16);
    double origin[3] = {0, 0, 0}, pixel[3];
    ASSERT_EQ(sketch_project(o, origin, pixel), 0);
    EXPECT_NEAR(pixel[0], 32, 0.5);
    EXPECT_NEAR(pixel[1], 8, 0.5);
}

TEST(Sketch, CopyPixelsFromAnotherSketch) {
    SketchObject src({32, 32}), dst({32, 32});
    src.send("setpixel", {0, 0, 0, 1, 0, 1});
    src.send("setpixel", {31, 31, 0, 0, 1, 1});
    t_atom a[3];
    atom_setobj(a, src.x);
    atom_setlong(a + 1, 10);
    atom_setlong(a + 2, 10);
    // The two numbers are the destination offset, so source pixel (0, 0) lands on (10, 10). Pixel
    // (9, 9) is just outside the copied area and must stay white.
    dst.sendAtoms("copypixels", {a[0], a[1], a[2]});
    EXPECT_EQ(dst.ask("getpixel", {10, 10}), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(dst.ask("getpixel", {9, 9}), (std::vector<float>{1, 1, 1, 1}));

    // Into a sketch without supersampling, each 2x2 block is averaged.
    SketchObject plain({32, 32});
    plain.nofsaa();
    // One logical pixel fills a whole 2x2 block in the supersampled source, so its average is
    // exactly black. Had only part of the block been written, the result would be grey.
    src.send("setpixel", {4, 4, 0, 0, 0, 1});
    plain.sendAtoms("copypixels", {a[0]});
    EXPECT_EQ(plain.ask("getpixel", {4, 4}), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(plain.ask("getpixel", {31, 31}), (std::vector<float>{0, 0, 1, 1}));

    t_atom other;
    // A symbol is an object but not a sketch. The message only has to return without treating it
    // as one.
    atom_setobj(&other, gensym("x"));
    plain.sendAtoms("copypixels", {other});
}

TEST(Sketch, PixelsWrittenDirectlySurviveLaterDrawing) {
    SketchObject s({8, 8});
    s.nofsaa();
    s.send("setpixel", {7, 0, 1, 0, 0, 1});
    // The line runs through the middle of the bottom row, (1 + 0.875) / 0.25 = 7.5, so it never
    // covers the red pixel in row 0. Both must be present afterwards: drawing may not replace the
    // buffer with a picture that lacks the direct write.
    s.send("linesegment", {-1, -0.875, 0, 1, -0.875, 0});
    EXPECT_EQ(s.ask("getpixel", {7, 0}), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(s.ask("getpixel", {3, 7}), (std::vector<float>{0, 0, 0, 1}));
}

TEST(Sketch, ImpossibleSizesLeaveASketchWithoutPixels) {
    tessel::test::ConsoleCapture console;
    SketchObject s;
    t_atom v;
    atom_setlong(&v, 0);
    // Unlike the creation arguments, a size of 0 set through the attribute is not raised to a
    // minimum, so both the buffer and the context fail to be created. The messages below must cope
    // with a sketch that has neither.
    object_attr_setvalueof(s.x, gensym("size"), 1, &v);
    EXPECT_TRUE(console.contains("sketch: could not create offscreen"));
    EXPECT_TRUE(console.contains("sketch: could not create context"));
    EXPECT_EQ(s.native(), nullptr);
    EXPECT_EQ(object_method(s.x, gensym("getoffscreen")), nullptr);
    EXPECT_EQ(s.ask("getpixel", {0, 0}), (std::vector<float>{0, 0, 0, 1}));
    s.send("line", {1, 1});
    s.send("setpixel", {0, 0, 1, 1, 1, 1});
    // Without a context the projection still answers three values, all 0, so a caller can rely on
    // the length of the reply.
    EXPECT_EQ(s.ask("worldtoscreen", {0, 0, 0}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(s.x->penpos[0], 1.f) << "the pen still moves";
}

// The current context is shared by all sketches. restorecontext sent to b must leave a's context
// current.
TEST(Sketch, RestoreContextChangesNothingAndSetContextSwitches) {
    SketchObject a({8, 8}), b({8, 8});
    a.send("setcontext");
    EXPECT_EQ(tessel::graphics::sketch::currentContext(), a.x->context);
    b.send("restorecontext");
    EXPECT_EQ(tessel::graphics::sketch::currentContext(), a.x->context);
    b.send("setcontext");
    // b's context is current at this point, so a has to switch to its own before it draws;
    // otherwise the point would go to the wrong sketch.
    a.send("point", {0, 0, 0});
    EXPECT_EQ(tessel::graphics::sketch::currentContext(), a.x->context);
}

} // namespace
