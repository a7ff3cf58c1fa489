// The sketch's GL command messages: GL state after each message, geometry
// drawn between "glbegin" and "glend", and textures from sketch images.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "sketch_support.h"
#include "support/console_capture.h"

namespace {

using tessel::test::SketchObject;

using tessel::test::sym;
std::vector<t_atom> atoms(std::initializer_list<const char *> names) {
    std::vector<t_atom> out;
    for (const char *n : names) out.push_back(sym(n));
    return out;
}
GLint integer(GLenum what) {
    // Room for four values, because a query such as GL_VIEWPORT writes four and a single integer
    // would be overrun. Only the first is returned, which for the viewport is x.
    GLint v[4] = {};
    glGetIntegerv(what, v);
    return v[0];
}

TEST(SketchGl, StateMessagesSetWhatTheyName) {
    SketchObject s({32, 32});
    // The rows run in order on one sketch and each checks a single piece of state. An argument may
    // be a name, a number or left out, in which case the message falls back to a default;
    // glmatrixmode without arguments, for example, selects the modelview matrix after the rows
    // before it chose others.
    struct Case {
        const char *message;
        std::vector<t_atom> args;
        GLenum query;
        GLint expected;
    } cases[] = {
        {"glblendfunc", {}, GL_BLEND_SRC, GL_SRC_ALPHA},
        {"glblendfunc", tessel::test::numbers({1, 0}), GL_BLEND_SRC, GL_ONE},
        {"glblendfunc", tessel::test::numbers({1, 0}), GL_BLEND_DST, GL_ZERO},
        {"glblendfunc", atoms({"dst_color", "nonsense"}), GL_BLEND_SRC, GL_DST_COLOR},
        {"glenable", atoms({"texture"}), GL_TEXTURE_2D, 1},
        {"gldisable", atoms({"blend"}), GL_BLEND, 0},
        {"glhint", atoms({"fog", "nicest"}), GL_FOG_HINT, GL_NICEST},
        {"glmatrixmode", atoms({"projection"}), GL_MATRIX_MODE, GL_PROJECTION},
        {"glmatrixmode", tessel::test::numbers({2}), GL_MATRIX_MODE, GL_TEXTURE},
        {"glmatrixmode", {}, GL_MATRIX_MODE, GL_MODELVIEW},
        {"glcullface", atoms({"front"}), GL_CULL_FACE_MODE, GL_FRONT},
        {"glcullface", tessel::test::numbers({3}), GL_CULL_FACE_MODE, GL_FRONT_AND_BACK},
        {"glshademodel", atoms({"flat"}), GL_SHADE_MODEL, GL_FLAT},
        {"glshademodel", tessel::test::numbers({1}), GL_SHADE_MODEL, GL_SMOOTH},
        {"gllogicop", atoms({"xor"}), GL_LOGIC_OP_MODE, GL_XOR},
        {"gllogicop", {}, GL_LOGIC_OP_MODE, GL_AND_INVERTED},
        {"glviewport", tessel::test::numbers({0, 0, 32, 32}), GL_VIEWPORT + 0, 0},
        {"glfog", atoms({"exp"}), GL_FOG_MODE, GL_EXP},
        {"gldepthmask", tessel::test::numbers({0}), GL_DEPTH_WRITEMASK, 0},
        {"gllinestipple", {}, GL_LINE_STIPPLE_PATTERN, 240},
        {"gltexenv", atoms({"mode", "replace"}), GL_TEXTURE_ENV_MODE, 0},
    };
    tessel::test::ConsoleCapture console;
    for (Case &c : cases) {
        s.sendAtoms(c.message, c.args);
        // The environment mode is read with glGetTexEnviv, not glGetIntegerv, so this row compares
        // with GL_REPLACE directly and its expected field is not used.
        if (c.query == GL_TEXTURE_ENV_MODE) {
            GLint mode = 0;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
            // The two capabilities are on or off and are read with glIsEnabled.
            EXPECT_EQ(mode, GL_REPLACE);
        } else if (c.query == GL_TEXTURE_2D || c.query == GL_BLEND) {
            EXPECT_EQ(glIsEnabled(c.query), c.expected) << c.message;
        } else {
            EXPECT_EQ(integer(c.query), c.expected) << c.message;
        }
    }
    // GL holds an error until it is asked for, so one check after the loop covers all the rows.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    s.sendAtoms("glenable", atoms({"nonsense"}));
    // An unknown name is passed over without a message. The capture began before the loop, so this
    // also shows that the rows above posted nothing.
    EXPECT_TRUE(console.entries().empty());
}

TEST(SketchGl, ViewportIsDoubledWhenSupersampledScissorIsNot) {
    SketchObject s({32, 32});
    // A supersampled sketch draws at twice its size each way, so a viewport of 32 must reach GL as
    // 64 to fill it. The scissor box is passed on unscaled.
    s.send("glviewport", {0, 0, 32, 32});
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 64);
    EXPECT_EQ(vp[3], 64);
    s.send("glscissor", {0, 0, 32, 32});
    glGetIntegerv(GL_SCISSOR_BOX, vp);
    EXPECT_EQ(vp[2], 32);
}

