// Geometry and colours through attributes, dictionaries and atoms, and the
// colour tables.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/conversions.h"

namespace {

// The object header has to be the first member, because the kernel treats a pointer to the Shape
// as a pointer to its t_object. The arrays hold four, five and two values: the right size for a
// rect or colour, one too many, and the size of a point.
struct Shape {
    t_object ob;
    double rect[4];
    double five[5];
    double pair[2];
};

t_class *shapeClass() {
    // The static local runs the lambda on the first call only, so the class is built and
    // registered once and each later call returns the same pointer.
    static t_class *c = [] {
        t_class *k = class_new("conversions_test_shape", nullptr, nullptr, int32_t(sizeof(Shape)), nullptr, 0);
        t_symbol *f64 = gensym("float64");
        class_addattr(k, attr_offset_array_new("rect", f64, 4, 0, nullptr, nullptr, 0, offsetof(Shape, rect)));
        class_addattr(k, attr_offset_array_new("five", f64, 5, 0, nullptr, nullptr, 0, offsetof(Shape, five)));
        class_addattr(k, attr_offset_array_new("pair", f64, 2, 0, nullptr, nullptr, 0, offsetof(Shape, pair)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class Conversions : public ::testing::Test {
protected:
    void SetUp() override { shape_ = static_cast<Shape *>(object_alloc(shapeClass())); }
    void TearDown() override { object_free(shape_); }
    t_object *obj() { return &shape_->ob; }
    Shape *shape_ = nullptr;
};

} // namespace

TEST_F(Conversions, AttributeWritesRoundToSinglePrecision) {
    // 0.1 and 0.3 have no exact single-precision form, so storing them changes the doubles: 0.1
    // becomes about 0.100000001490116. 300.5 is exact in single precision and reads back
    // unchanged.
    t_rect r{0.1, 2.0, 300.5, 0.3};
    ASSERT_EQ(object_attr_set_rect(obj(), gensym("rect"), &r), 0);
    EXPECT_EQ(shape_->rect[0], double(0.1f));
    EXPECT_EQ(shape_->rect[3], double(0.3f));
    t_rect back{};
    ASSERT_EQ(object_attr_get_rect(obj(), gensym("rect"), &back), 0);
    EXPECT_EQ(back.width, 300.5);

    t_jrgba c{0.1, 0.2, 0.3, 1.0};
    ASSERT_EQ(object_attr_setcolor(obj(), gensym("rect"), &c), 0);
    EXPECT_NEAR(shape_->rect[0], 0.100000001490116, 1e-15);
}

TEST_F(Conversions, AttributeReadsNeedExactlyTheTypesValues) {
    t_rect r{1, 2, 3, 4};
    // Five values are too many for a rect and two are too few. Both are refused, so the read
    // doesn't settle for the first four.
    EXPECT_EQ(object_attr_get_rect(obj(), gensym("five"), &r), -1);
    EXPECT_EQ(r.x, 1.0) << "a refused read leaves the output";
    EXPECT_EQ(object_attr_get_rect(obj(), gensym("pair"), &r), -1);
    EXPECT_EQ(object_attr_get_rect(obj(), gensym("missing"), &r), -1);
    EXPECT_EQ(object_attr_get_rect(nullptr, gensym("rect"), &r), -1);
    EXPECT_EQ(object_attr_get_rect(obj(), gensym("rect"), nullptr), -1);

    t_pt p{5, 6};
    ASSERT_EQ(object_attr_setpt(obj(), gensym("pair"), &p), 0);
    t_size s{};
    // The attribute holds plain numbers, so the point (5, 6) can be read back as a size 5 wide and
    // 6 high.
    ASSERT_EQ(object_attr_getsize(obj(), gensym("pair"), &s), 0);
    EXPECT_EQ(s.width, 5.0);
    EXPECT_EQ(s.height, 6.0);
    EXPECT_EQ(object_attr_getpt(obj(), gensym("rect"), &p), -1);
}

TEST(ConversionsDictionary, KeepFullPrecisionAndReadLeadingValues) {
    t_dictionary *d = dictionary_new();
    t_rect r{0.1, 0.2, 10, 20};
    ASSERT_EQ(dictionary_appendtrect(d, gensym("r"), &r), 0);
    t_rect back{};
    ASSERT_EQ(dictionary_gettrect(d, gensym("r"), &back), 0);
    // Equality with the double 0.1 holds only because the dictionary path doesn't round to single
    // precision, unlike the attribute path.
    EXPECT_EQ(back.x, 0.1);
    t_pt p{};
    ASSERT_EQ(dictionary_gettpt(d, gensym("r"), &p), 0) << "a point reads the first two values";
    EXPECT_EQ(p.y, 0.2);

    t_atom three[3];
    atom_setfloat(three, 0.5);
    atom_setfloat(three + 1, 0.25);
    atom_setlong(three + 2, 1);
    dictionary_appendatoms(d, gensym("c3"), 3, three);
    // Leading values are enough only if there are sufficient of them: three can't fill a rect. The
    // colour read below accepts the same three and sets alpha to 1.
    EXPECT_EQ(dictionary_gettrect(d, gensym("c3"), &back), -1);
    t_jrgba def{0.9, 0.9, 0.9, 0.9}, c{};
    ASSERT_EQ(dictionary_getdefjrgba(d, gensym("c3"), &c, &def), 0);
    EXPECT_EQ(c.red, 0.5);
    EXPECT_EQ(c.blue, 1.0);
    EXPECT_EQ(c.alpha, 1.0);
    // The default is written even though the call returns an error, so a caller that ignores the
    // result still has a usable colour.
    EXPECT_NE(dictionary_getdefjrgba(d, gensym("none"), &c, &def), 0);
    EXPECT_EQ(c.green, 0.9) << "a missing key gives the default";
    object_free(d);
}

TEST(ConversionsAtoms, ColourFromAtoms) {
    t_atom av[4];
    atom_setfloat(av, 0.5);
    atom_setfloat(av + 1, 0.25);
    // The nines show that all four components are written: with two atoms given, blue becomes 0
    // and alpha 1.
    t_jrgba c{9, 9, 9, 9};
    atomstojrgba(2, av, &c);
    EXPECT_EQ(c.red, 0.5);
    EXPECT_EQ(c.green, 0.25);
    EXPECT_EQ(c.blue, 0.0);
    EXPECT_EQ(c.alpha, 1.0);

    t_jrgba keep{1, 2, 3, 4};
    // Unlike atomstojrgba, the setter refuses fewer than four values and leaves the colour as it
    // was.
    EXPECT_EQ(jrgba_attr_set(&keep, 2, av), -1);
    EXPECT_EQ(keep.red, 1.0);
    jrgbatoatoms(&keep, av);
    EXPECT_EQ(atom_getfloat(av + 3), 4.0);
    jrgbatoatoms(&keep, nullptr); // no array: nothing written, no crash
    // av now holds 1, 2, 3, 4 from the jrgbatoatoms call on keep, so blue becomes 3.
    ASSERT_EQ(jrgba_attr_set(&c, 4, av), 0);
    EXPECT_EQ(c.blue, 3.0);
}

TEST(ColourTables, PaletteAndBoxColours) {
    struct Case {
        int16_t index;
        double r, g, b;
    };
    // Some palette entries are 16-bit components divided by 65535. The indexes 48 and -3 give the
    // same white as index 0.
    const Case palette[] = {{8, 0.6, 1, 1}, {0, 1, 1, 1}, {1, 0, 0, 0}, {2, 52736 / 65535.0, 39936 / 65535.0, 25344 / 65535.0},
                            {48, 1, 1, 1}, {-3, 1, 1, 1}};
    for (const Case &k : palette) {
        t_jrgba c{};
        set_jrgba_from_palette_index(k.index, &c);
        EXPECT_NEAR(c.red, k.r, 1e-12) << k.index;
        EXPECT_NEAR(c.green, k.g, 1e-12) << k.index;
        EXPECT_NEAR(c.blue, k.b, 1e-12) << k.index;
        EXPECT_EQ(c.alpha, 1.0);
    }
    const Case box[] = {{0, 1, 1, 1}, {17, 1, 1, 1}, {2, 204 / 255.0, 156 / 255.0, 97 / 255.0}, {16, 1, 138 / 255.0, 215 / 255.0}};
    for (const Case &k : box) {
        t_jrgba c{};
        set_jrgba_from_boxcolor_index(k.index, &c);
        EXPECT_EQ(c.red, k.r) << k.index;
        EXPECT_EQ(c.green, k.g) << k.index;
        EXPECT_EQ(c.blue, k.b) << k.index;
    }
}

TEST(ColourTables, BoxColourIndexComparesSixteenBitComponents) {
    t_jrgba c{};
    set_jrgba_from_boxcolor_index(2, &c);
    // Entry 2 has the components 204, 156 and 97 over 255, which scale by 257 to 52428, 40092 and
    // 24929 in sixteen bits. The colour that is found below has 52428, 39976 and 24903, so red
    // agrees but green and blue don't.
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&c), -1) << "the two tables differ in the low bits";
    // The alpha of 0.2 doesn't stop the match, so only red, green and blue are compared.
    t_jrgba exact{52428 / 65535.0, 39976 / 65535.0, 24903 / 65535.0, 0.2};
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&exact), 1);
    // A component that is not a number has to end in "no match", not in some arbitrary index.
    t_jrgba nan{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
    EXPECT_EQ(get_boxcolor_index_from_jrgba(&nan), -1);
}
