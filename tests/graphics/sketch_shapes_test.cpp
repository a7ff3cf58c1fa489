// Sketch shapes and text: tessellated figures at the pen, the shape and
// font settings, and text drawn and measured in the picture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "sketch_support.h"

namespace {

using tessel::test::SketchObject;

using tessel::test::sym;

// Sends nofsaa to the sketch before its picture is compared character by character. The result is
// the address of the caller's own sketch, so it is only good while that sketch is in scope.
SketchObject *plain8(SketchObject &s) {
    s.nofsaa();
    return &s;
}

TEST(SketchShapes, CubeAndPlaneCoverTheirHalfSizes) {
    // The lists of numbers live as long as the cases array, because the braces initialise its
    // members directly. A Case copied elsewhere would not keep its numbers alive.
    struct Case {
        const char *shape;
        std::initializer_list<double> args;
    } cases[] = {{"cube", {0.5}}, {"plane", {0.5}}, {"roundedplane", {0, 0.5}}, {"cylinder", {0.5, 0.5, 1, 0, 360}}};
    for (const Case &c : cases) {
        SketchObject s({8, 8});
        plain8(s);
        if (std::string(c.shape) == "cylinder") s.send("shapeorient", {90, 0, 0});
        s.send(c.shape, c.args);
        if (std::string(c.shape) == "cylinder") continue; // seen edge-on: only checked not to fail
        EXPECT_EQ(s.picture(), "........\n"
                               "........\n"
                               "..####..\n"
                               "..####..\n"
                               "..####..\n"
                               "..####..\n"
                               "........\n"
                               "........\n")
            << c.shape;
    }
}

TEST(SketchShapes, CircleArcsAndPenPosition) {
    SketchObject s({8, 8});
    plain8(s);
    // Eight pixels span -1 to 1, so one unit is 4 pixels and the centre lies 2 columns from the
    // left and 2 rows below the top. The quarter from 0 to 90 degrees with radius 1 runs right
    // through column 5, and upwards it is cut off by the top edge after two rows.
    s.send("moveto", {-0.5, 0.5});
    s.send("circle", {1, 0, 90});
    EXPECT_EQ(s.picture(), "..####..\n"
                           "..####..\n"
                           "........\n"
                           "........\n"
                           "........\n"
                           "........\n"
                           "........\n"
                           "........\n");
    EXPECT_EQ(s.x->penpos[0], -0.5f) << "shapes leave the pen where it is";
}

TEST(SketchShapes, SettingsAreStored) {
    SketchObject s;
    // Two of the four slots are given and the others take the first value: 10, 4 is stored as 10,
    // 4, 10, 10. The torus count further down relies on the same filling when it sends a single 8.
    s.send("shapeslice", {10, 4});
    EXPECT_EQ(std::vector<int>(s.x->shapeslice, s.x->shapeslice + 4), (std::vector<int>{10, 4, 10, 10}));
    // The names do not pair up with the GL constants of like spelling: tri_grid gives
    // GL_TRIANGLE_STRIP, while triangle_strip gives GL_QUAD_STRIP, as an unknown name does.
    struct Prim {
        const char *name;
        int prim;
    } prims[] = {{"tri_grid", GL_TRIANGLE_STRIP}, {"points", GL_POINTS}, {"polygon", GL_POLYGON},
                 {"triangle_strip", GL_QUAD_STRIP}, {"nonsense", GL_QUAD_STRIP}};
    for (const Prim &p : prims) {
        s.sendAtoms("shapeprim", {sym(p.name)});
        EXPECT_EQ(s.x->shapeprim, p.prim) << p.name;
    }
    // A number in place of a symbol is sent while the setting is GL_QUAD_STRIP from the last case
    // above, and must leave it there.
    s.send("shapeprim", {4});
    EXPECT_EQ(s.x->shapeprim, GL_QUAD_STRIP);
    // Angles that are not given become 0.
    s.send("shapeorient", {10});
    EXPECT_EQ(s.x->shapeorient[0], 10.f);
    EXPECT_EQ(s.x->shapeorient[1], 0.f);

    // Sizes have a floor of 1, so 0.5 is raised to it. The message without a number goes to 9, not
    // back to an earlier size.
    s.send("fontsize", {0.5});
    EXPECT_EQ(s.x->fontsize, 1.f);
    s.send("fontsize");
    EXPECT_EQ(s.x->fontsize, 9.f);
    // This one name is exchanged for Arial, while Courier is kept as sent.
    s.sendAtoms("font", {sym("Sans Serif")});
    EXPECT_EQ(s.x->fontname, gensym("Arial"));
    s.sendAtoms("font", {sym("Courier")});
    EXPECT_EQ(s.x->fontname, gensym("Courier"));
    // One symbol sets the horizontal alignment only; the vertical one is expected to be bottom.
    s.sendAtoms("textalign", {sym("right")});
    EXPECT_EQ(s.x->halign, gensym("right"));
    EXPECT_EQ(s.x->valign, gensym("bottom"));
}

TEST(SketchText, DrawsAtThePenAndAdvancesByAlignment) {
    SketchObject s({64, 32});
    s.nofsaa();
    s.send("fontsize", {20});
    s.send("moveto", {-1.5, -0.5});
    s.sendAtoms("text", {sym("HH")});
    EXPECT_GT(s.x->penpos[0], -1.5f) << "left alignment moves the pen past the text";
    // The first colour component is enough to tell dark text from the light ground. The bound of
    // 10 is loose because the pixels that two letters cover depend on the font.
    int dark = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) dark += s.ask("getpixel", {double(x), double(y)})[0] < 0.5f;
    EXPECT_GT(dark, 10);
    // Text stays when GL draws afterwards.
    s.send("point", {1.9, 0.9, 0});
    // The point may add dark pixels, so the count may grow but must not fall; a smaller count
    // would mean that the GL drawing had replaced the text.
    int after = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) after += s.ask("getpixel", {double(x), double(y)})[0] < 0.5f;
    EXPECT_GE(after, dark);

    // Right-aligned text ends at the pen, which moves back to its start;
    // centred text leaves the pen where it was.
    s.sendAtoms("textalign", {sym("center")});
    s.send("moveto", {0, 0});
    s.sendAtoms("text", {sym("HH")});
    EXPECT_NEAR(s.x->penpos[0], 0.f, 0.05f);
    // No moveto comes in between: the centred text left the pen near 0, so the width of the
    // right-aligned text alone carries it below -0.5.
    s.sendAtoms("textalign", {sym("right")});
    s.sendAtoms("text", {sym("HH")});
    EXPECT_LT(s.x->penpos[0], -0.5f);
}