TEST(SketchGl, ColourBecomesThePenColourAndSurvivesDefaults) {
    SketchObject s({8, 8});
    // Three numbers are enough; the missing alpha becomes 1.
    s.send("glcolor", {1, 0, 0});
    EXPECT_EQ(std::vector<float>(s.x->pencolor, s.x->pencolor + 4), (std::vector<float>{1, 0, 0, 1}));
    // Going back to the 2-D defaults must set GL's current colour from the pen colour again, or
    // the next shape would lose the red.
    s.send("default2d");
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 0, 0, 1}));
}

TEST(SketchGl, FogMessageSetsAFogWithoutAnError) {
    SketchObject s({8, 8});
    tessel::test::ConsoleCapture console;
    // The optional number after the mode is the density. 0.25 is exact in binary, so the value
    // read back is not blurred by conversion.
    std::vector<t_atom> a{sym("exp2"), tessel::test::numbers({0.25})[0]};
    s.sendAtoms("glfog", a);
    GLfloat density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_EQ(integer(GL_FOG_MODE), GL_EXP2);
    EXPECT_FLOAT_EQ(density, 0.25f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(SketchGl, LoadMatrixReplacesTheFirstEntriesOfTheIdentity) {
    SketchObject s({8, 8});
    // The four numbers fill entries 0 to 3, which are the first column, as GL stores matrices by
    // columns. The rest stays identity: entry 4 is 0, and entries 5 and 15 are 1.
    s.send("glloadmatrix", {2, 3, 4, 5});
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(m[15], 1);
}

TEST(SketchGl, ImmediateGeometryAndClears) {
    SketchObject s({8, 8});
    // Without supersampling a sketch pixel is one GL pixel, so the picture has hard edges that can
    // be compared letter by letter.
    s.nofsaa();
    s.send("glcolor", {0, 0, 1});
    s.sendAtoms("glbegin", atoms({"triangle_strip"}));
    EXPECT_TRUE(s.x->insidebegin);
    // The order matters for a strip: top left, bottom left, top right, bottom right give two
    // triangles that together fill the half from y = 0 down to -1.
    s.send("glvertex", {-1, 0});
    s.send("glvertex", {-1, -1});
    s.send("glvertex", {1, 0});
    s.send("glvertex", {1, -1});
    // Each vertex moves the pen, so x is now that of the last one.
    EXPECT_EQ(s.x->penpos[0], 1.f);
    s.send("glend");
    EXPECT_FALSE(s.x->insidebegin);
    const std::string expected = "........\n"
                                 "........\n"
                                 "........\n"
                                 "........\n"
                                 "bbbbbbbb\n"
                                 "bbbbbbbb\n"
                                 "bbbbbbbb\n"
                                 "bbbbbbbb\n";
    EXPECT_EQ(s.picture(), expected);
    s.sendAtoms("glclear", atoms({"depth"}));
    EXPECT_EQ(s.picture(), expected) << "clearing depth keeps the colours";
    s.send("glclearcolor", {0, 1, 0, 1});
    // Without a name the clear includes the colours, and it uses the clear colour set just before.
    s.sendAtoms("glclear", {});
    EXPECT_EQ(s.ask("getpixel", {0, 7}), (std::vector<float>{0, 1, 0, 1}));
}

TEST(SketchGl, BindTextureIgnoresWhatIsNotASketchImage) {
    SketchObject s({8, 8}), other({8, 8});
    t_atom a;
    // A sketch is a valid object but not an image, so it is the harder case. An empty message and
    // a plain number must be ignored in the same way.
    atom_setobj(&a, other.x);
    s.sendAtoms("glbindtexture", {a});
    EXPECT_EQ(s.x->texturemade, 0);
    s.sendAtoms("glbindtexture", {});
    s.send("glbindtexture", {3});
    EXPECT_EQ(s.x->texturemade, 0);
}

} // namespace

namespace {

using tessel::test::SketchObject;

TEST(SketchGl, ErrorPendingAtTextureDeletionIsPostedWithItsLabel) {
    SketchObject s({8, 8});
    t_atom img;
    t_object *image = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("sketch_image"), 0, nullptr));
    atom_setobj(&img, image);
    s.sendAtoms("glbindtexture", {img});
    ASSERT_EQ(s.x->texturemade, 1);
    // GL keeps this error until somebody reads it. Nothing does before the resize deletes the
    // texture, and the check made there posts it under the label glDeleteTextures.
    s.send("glpopmatrix"); // underflows the modelview stack
    tessel::test::ConsoleCapture console;
    t_atom v;
    atom_setlong(&v, 16);
    // Changing the size rebuilds the sketch, which deletes the texture and clears both texturemade
    // and the buffer pointer.
    object_attr_setvalueof(s.x, gensym("size"), 1, &v);
    EXPECT_TRUE(console.contains("sketch - glDeleteTextures:: GL Error: Stack underflow"));
    EXPECT_EQ(s.x->texturemade, 0);
    EXPECT_EQ(s.x->texturebuffer, nullptr);
    // Binding did not hand the image over: the test made it and frees it here.
    freeobject(image);
}

