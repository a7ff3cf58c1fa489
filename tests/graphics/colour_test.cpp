/*
 * Checks colours as they move between four doubles, packed 32-bit words, atoms, object attributes
 * and named interface colours. The packed word is the common yardstick: many results are turned
 * into one and compared with a word built by argb. The attribute tests use a small object class
 * whose three colour fields differ in their setters, registered once on first use. The fixture
 * gives each of those tests its own object, so values and aliases set in one do not reach the
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "app/interface_colours.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// Puts alpha in the top byte, then red, green and blue, so argb(255, 0, 0, 255) is 0xff0000ff.
// Arguments must lie in 0 to 255, or they spill into the neighbouring channel. Casting before the
// shift keeps 255 << 24 out of signed arithmetic.
uint32_t argb(int a, int r, int g, int b) { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

struct Channels {
    t_jrgba in;
    uint32_t word;
};

TEST(Colour, ChannelsAreClampedOnTheirOwnAndRoundedHalvesUp) {
    // A channel is scaled by 255 and rounded: 0.5 gives 127.5 and becomes 128, 2.5 / 255 becomes
    // 3, and half a step becomes 1. Out-of-range values stop at 0 or 255, infinities included, and
    // NaN gives 0.
    const Channels cases[] = {
        {{0.5, 1.2, -0.1, 1}, argb(255, 128, 255, 0)},
        {{0, 0, 0, 0}, argb(0, 0, 0, 0)},
        {{1.0 / 255 * 0.5, 2.5 / 255, 1, 0.5}, argb(128, 1, 3, 255)},
        {{NAN, INFINITY, -INFINITY, 0.2}, argb(51, 0, 255, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(jgraphics_colour_from_rgba(c.in.red, c.in.green, c.in.blue, c.in.alpha), c.word);
        EXPECT_EQ(jrgba_to_colour(&c.in), c.word);
    }
    // Unpacking divides by 255, so the byte 51 comes back as 0.2.
    t_jrgba back = jrgba_from_colour(argb(255, 51, 0, 255));
    EXPECT_DOUBLE_EQ(back.red, 0.2);
    EXPECT_DOUBLE_EQ(back.green, 0.0);
    EXPECT_DOUBLE_EQ(back.blue, 1.0);
    EXPECT_DOUBLE_EQ(back.alpha, 1.0);
}

TEST(Colour, ArithmeticWorksInBytes) {
    t_jrgba white{1, 1, 1, 1}, black{0, 0, 0, 1}, out{};
    // An amount of 1 halves 255 to 127.5, which is held as the byte 127. The expected value is
    // therefore 127 / 255 and not 0.5, and alpha is unaffected.
    jgraphics_jrgba_darker(&out, &white, 1);
    EXPECT_DOUBLE_EQ(out.red, 127 / 255.0);
    EXPECT_DOUBLE_EQ(out.alpha, 1.0);
    jgraphics_jrgba_brighter(&out, &black, 1);
    EXPECT_DOUBLE_EQ(out.green, 127 / 255.0);

    t_jrgba c = white;
    // The sign picks the direction: -1 matches darker by 1, and 1 matches brighter by 1. The
    // colour is changed in place.
    jgraphics_jrgba_set_brightness(&c, -1);
    EXPECT_DOUBLE_EQ(c.blue, 127 / 255.0);
    c = black;
    jgraphics_jrgba_set_brightness(&c, 1);
    EXPECT_DOUBLE_EQ(c.blue, 127 / 255.0);

    // The byte sum decides: (128, 128, 128) sums to 384 and gets black.
    t_jrgba grey{128 / 255.0, 128 / 255.0, 128 / 255.0, 1}, darkish{127 / 255.0, 128 / 255.0, 128 / 255.0, 1};
    jgraphics_jrgba_contrasting(&out, &grey, 1);
    EXPECT_EQ(jrgba_to_colour(&out), argb(255, 0, 0, 0));
    // One byte less makes the sum 383, which falls on the other side and gets white.
    jgraphics_jrgba_contrasting(&out, &darkish, 1);
    EXPECT_EQ(jrgba_to_colour(&out), argb(255, 255, 255, 255));

    t_jrgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // Positions outside 0 to 1 are held at the ends, so -3 gives the first colour and 7 the
    // second.
    jgraphics_jrgba_interpolate(&out, &red, &blue, -3);
    EXPECT_EQ(jrgba_to_colour(&out), jrgba_to_colour(&red));
    jgraphics_jrgba_interpolate(&out, &red, &blue, 7);
    EXPECT_EQ(jrgba_to_colour(&out), jrgba_to_colour(&blue));

    t_jrgba halfBlue{0, 0, 1, 0.5};
    jgraphics_jrgba_overlay(&out, &white, &halfBlue);
    // Half-covering blue leaves about half of white's red; the tolerance of two byte steps allows
    // for rounding. Blue is full in both colours, so it stays exact.
    EXPECT_NEAR(out.red, 0.5, 2.0 / 255);
    EXPECT_DOUBLE_EQ(out.blue, 1.0);

    double h = 0, s = 0, b = 0;
    jgraphics_jrgba_fromhsb(&out, 0.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(jrgba_to_colour(&out), argb(255, 255, 0, 0));
    jgraphics_jrgba_gethsb(&blue, &h, &s, &b);
    // Hue is a fraction of the colour circle: blue lies at 240 of 360 degrees, or 2/3.
    EXPECT_NEAR(h, 2.0 / 3, 1e-3);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(b, 1.0);
}

TEST(Colour, ValuesCopyCompareAndCrossAtoms) {
    // The comparison uses the doubles themselves: these two would pack to the same word, yet they
    // count as different. A result of 1 means equal.
    t_jrgba a{0.5, 0, 0, 1}, b{0.5000001, 0, 0, 1};
    EXPECT_EQ(jrgba_compare(&a, &b), 0);
    EXPECT_EQ(jrgba_compare(&a, &a), 1);
    EXPECT_EQ(jrgba_compare(&a, nullptr), 0);
    // A null source leaves the destination as it was.
    jrgba_copy(&b, nullptr);
    EXPECT_EQ(b.red, 0.5000001);
    jrgba_copy(&b, &a);
    EXPECT_EQ(jrgba_compare(&a, &b), 1);

    t_atom atoms[4];
    jrgba_to_atoms(&a, nullptr); // nothing to write into
    jrgba_to_atoms(&a, atoms);
    EXPECT_EQ(atoms[0].a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(atom_getfloat(&atoms[3]), 1.0);

    t_jrgba c{9, 9, 9, 9};
    // Fewer than three atoms are refused before anything is written, so c keeps its 9s.
    EXPECT_EQ(atoms_to_jrgba(2, atoms, &c), -1);
    EXPECT_EQ(c.red, 9);
    // An integer atom is accepted beside floats, and with three atoms alpha defaults to 1.
    atom_setlong(&atoms[2], 1);
    EXPECT_EQ(atoms_to_jrgba(3, atoms, &c), 0);
    EXPECT_EQ(c.red, 0.5);
    EXPECT_EQ(c.blue, 1.0);
    EXPECT_EQ(c.alpha, 1.0);

    t_jrgba wild{-1, 2, 0.5, NAN};
    jgraphics_clip_rgba(&wild);
    EXPECT_EQ(wild.red, 0);
    EXPECT_EQ(wild.green, 1);
    EXPECT_EQ(wild.blue, 0.5);
}

// The object header must come first, since the code casts between the object and the whole struct.
// Each colour is reached by its offset as four doubles in a row, so the field order of t_jrgba is
// also the atom order.
struct Swatch {
    t_object ob;
    t_jrgba color;
    t_jrgba framed;
    t_jrgba styled;
};

t_class *swatchClass() {
    // The static runs the registration once, whichever test asks for the class first.
    static t_class *c = [] {
        t_class *k = class_new("graphics_test_swatch", nullptr, nullptr, int32_t(sizeof(Swatch)), nullptr, 0);
        class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr,
                                               reinterpret_cast<method>(jgraphics_attr_setrgba), 0,
                                               int32_t(offsetof(Swatch, color))));
        class_addattr(k, attr_offset_array_new("framed", gensym("float64"), 4, 0, nullptr,
                                               reinterpret_cast<method>(jgraphics_attr_setrgb_alias), 0,
                                               int32_t(offsetof(Swatch, framed))));
        class_addattr(k, attr_offset_array_new("styled", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Swatch, styled))));
        // Gives "styled" a style attribute of its own, which the alias test below builds on.
        class_attr_addattr_parse(k, "styled", "style", gensym("long"), 0, "1");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// GoogleTest builds a new fixture for each test, so the object is allocated before the body and
// freed after it.
struct SwatchFixture : ::testing::Test {
    Swatch *swatch = static_cast<Swatch *>(object_alloc(swatchClass()));
    ~SwatchFixture() override { object_free(swatch); }
    t_object *ob() { return &swatch->ob; }
};

TEST_F(SwatchFixture, TheColourSetterStoresFourDoublesUnclampedWithAlphaOne) {
    t_atom in[3];
    // Values outside 0 to 1 are stored as they come; limiting is left to the conversion into a
    // packed word.
    atom_setfloat(&in[0], 1.5);
    atom_setfloat(&in[1], -0.25);
    atom_setlong(&in[2], 0);
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("color"), 3, in), 0);
    EXPECT_EQ(swatch->color.red, 1.5);
    EXPECT_EQ(swatch->color.green, -0.25);
    EXPECT_EQ(swatch->color.alpha, 1.0);

    t_jrgba got{};
    EXPECT_EQ(object_attr_getjrgba(ob(), gensym("color"), &got), 0);
    EXPECT_EQ(got.red, 1.5);
    t_jrgba set{0.25, 0.5, 0.75, 0.5};
    EXPECT_EQ(object_attr_setjrgba(ob(), gensym("color"), &set), 0);
    EXPECT_EQ(swatch->color.alpha, 0.5);
    t_jtoolkitcolour word = 0;
    EXPECT_EQ(object_attr_gettoolkitcolour(&word, ob(), "color"), 0);
    // 0.25 scales to 63.75 and gives 64, 0.75 scales to 191.25 and gives 191, and both halves give
    // 128.
    EXPECT_EQ(word, argb(128, 64, 128, 191));
    // An unknown attribute reports an error and leaves the earlier word in place.
    EXPECT_NE(object_attr_gettoolkitcolour(&word, ob(), "nosuch"), 0);
    EXPECT_EQ(word, argb(128, 64, 128, 191));
    EXPECT_NE(object_attr_getjrgba(ob(), gensym("nosuch"), &got), 0);
}

TEST_F(SwatchFixture, TheIntegerSetterDividesByTwoFiftyFiveAndClamps) {
    t_atom in[2];
    // 300 / 255 is above 1 and stops at 1, while -5 stops at 0. With two atoms, the missing blue
    // becomes 0 and alpha 1.
    atom_setlong(&in[0], 300);
    atom_setlong(&in[1], -5);
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("framed"), 2, in), 0);
    EXPECT_EQ(swatch->framed.red, 1.0);
    EXPECT_EQ(swatch->framed.green, 0.0);
    EXPECT_EQ(swatch->framed.blue, 0.0);
    EXPECT_EQ(swatch->framed.alpha, 1.0);
}

TEST_F(SwatchFixture, AnAliasOfAStyledAttributeSetsThatAttribute) {
    // The alias is attached to this object and not to the class, so other swatches keep a plain
    // "color".
    object_attr_addattr_parse(ob(), "color", "alias", gensym("symbol"), 0, "styled");
    t_atom in[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(&in[i], 0.25 * (i + 1));
    EXPECT_EQ(object_attr_setvalueof(ob(), gensym("color"), 4, in), 0);
    EXPECT_EQ(swatch->styled.red, 0.25);
    EXPECT_EQ(swatch->styled.alpha, 1.0);
    // The value went to the alias target alone; the object's own field still holds its initial 0.
    EXPECT_EQ(swatch->color.red, 0.0);
}

TEST(Colour, NamedInterfaceColoursGiveOneOrTwoShades) {
    t_symbol *pair = gensym("graphics_test_pair"), *solid = gensym("graphics_test_solid");
    tessel::app::interfaceColourDefine(pair, {1, 0.5, 0.25, 1}, {0.1, 0.2, 0.3, 0.5}, 0);
    tessel::app::interfaceColourDefine(solid, {0, 0, 1, 1}, {1, 1, 1, 1}, JCOLOR_FLAG_SOLID);
    t_jtoolkitcolour first = 7, second = 7;
    jcolor_gettoolkitcolourpair(gensym("graphics_test_none"), &first, &second);
    // An unknown name writes nothing, so the 7 survives.
    EXPECT_EQ(first, 7u);
    // Channels are truncated, not rounded: 0.5 gives 127.
    jcolor_gettoolkitcolourpair(pair, &first, &second);
    EXPECT_EQ(first, argb(255, 255, 127, 63));
    // 0.1 scales to 25.5 and is cut to 25, and 0.3 to 76. Alpha differs: 0.5 gives 128 here.
    EXPECT_EQ(second, argb(128, 25, 51, 76));
    second = 7;
    jcolor_gettoolkitcolourpair(solid, &first, &second);
    EXPECT_EQ(first, argb(255, 0, 0, 255));
    // A solid colour has one shade, so the second output is not written.
    EXPECT_EQ(second, 7u);
    jcolor_gettoolkitcolour(pair, &first);
    EXPECT_EQ(first, argb(255, 255, 127, 63));
}

} // namespace