TEST(SketchText, MeasuresInLogicalPixels) {
    // The two sketches differ only in the nofsaa message, and the measured size must agree to
    // within one pixel all the same.
    SketchObject fine, coarse;
    coarse.nofsaa();
    auto info = [](SketchObject &s) {
        t_atom rv{};
        std::vector<t_atom> a{sym("Hello")};
        s.sendAtoms("gettextinfo", a, &rv);
        auto *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(arr, &ac, &av);
        std::vector<long> out{long(atom_getlong(av)), long(atom_getlong(av + 1))};
        // Both numbers are copied into out before the array is freed. As in takeFloats, freeing
        // the result is up to the sender of the message.
        freeobject(reinterpret_cast<t_object *>(arr));
        return out;
    };
    std::vector<long> a = info(fine), b = info(coarse);
    EXPECT_GT(b[0], 10);
    EXPECT_GT(b[1], 5);
    EXPECT_NEAR(a[0], b[0], 1);
    EXPECT_NEAR(a[1], b[1], 1);
}

} // namespace

namespace {

using tessel::test::SketchObject;

// The triangles GL receives for one shape message, counted in feedback mode.
int trianglesOf(SketchObject &s, const char *shape, std::initializer_list<double> args) {
    // Room for 1048576 values. A cylinder of 1600 quads needs at most 35200, as 3200 triangles of
    // 11 values each. If the values did not fit, glRenderMode would return a negative number, the
    // loop would not run and the count would be 0.
    std::vector<GLfloat> buffer(1 << 20);
    // The raw GL calls below act on the context that is current on this thread, and the shape is
    // only counted if it is drawn in that same context.
    s.send("glfinish");
    // The buffer has to be set before feedback mode is entered. GL_3D records x, y and z for each
    // vertex and no colour, which the step sizes below depend on.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    s.send(shape, args);
    // Going back to GL_RENDER returns how many values were written to the buffer.
    const GLint used = glRenderMode(GL_RENDER);
    int triangles = 0;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[size_t(i)]);
        if (token == GL_POLYGON_TOKEN) {
            const GLint n = GLint(buffer[size_t(i) + 1]);
            // A polygon of n corners counts as n - 2 triangles, so a quad adds 2 whether GL
            // reports it whole or as two triangles.
            triangles += n - 2;
            // Token, corner count, then three coordinates per corner: a quad takes 2 + 12 = 14
            // values.
            i += 2 + 3 * n;
        } else if (token == GL_POINT_TOKEN || token == GL_PASS_THROUGH_TOKEN) {
            i += token == GL_POINT_TOKEN ? 4 : 2;
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // The token and two end points of three coordinates.
            i += 7;
        } else {
            ++i;
        }
    }
    return triangles;
}

TEST(SketchShapes, SlicesDecideTheTessellation) {
    SketchObject s({32, 32});
    s.nofsaa();
    // Quad strips: strips x pairs-1 quads, two triangles each.
    EXPECT_EQ(trianglesOf(s, "cylinder", {0.5, 0.5, 0.5}), 40 * 40 * 2);
    // Cylinder and plane now have 4 x 10 = 40 quads, so 80 triangles. The cube has 5 x 5 quads on
    // each of its 6 faces, which makes 300 triangles.
    s.send("shapeslice", {10, 4});
    EXPECT_EQ(trianglesOf(s, "cylinder", {0.5, 0.5, 0.5}), 4 * 10 * 2);
    EXPECT_EQ(trianglesOf(s, "plane", {0.5}), 4 * 10 * 2);
    EXPECT_EQ(trianglesOf(s, "cube", {0.3}), 6 * 5 * 5 * 2);
    s.send("shapeslice", {0});
    EXPECT_EQ(trianglesOf(s, "sphere", {0.5}), 0) << "no rings, nothing drawn";
    s.send("shapeslice", {8});
    // As quad strips the torus would give 8 x 8 x 2 = 128 triangles; taking the same vertices
    // three at a time leaves 48.
    std::vector<t_atom> prim{sym("triangles")};
    s.sendAtoms("shapeprim", prim);
    // 8 strips of 9 pairs, as separate triangles: 18 vertices make 6.
    EXPECT_EQ(trianglesOf(s, "torus", {0.5, 0.2}), 8 * 6);
}

} // namespace
