// The scripted drawing object driven by message name: pixels it draws into
// its private surface, its relative frame, automatic fills, its queries and
// the errors it posts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/path_table.h"
#include "files/project_lookup.h"
#include "graphics/drawing_support.h"
#include "projects/project_services.h"
#include "support/temp_folder.h"
#include "support/console_capture.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/mgraphics.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace {

using tessel::test::argb;
using tessel::test::pixelAt;

// Numbers travel as float atoms, even sizes and on/off values, so the messages under test have to
// accept floats where a whole number is meant.
t_atom num(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
t_atom word(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// Owns one drawing object for the length of a test and talks to it by message name, as a script
// would. The arguments go to mgraphics_new unchanged: none or numbers give it a surface of its
// own, an object makes it draw on a context set later.
struct Drawing {
    explicit Drawing(std::vector<t_atom> args = {}) {
        x = reinterpret_cast<t_object *>(mgraphics_new(gensym("mgraphics"), long(args.size()), args.data()));
    }
    ~Drawing() { object_free(x); }
    // A copy would hold the same x, and the two destructors would free it twice.
    Drawing(const Drawing &) = delete;
    Drawing &operator=(const Drawing &) = delete;

    // Returns the error code of the call, 0 for success. The arguments are taken by value because
    // the call wants a pointer to atoms it may change. Leave rv null when the answer does not
    // matter.
    t_max_err send(const char *selector, std::vector<t_atom> args = {}, t_atom *rv = nullptr) {
        return object_method_typed(x, gensym(selector), int64_t(args.size()), args.data(), rv);
    }
    // Drops the error code, so a refused message shows only in the pixels, in a later query or on
    // the console.
    void draw(const char *selector, std::initializer_list<double> values = {}) {
        std::vector<t_atom> args;
        for (double v : values) args.push_back(num(v));
        send(selector, args);
    }
    // The numbers of a list answer.
    std::vector<double> ask(const char *selector, std::initializer_list<double> values = {}) {
        std::vector<t_atom> args;
        for (double v : values) args.push_back(num(v));
        t_atom rv{};
        // A failed query gives an empty vector, which no comparison with expected numbers can
        // mistake for an answer.
        if (send(selector, args, &rv) != 0) return {};
        auto *list = static_cast<t_atomarray *>(atom_getobj(&rv));
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(list, &ac, &av);
        std::vector<double> out;
        // The numbers are copied out before the list is freed, since av points at the list's own
        // atoms.
        for (int32_t i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
        // The answered list belongs to the caller, so each query frees the one it received.
        object_free(list);
        return out;
    }
    // Null when the object was made with an owner and so has no surface of its own; at() needs a
    // drawing that has one.
    t_jsurface *surface() { return static_cast<t_jsurface *>(object_method(x, gensym("get_surface_private"))); }
    uint32_t at(int px, int py) { return pixelAt(surface(), px, py); }
    void setSize(t_atom_long w, t_atom_long h) {
        t_atom_long v[2] = {w, h};
        object_attr_setlong_array(x, gensym("size"), 2, v);
    }

    t_object *x;
};

TEST(Mgraphics, SizesTheirPrivateSurfaceFromTheArguments) {
    struct Case {
        std::vector<t_atom> args;
        int w, h;
    };
    // Without arguments the surface is 64 by 64. Sizes below 1 are raised to 1, so (0, -5) gives 1
    // by 1. A single number serves for both sides, and two are width, then height.
    const Case cases[] = {{{}, 64, 64}, {{num(0), num(-5)}, 1, 1}, {{num(30)}, 30, 30}, {{num(20), num(8)}, 20, 8}};
    for (const Case &c : cases) {
        Drawing d(c.args);
        ASSERT_NE(d.x, nullptr);
        ASSERT_NE(d.surface(), nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(d.surface()), c.w);
        EXPECT_EQ(jgraphics_image_surface_get_height(d.surface()), c.h);
        t_atom_long size[2] = {0, 0};
        // The attribute has to report the corrected size, not the arguments: 1 and 1 for (0, -5).
        object_attr_getlong_array(d.x, gensym("size"), 2, size);
        EXPECT_EQ(size[0], c.w);
        EXPECT_EQ(size[1], c.h);
        EXPECT_EQ(object_attr_getlong(d.x, gensym("autosketch")), 1);
    }
}

TEST(Mgraphics, FillsARectangleAndStrokesALineToExactPixels) {
    Drawing d({num(40), num(40)});
    d.draw("set_source_rgba", {1, 0, 0, 1});
    // Starting at 10 with size 20, the rectangle covers pixels 10 to 29. Its edges lie on pixel
    // borders, so no pixel is partly covered and colours can be compared exactly; 9 and 30 are the
    // first ones outside.
    d.draw("rectangle", {10, 10, 20, 20});
    d.draw("fill");
    EXPECT_EQ(d.at(10, 10), argb(255, 255, 0, 0));
    EXPECT_EQ(d.at(29, 29), argb(255, 255, 0, 0));
    EXPECT_EQ(d.at(9, 10), 0u);
    EXPECT_EQ(d.at(30, 29), 0u);

    d.send("clear_surface");
    EXPECT_EQ(d.at(15, 15), 0u);
    d.draw("set_source_rgb", {0, 0, 1});
    // A width of 2 around y = 5 reaches from 4 to 6, which is exactly rows 4 and 5. A width of 1
    // would cover two rows by half and give blended colours.
    d.draw("set_line_width", {2});
    d.draw("move_to", {0, 5});
    d.draw("line_to", {40, 5});
    d.draw("stroke");
    EXPECT_EQ(d.at(20, 4), argb(255, 0, 0, 255));
    EXPECT_EQ(d.at(20, 5), argb(255, 0, 0, 255));
    EXPECT_EQ(d.at(20, 3), 0u);
    EXPECT_EQ(d.at(20, 6), 0u);
}

TEST(Mgraphics, AutofillFillsShapesAndLeavesNoPath) {
    for (bool autofill : {true, false}) {
        Drawing d({num(40), num(40)});
        // With autofill on, the rectangle message alone paints, in the default black, and uses up
        // the path. With it off, the surface stays empty and the path remains for the queries
        // below.
        object_attr_setlong(d.x, gensym("autofill"), autofill);
        d.draw("rectangle", {10, 10, 20, 20});
        EXPECT_EQ(d.at(15, 15), autofill ? argb(255, 0, 0, 0) : 0u);
        t_atom inside{};
        ASSERT_EQ(d.send("in_fill", {num(15), num(15)}, &inside), 0);
        EXPECT_EQ(atom_getlong(&inside), autofill ? 0 : 1) << "the path is left empty after a fill";
        if (!autofill) {
            // Extents are two corners, not a corner and a size: 10 + 20 = 30.
            EXPECT_EQ(d.ask("fill_extents"), (std::vector<double>{10, 10, 30, 30}));
        }
        // Needed for the pass without autofill, where the rectangle is still in the path and would
        // make the right edge 30 instead of 10.
        d.draw("new_path");
        d.draw("curve_to", {0, 0, 5, 5, 10, 0});
        // A right edge of 10 shows that the curve is still in the path while autofill is on.
        EXPECT_EQ(d.ask("fill_extents")[2], 10) << "curves never fill by themselves";
    }
}

TEST(Mgraphics, RelativeCoordinatesMapASideTwoSquareWithYUp) {
    Drawing d({num(200), num(100)});
    // Draws in relative coordinates but reads the point back in pixels, so a conversion that is
    // wrong in both directions cannot cancel itself out. The mode is left off afterwards.
    auto pixelsOf = [&d](const char *selector, std::initializer_list<double> values) {
        object_attr_setlong(d.x, gensym("relative_coords"), 1);
        d.draw(selector, values);
        object_attr_setlong(d.x, gensym("relative_coords"), 0);
        return d.ask("get_current_point");
    };
    // The frame's origin is the centre, (100, 50), and one unit is half the height, 50 pixels. The
    // width of 200 therefore spans -2 to 2, and (-2, 1) is the top left corner: 100 - 2 * 50 = 0
    // and 50 - 1 * 50 = 0.
    EXPECT_EQ(pixelsOf("move_to", {0, 0}), (std::vector<double>{100, 50}));
    EXPECT_EQ(pixelsOf("line_to", {-2, 1}), (std::vector<double>{0, 0}));
    EXPECT_EQ(pixelsOf("rel_line_to", {0, -1}), (std::vector<double>{0, 50})) << "down by H/2";

    object_attr_setlong(d.x, gensym("relative_coords"), 1);
    // The same point read back the other way: (0 - 100) / 50 = -2 and (50 - 50) / 50 = 0.
    EXPECT_EQ(d.ask("get_current_point"), (std::vector<double>{-2, 0}));
    // A translation is a distance, so it is multiplied by 50 but not moved to the centre. Its y
    // also keeps its sign: 1 becomes 50 pixels down, unlike the y of a point.
    d.draw("translate", {0, 1});
    object_attr_setlong(d.x, gensym("relative_coords"), 0);
    EXPECT_EQ(d.ask("get_matrix"), (std::vector<double>{1, 0, 0, 1, 0, 50})) << "translations are not inverted";

    object_attr_setlong(d.x, gensym("relative_coords"), 1);
    // Only the two offsets are converted, times 50 on the way in and divided by 50 on the way out.
    // The matrix replaces the translation made above.
    d.draw("set_matrix", {1, 0, 0, 1, 1, 1});
    EXPECT_EQ(d.ask("get_matrix"), (std::vector<double>{1, 0, 0, 1, 1, 1}));
    object_attr_setlong(d.x, gensym("relative_coords"), 0);
    EXPECT_EQ(d.ask("get_matrix"), (std::vector<double>{1, 0, 0, 1, 50, 50}));
}

TEST(Mgraphics, AnOwnedObjectDrawsOnTheContextItIsGiven) {
    tessel::test::Canvas canvas(20, 20);
    t_object *owner = reinterpret_cast<t_object *>(mgraphics_new(gensym("mgraphics"), 0, nullptr));
    t_atom ownerAtom;
    atom_setobj(&ownerAtom, owner);
    {
        // The inner scope ends this drawing before its owner and the canvas, so the check after it
        // sees what its destruction did to the context.
        Drawing d({ownerAtom});
        EXPECT_EQ(d.surface(), nullptr);
        tessel::test::ConsoleCapture console;
        // With neither a surface nor a context, the message has nowhere to draw and posts an
        // error.
        d.draw("move_to", {1, 1});
        EXPECT_TRUE(console.contains("mgraphics: no jgraphics context"));

        object_attr_setobj(d.x, gensym("jgraphics"), canvas.g);
        object_attr_setlong(d.x, gensym("relative_coords"), 1);
        // No size was set: the relative frame has no height, so numbers pass.
        d.draw("move_to", {3, 4});
        EXPECT_EQ(d.ask("get_current_point"), (std::vector<double>{3, 4}));
        // With a height of 20 one unit is 10 pixels and the centre is (10, 10). The rectangle
        // below then starts at pixel (0, 0) and is 10 by 10, so (4, 4) is inside and (12, 12) is
        // not.
        d.setSize(20, 20);
        d.draw("rectangle", {-1, 1, 1, 1});
        d.draw("fill");
        EXPECT_EQ(canvas.at(4, 4), argb(255, 0, 0, 0));
        EXPECT_EQ(canvas.at(12, 12), 0u);
    }
    EXPECT_NE(jgraphics_get_target(canvas.g), nullptr) << "an owned object releases nothing";
    object_free(owner);
}

TEST(Mgraphics, PostsItsErrorsAndReadsBadNumbersAsZero) {
    Drawing d({num(20), num(20)});
    tessel::test::ConsoleCapture console;
    // Four numbers are one too few for arc: the second angle is absent.
    d.draw("arc", {0, 0, 5, 0});
    EXPECT_TRUE(console.contains("mgraphics: not enough arguments for arc"));
    d.send("move_to", {word("foo"), num(3)});
    EXPECT_TRUE(console.contains("foo: bad number"));
    // Only the bad argument is replaced: the word reads as 0, the 3 beside it is kept, and the
    // move still takes place.
    EXPECT_EQ(d.ask("get_current_point"), (std::vector<double>{0, 3}));
    // 1e-310 lies below the smallest normal double, about 2.2e-308.
    d.send("move_to", {num(1e-310), num(INFINITY)});
    EXPECT_EQ(d.ask("get_current_point"), (std::vector<double>{0, 0})) << "denormals and infinities read as 0";
    t_atom rv{};
    // A query short of arguments has no answer to give, so it fails with -1 as well as posting.
    EXPECT_EQ(d.send("in_fill", {num(1)}, &rv), -1);
    EXPECT_TRUE(console.contains("mgraphics: in_fill needs x and y args"));
}

TEST(Mgraphics, LineSettingsByWord) {
    Drawing d;
    struct Case {
        const char *selector, *query, *in, *out;
    };
    // The order of the cases matters because they share one drawing. The unknown word "wobbly"
    // comes after "square" and "x" after "round", so the answers "butt" and "miter" show that an
    // unknown word selects the default instead of keeping the previous setting.
    const Case cases[] = {
        {"set_line_cap", "get_line_cap", "round", "round"}, {"set_line_cap", "get_line_cap", "square", "square"},
        {"set_line_cap", "get_line_cap", "wobbly", "butt"}, {"set_line_join", "get_line_join", "bevel", "bevel"},
        {"set_line_join", "get_line_join", "round", "round"}, {"set_line_join", "get_line_join", "x", "miter"},
    };
    for (const Case &c : cases) {
        d.send(c.selector, {word(c.in)});
        t_atom rv{};
        ASSERT_EQ(d.send(c.query, {}, &rv), 0);
        EXPECT_STREQ(atom_getsym(&rv)->s_name, c.out) << c.selector << " " << c.in;
    }
    d.draw("set_line_width", {3.5});
    t_atom rv{};
    // The width is answered as a plain number, not as a list, so it is read through send and not
    // ask.
    ASSERT_EQ(d.send("get_line_width", {}, &rv), 0);
    EXPECT_EQ(atom_getfloat(&rv), 3.5);
}

TEST(Mgraphics, ListsTheInstalledFontFamilies) {
    Drawing d;
    t_atom rv{};
    ASSERT_EQ(d.send("getfontlist", {}, &rv), 0);
    auto *list = static_cast<t_atomarray *>(atom_getobj(&rv));
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(list, &ac, &av);
    // The fonts depend on the machine, so only the bounds and the type of the entries are checked.
    // At least one installed family is required.
    EXPECT_GT(ac, 0);
    EXPECT_LE(ac, 512);
    for (int32_t i = 0; i < ac; ++i) EXPECT_EQ(atom_gettype(av + i), ATOMTYPE_SYM);
    object_free(list);
}

TEST(Mgraphics, DashesAreSetAndRemoved) {
    Drawing d({num(40), num(10)});
    // Four pixels drawn and four left out, from x = 0: the first dash covers pixels 0 to 3 and the
    // gap 4 to 7, so 1 is painted and 6 is not.
    d.draw("set_dash", {4, 4});
    d.draw("set_line_width", {2});
    d.draw("move_to", {0, 5});
    d.draw("line_to", {40, 5});
    d.draw("stroke");
    EXPECT_NE(d.at(1, 5), 0u);
    EXPECT_EQ(d.at(6, 5), 0u) << "in the gap";
    d.send("clear_surface");
    // Zero lengths turn dashing off. The line width of 2 is still in effect, so the same line now
    // covers pixel 6 too.
    d.draw("set_dash", {0, 0});
    d.draw("move_to", {0, 5});
    d.draw("line_to", {40, 5});
    d.draw("stroke");
    EXPECT_NE(d.at(6, 5), 0u) << "solid again";
}

// An object the drawing answered, owned by the test.
t_object *answered(Drawing &d, const char *selector, std::vector<t_atom> args = {}) {
    t_atom rv{};
    // Starts as a null object, so a message that succeeds without giving an answer also returns
    // null. A failed call or an answer of another type does the same.
    atom_setobj(&rv, nullptr);
    if (d.send(selector, args, &rv) != 0 || atom_gettype(&rv) != ATOMTYPE_OBJ) return nullptr;
    return static_cast<t_object *>(atom_getobj(&rv));
}

TEST(MgraphicsObjects, AGradientPatternIsASourceWhoseEndsArePainted) {
    Drawing d({num(20), num(4)});
    t_object *p = answered(d, "pattern_create_linear", {num(0), num(0), num(20), num(0)});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("mgraphics_pattern"));
    // A stop is its position from 0 to 1, then red, green, blue and alpha. The temporary vector
    // lives until the end of the full statement, so its data stays valid during the call.
    object_method_typed(p, gensym("add_color_stop_rgba"), 5, std::vector<t_atom>{num(0), num(1), num(0), num(0), num(1)}.data(), nullptr);
    object_method_typed(p, gensym("add_color_stop_rgba"), 5, std::vector<t_atom>{num(1), num(0), num(0), num(1), num(1)}.data(), nullptr);
    d.send("set_source", {[&] {
               t_atom a;
               atom_setobj(&a, p);
               return a;
           }()});
    d.draw("paint");
    // The context holds its own reference: the object may go first.
    object_free(p);
    // Pixel centres lie half a pixel in: 0.5 / 20 is 2.5 % along the gradient, so red is about 249
    // and blue about 6. The bounds 230 and 25 leave room for rounding.
    const uint32_t left = d.at(0, 2), right = d.at(19, 2);
    EXPECT_GT((left >> 16) & 0xFF, 230u) << "red at the start";
    EXPECT_LT(left & 0xFF, 25u);
    EXPECT_GT(right & 0xFF, 230u) << "blue at the end";
    EXPECT_LT((right >> 16) & 0xFF, 25u);
}

TEST(MgraphicsObjects, PatternMessagesAnswerTheirTypeExtendAndMatrix) {
    Drawing d;
    t_object *p = answered(d, "pattern_create_radial", {num(0), num(0), num(1), num(0), num(0), num(5)});
    ASSERT_NE(p, nullptr);
    t_atom rv{};
    ASSERT_EQ(object_method_typed(p, gensym("get_type"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getsym(&rv), gensym("radial"));
    t_atom w = word("sideways");
    object_method_typed(p, gensym("set_extend"), 1, &w, nullptr);
    ASSERT_EQ(object_method_typed(p, gensym("get_extend"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getsym(&rv), gensym("none")) << "an unknown word is no extension";
    // A single number scales x only; the missing y factor counts as 1, so that the pattern is not
    // flattened.
    t_atom two = num(2);
    object_method_typed(p, gensym("scale"), 1, &two, nullptr);
    ASSERT_EQ(object_method_typed(p, gensym("get_matrix"), 0, nullptr, &rv), 0);
    auto *list = static_cast<t_atomarray *>(atom_getobj(&rv));
    int32_t ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(list, &ac, &av);
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(atom_getfloat(av), 2) << "scaled by (2, 1)";
    // The list is in the order xx, yx, xy, yy, x0, y0, so index 3 is the y scale.
    EXPECT_EQ(atom_getfloat(av + 3), 1);
    object_free(list);
    EXPECT_EQ(object_method(p, gensym("get_surface_private")), nullptr) << "not a surface pattern";
    object_free(p);
    // An empty pattern answers nothing.
    t_object *empty = static_cast<t_object *>(object_new(gensym("nobox"), gensym("mgraphics_pattern")));
    ASSERT_NE(empty, nullptr);
    // The type query reports failure here, so rv must not be read afterwards.
    EXPECT_EQ(object_method_typed(empty, gensym("get_type"), 0, nullptr, &rv), -1);
    object_free(empty);
}

TEST(MgraphicsObjects, AColourlessPatternIsNoPatternAndAPartialOneIsCompleted) {
    Drawing d;
    t_atom rv{};
    atom_setobj(&rv, nullptr);
    // The message itself succeeds, so a caller has to look at the object and not only at the error
    // code.
    EXPECT_EQ(d.send("pattern_create_rgba", {}, &rv), 0);
    EXPECT_EQ(atom_getobj(&rv), nullptr) << "no arguments, no pattern";
    // The single 1 is red; green and blue become 0 and alpha 1, which makes an opaque red.
    t_object *p = answered(d, "pattern_create_rgba", {num(1)});
    ASSERT_NE(p, nullptr) << "missing values are 0, 0, 1";
    object_free(p);
}

// Zeros, then the relative frame's conversion, as without a context.
TEST(Mgraphics, AnEmptyPathHasNoExtents) {
    for (bool relative : {false, true}) {
        Drawing d({num(40), num(20)});
        object_attr_setlong(d.x, gensym("relative_coords"), relative ? 1 : 0);
        // The shift must not show in the answer: mapped back through the matrix, zeros would
        // become -5.
        d.draw("translate", {5, 5});
        // On a 40 by 20 surface the centre is (20, 10) and one unit is 10 pixels, so pixel (0, 0)
        // reads as (0 - 20) / 10 = -2 and (10 - 0) / 10 = 1.
        EXPECT_EQ(d.ask("fill_extents"), relative ? (std::vector<double>{-2, 1, -2, 1}) : (std::vector<double>{0, 0, 0, 0}))
            << (relative ? "relative" : "pixels");
    }
}

TEST(MgraphicsObjects, ACopiedPathIsAppendedAndFilled) {
    Drawing d({num(20), num(20)});
    d.draw("rectangle", {2, 2, 6, 6});
    t_object *path = answered(d, "copy_path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(object_classname(path), gensym("mgraphics_path"));
    // Empties the drawing's own path, so what is filled later can only come from the copy, which
    // new_path does not touch.
    d.draw("new_path");
    // The copied rectangle runs from 2 to 8; moved by 10 it covers 12 to 18. Pixel (14, 14) is
    // then inside, and (4, 4) would be painted only if the matrix were ignored.
    d.draw("translate", {10, 10});
    t_atom a;
    atom_setobj(&a, path);
    d.send("append_path", {a});
    d.draw("set_source_rgba", {0, 0, 1, 1});
    d.draw("fill");
    EXPECT_EQ(d.at(14, 14), tessel::test::kBlue) << "appended under the current matrix";
    EXPECT_EQ(d.at(4, 4), 0u);
    object_free(path);
}

TEST(MgraphicsObjects, AGroupPoppedAsAPatternPaintsWhatWasDrawnInIt) {
    Drawing d({num(10), num(10)});
    // From here to pop_group, drawing is collected apart from the surface, which is why the pixel
    // checked before paint is still 0.
    d.draw("push_group");
    d.draw("set_source_rgba", {0, 1, 0, 1});
    d.draw("rectangle", {0, 0, 5, 10});
    d.draw("fill");
    t_object *group = answered(d, "pop_group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(d.at(2, 2), 0u) << "nothing on the surface yet";
    t_atom a;
    atom_setobj(&a, group);
    d.send("set_source", {a});
    d.draw("paint");
    EXPECT_EQ(d.at(2, 2), tessel::test::kGreen);
    // The group covers only x below 5, and painting it leaves the rest transparent.
    EXPECT_EQ(d.at(7, 2), 0u);
    object_free(group);
}

TEST(MgraphicsObjects, SvgMarkupIsDrawnWithItsColourMap) {
    const char *markup = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                         "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
    // The markup stands where a file name otherwise would; the object takes either in its first
    // argument.
    t_atom m = word(markup);
    t_object *svg = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("mgraphics_svg"), 1, &m));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(object_attr_getlong(svg, gensym("loaded")), 1);
    float size[2] = {};
    // The call returns the number of values it wrote, here width and height.
    EXPECT_EQ(object_attr_getfloat_array(svg, gensym("size"), 2, size), 2);
    EXPECT_EQ(size[0], 10);
    EXPECT_EQ(size[1], 10);
    Drawing d({num(10), num(10)});
    t_atom a;
    atom_setobj(&a, svg);
    d.send("svg_render", {a});
    EXPECT_EQ(d.at(5, 5), tessel::test::kRed);
    // Seven numbers are not a colour pair; eight recolour the drawing only.
    std::vector<t_atom> pair{num(1), num(0), num(0), num(1), num(0), num(0), num(1), num(1)};
    object_method_typed(svg, gensym("mapcolor"), 7, pair.data(), nullptr);
    d.send("clear_surface");
    d.send("svg_render", {a});
    EXPECT_EQ(d.at(5, 5), tessel::test::kRed);
    object_method_typed(svg, gensym("mapcolor"), 8, pair.data(), nullptr);
    d.send("clear_surface");
    d.send("svg_render", {a});
    EXPECT_EQ(d.at(5, 5), tessel::test::kBlue);
    // Drops the map, and the next render is red again.
    object_method(svg, gensym("mapreset"));
    d.send("clear_surface");
    d.send("svg_render", {a});
    EXPECT_EQ(d.at(5, 5), tessel::test::kRed) << "the document kept its own colours";
    object_free(svg);
}

// A project in effect stands between the loading container and the search
// path: a file it alone holds is found.
namespace svg_project {
// The lookup is a pair of plain functions that carry no data of their own, so the folder is kept
// here, where locate can read it.
t_pathid folder = 0;
// Any non-null pointer says that a project is in effect. This one is only a token: locate ignores
// the object it is handed, and it must not be used as one.
t_object *current() { return reinterpret_cast<t_object *>(&folder); }
int16_t locate(t_object *, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *, int16_t, int32_t) {
    // 0 means found and 1 not found; path and type are filled in only when the file is found.
    if (std::string(name) != "only-in-project.svg") return 1;
    *path = folder;
    *type = 0;
    return 0;
}
} // namespace svg_project

TEST(MgraphicsObjects, AnSvgFileIsSoughtThroughTheProjectInEffect) {
    tessel::test::TempFolder dir("tessel-svg-project");
    ASSERT_TRUE(dir.made());
    dir.write("only-in-project.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\"/>");
    // Set before the lookup is installed, because locate hands this id out as the place of the
    // file.
    svg_project::folder = tessel::files::pathTableAdd(dir.path().string());
    const tessel::files::ProjectLookup project{svg_project::current, svg_project::locate};
    tessel::files::installProjectLookup(&project);
    t_atom name = word("only-in-project.svg");
    t_object *svg = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("mgraphics_svg"), 1, &name));
    // Comes before the assertion, which leaves the test at once when it fails. The lookup was
    // installed by address and is a local variable, so it must be replaced before the test ends.
    tessel::projects::project_installlookup();
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(object_attr_getlong(svg, gensym("loaded")), 1);
    object_free(svg);
    path_removepath(svg_project::folder);
}

TEST(MgraphicsObjects, AnSvgFileThatIsNowhereLeavesAnEmptyObject) {
    tessel::test::ConsoleCapture console;
    t_atom name = word("no-such-drawing.svg");
    t_object *svg = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("mgraphics_svg"), 1, &name));
    // A missing file is not a failed creation: the object exists, with loaded at 0, and must still
    // be freed.
    ASSERT_NE(svg, nullptr);
    EXPECT_TRUE(console.contains("could not locate svg file: no-such-drawing.svg"));
    EXPECT_EQ(object_attr_getlong(svg, gensym("loaded")), 0);
    // Starts at 1 so that a 0 read afterwards was written by the attribute.
    float size[2] = {1, 1};
    object_attr_getfloat_array(svg, gensym("size"), 2, size);
    EXPECT_EQ(size[0], 0);
    Drawing d({num(4), num(4)});
    t_atom a;
    atom_setobj(&a, svg);
    d.send("svg_render", {a}); // draws nothing, and does not fail
    EXPECT_EQ(d.at(1, 1), 0u);
    object_free(svg);
}

} // namespace