TEST(SketchGl, DefaultModesAndDepth) {
    SketchObject s({16, 16});
    s.nofsaa();
    t_atom one;
    atom_setlong(&one, 1);
    // Mode 1 turns on depth testing and lighting at once, without a separate default message.
    object_attr_setvalueof(s.x, gensym("defaultmode"), 1, &one);
    EXPECT_EQ(s.x->mode, 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    t_atom rv{};
    s.send("depthatpixel", {8, 8}, &rv);
    EXPECT_FLOAT_EQ(float(atom_getfloat(&rv)), 1.f) << "a cleared depth buffer";
    // Covers the whole view at z = 0, between the near and far planes, so the depth at the centre
    // must drop below the cleared 1 but stay above 0.
    s.send("quad", {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0});
    s.send("depthatpixel", {8, 8}, &rv);
    EXPECT_LT(atom_getfloat(&rv), 1.0);
    EXPECT_GT(atom_getfloat(&rv), 0.0);
    s.send("default2d");
    EXPECT_EQ(s.x->mode, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Setting the quality rebuilds the sketch. The attribute above still asked for mode 1, but the
    // later default2d message counts, so the rebuilt sketch is in mode 0.
    object_attr_setvalueof(s.x, gensym("quality"), 1, &one);
    EXPECT_EQ(s.x->mode, 0) << "a rebuild returns to the last default state";
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

} // namespace
