// Styles and their tables: the default style, a patcher's "styles" read
// with the duplicate rule (an equal style of the same name adds nothing, a
// different one takes the next "name-N" and its boxes follow), colour
// equality by 8-bit levels, unique names, and a style written and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/style.h"
#include "style_support.h"
#include "support/json_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

// Checks styles both directly, on t_style objects read from dictionaries, and through patchers
// whose JSON carries "styles" and a box that names one. The fixture puts factory styles into the
// table from style_factorytable and remembers their names, so that TearDown can take them out
// again. Tests of the patcher road look at three things: the local names from style_getstylenames,
// the "style" attribute of the box, and the colours the box ends up with.
class StyleTable : public StyleTest {
protected:
    void TearDown() override {
        // The factory table outlives the fixture. A style left in it would count as a taken name,
        // or as an equal style, in tests that run later.
        for (t_symbol *name : factoryNames_) hashtab_delete(style_factorytable(), name);
        factoryNames_.clear();
        StyleTest::TearDown();
    }
    // A factory style for the test's length.
    void addFactoryStyle(const std::string &json) {
        t_dictionary *d = dictionaryFromJson(json);
        t_style *s = style_fromdictionary(d);
        // The style is used after its dictionary is gone, so it must not depend on d.
        object_free(d);
        ASSERT_NE(s, nullptr);
        factoryNames_.push_back(s->name);
        // The table keeps the style from here on, so the test does not free it.
        style_storeinglobal(style_factorytable(), s->name, s);
    }
    std::vector<t_symbol *> factoryNames_;
};

TEST_F(StyleTable, TheDefaultStyleHoldsTheTableValues) {
    t_style *global = style_default();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->name, gensym("global"));
    EXPECT_EQ(global->multi, 0);
    struct Case {
        const char *attr;
        std::vector<double> value;
    };
    // The colours are written as level / 255, so the tight tolerance below checks the exact
    // fraction and not merely the same 8-bit level.
    const Case cases[] = {
        {"fontsize", {12.0}},
        {"fontface", {0}},
        {"textjustification", {0}},
        {"centerjust", {1}},
        {"color", {205 / 255.0, 229 / 255.0, 232 / 255.0, 1.0}},
        {"bgcolor", {74 / 255.0, 79 / 255.0, 77 / 255.0, 1.0}},
        {"textcolor", {0, 0, 0, 1}},
        {"textcolor_inverse", {235 / 255.0, 234 / 255.0, 238 / 255.0, 1.0}},
        {"elementcolor", {96 / 255.0, 98 / 255.0, 102 / 255.0, 1.0}},
        {"selectioncolor", {208 / 255.0, 219 / 255.0, 89 / 255.0, 1.0}},
        {"accentcolor", {125 / 255.0, 127 / 255.0, 132 / 255.0, 1.0}},
        {"patchlinecolor", {0.65, 0.65, 0.65, 0.9}},
        {"clearcolor", {1, 1, 1, 0}},
        // The gradient's solid colour: its "color", equal to "color2".
        {"bgfillcolor", {74 / 255.0, 79 / 255.0, 77 / 255.0, 1.0}},
    };
    for (const Case &c : cases) {
        t_atom buffer[4];
        t_atom *av = buffer;
        // The count goes in as the number of values wanted, and for a fill it also picks the form
        // of the answer. Asked for 4, "bgfillcolor" gives its solid colour here; asked for 1,
        // further down, it gives the fill dictionary.
        t_atom_long ac = t_atom_long(c.value.size());
        ASSERT_EQ(style_getvalue(global, gensym(c.attr), gensym(c.attr), gensym("newobj"), &ac, &av, nullptr),
                  KERNEL_ERR_NONE)
            << c.attr;
        ASSERT_EQ(ac, t_atom_long(c.value.size())) << c.attr;
        for (size_t i = 0; i < c.value.size(); ++i) EXPECT_NEAR(atom_getfloat(av + i), c.value[i], 1e-9) << c.attr;
    }
    t_atom name;
    t_atom *av = &name;
    t_atom_long ac = 1;
    ASSERT_EQ(style_getvalue(global, gensym("fontname"), gensym("fontname"), nullptr, &ac, &av, nullptr),
              KERNEL_ERR_NONE);
    EXPECT_EQ(atom_getsym(&name), gensym("Arial"));
    // These names have no value in the default style, and the lookup must report that with an
    // error. A box attribute tied to one of them has nothing to fall back on.
    for (const char *undefined : {"bordercolor", "gradientcolor", "stripecolor"}) {
        ac = 0;
        av = nullptr;
        EXPECT_NE(style_getvalue(global, gensym(undefined), gensym(undefined), nullptr, &ac, &av, nullptr),
                  KERNEL_ERR_NONE)
            << undefined;
    }
    // The fill itself, asked as an object.
    ac = 1;
    // The loop above left av null, so it is pointed at the one-atom buffer again.
    av = &name;
    ASSERT_EQ(style_getvalue(global, gensym("bgfillcolor"), gensym("bgfillcolor"), nullptr, &ac, &av, nullptr),
              KERNEL_ERR_NONE);
    ASSERT_TRUE(atomisdictionary(&name));
    auto *fill = static_cast<t_dictionary *>(atom_getobj(&name));
    t_symbol *type = nullptr;
    double angle = 0, proportion = 0;
    dictionary_getsym(fill, gensym("type"), &type);
    dictionary_getfloat(fill, gensym("angle"), &angle);
    dictionary_getfloat(fill, gensym("proportion"), &proportion);
    EXPECT_EQ(type, gensym("gradient"));
    EXPECT_EQ(angle, 270.0);
    // Exact comparison works because the number is stored as given, with no arithmetic on it.
    EXPECT_EQ(proportion, 0.39);
    EXPECT_FALSE(dictionary_hasentry(fill, gensym("autogradient")));
}

TEST_F(StyleTable, ColoursAreEqualByTheirEightBitLevels) {
    struct Case {
        double other;
        bool equal;
    };
    // On a scale of 255, 0.5 is 127.5, 0.501 is 127.755 and 0.498 is 126.99. Whether cut off or
    // rounded, the first two share a level and the third falls one below. The last case shows that
    // a negative value does not match the positive one of the same size.
    const Case cases[] = {{0.501, true}, {0.498, false}, {0.5, true}, {-0.5, false}};
    for (const Case &c : cases) {
        t_atom a[4], b[4];
        for (int i = 0; i < 4; ++i) {
            // Only the first component differs between a and b, so the result depends on it alone.
            atom_setfloat(a + i, i == 0 ? 0.5 : 1.0);
            atom_setfloat(b + i, i == 0 ? c.other : 1.0);
        }
        EXPECT_EQ(style_colorsequal(a, b), c.equal ? 1 : 0) << c.other;
        // The same rule decides whether a patcher's second style of a name
        // is a style of its own.
        const std::string first = styleJson("warm", R"("accentcolor": [0.5, 1, 1, 1])");
        // std::to_string writes six decimals, 0.501 as 0.501000, so the patcher reads the same
        // value that the direct comparison used.
        const std::string second = styleJson("warm", "\"accentcolor\": [" + std::to_string(c.other) + ", 1, 1, 1]");
        t_object *p = patcherWithBox(R"("style": "warm")", first + ", " + second);
        ASSERT_NE(p, nullptr);
        // An equal second style is dropped and leaves one name; a different one is kept under a
        // new name and makes two.
        EXPECT_EQ(style_getstylenames(p).size(), c.equal ? 1u : 2u) << c.other;
    }
}

TEST_F(StyleTable, AStyleEqualToAFactoryStyleAddsNothingAndADifferentOneTakesTheNextName) {
    addFactoryStyle(styleJson("plum", R"("bgcolor": [0.5, 0, 0.5, 1])"));
    // Equal by value (names and parents are not compared): the box uses the
    // factory style.
    t_object *same = patcherWithBox(R"("style": "plum")", styleJson("plum", R"("bgcolor": [0.5, 0, 0.5, 1])", "x"));
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(style_getstylenames(same).empty());
    EXPECT_EQ(object_attr_getsym(boxOf(same), gensym("style")), gensym("plum"));
    EXPECT_NEAR(colourOf(boxOf(same), "bgcolor")[0], 0.5, 1e-9);
    // Different: stored locally as plum-1, and the box names it.
    t_object *other = patcherWithBox(R"("style": "plum")", styleJson("plum", R"("bgcolor": [0, 0.5, 0, 1])"));
    ASSERT_NE(other, nullptr);
    const std::vector<t_symbol *> local = style_getstylenames(other);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0], gensym("plum-1"));
    EXPECT_EQ(object_attr_getsym(boxOf(other), gensym("style")), gensym("plum-1"));
    // Green is read here because the factory plum has 0 there: 0.5 can only come from the local
    // plum-1.
    EXPECT_NEAR(colourOf(boxOf(other), "bgcolor")[1], 0.5, 1e-9);
    EXPECT_EQ(style_renamedname(other, gensym("plum")), nullptr) << "the renames end with the read";
    // A local style shadows the factory style of its name.
    EXPECT_EQ(style_findbyname(boxOf(other), gensym("plum-1"))->name, gensym("plum-1"));
}

TEST_F(StyleTable, UniqueNamesSkipLocalAndFactoryNames) {
    t_object *p = patcherWithBox("", styleJson("styletest001", R"("color": [1, 0, 0, 1])") + ", " +
                                         styleJson("styletest002", R"("color": [0, 1, 0, 1])"));
    ASSERT_NE(p, nullptr);
    t_object *box = boxOf(p);
    // The check fixes only the class name as prefix and rules out the two taken names. It does not
    // demand a particular number.
    t_symbol *name = style_makeuniquename(box, 0);
    const std::string text = name->s_name;
    ASSERT_EQ(text.rfind("styletest", 0), 0u) << text;
    EXPECT_NE(name, gensym("styletest001"));
    EXPECT_NE(name, gensym("styletest002"));
    // Asking for a name does not reserve it, so a second call without a new style in between gives
    // the same symbol.
    EXPECT_EQ(style_makeuniquename(box, 0), name) << "the same name until a style of that name exists";
    EXPECT_EQ(std::string(style_makeuniquename(box, 1)->s_name).rfind("multi", 0), 0u);
    EXPECT_EQ(style_uniquecopyname(box, gensym("styletest001")), gensym("styletest001-1"));
    // The suffix is added even though no style has this name, and the call also works without a
    // box.
    EXPECT_EQ(style_uniquecopyname(nullptr, gensym("nolibrarystyle")), gensym("nolibrarystyle-1"));
}

TEST_F(StyleTable, AStyleWrittenAndReadBackKeepsWhatItsClassDeclares) {
    // Values stand under class names here instead of "default", so both classes must be registered
    // before the dictionary is read. "notanattribute" is not declared by "styletest", and
    // "ignored" is a plain number at the top level; neither may survive the round trip.
    t_dictionary *d = dictionaryFromJson(R"({"name": "deep", "multi": 1, "parentstyle": "base",
        "styletest": {"bgcolor": [0.1, 0.2, 0.3, 1], "notanattribute": [1, 2]},
        "styletest2": {"bgfillcolor": {"type": "color", "color": [0, 0, 1, 1]}}, "ignored": 5})");
    t_style *s = style_fromdictionary(d);
    object_free(d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(object_attr_getsym(s, gensym("style")), gensym("base")) << "a style's \"style\" is its parent";
    t_dictionary *written = dictionary_new();
    style_appendtodictionary(s, written);
    t_style *back = style_fromdictionary(written);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, gensym("deep"));
    EXPECT_EQ(back->parentstyle, gensym("base"));
    EXPECT_EQ(back->multi, 1);
    // The two values came from different class sections, so finding both shows that each section
    // was written and read back.
    for (const char *attr : {"bgcolor", "bgfillcolor"}) EXPECT_TRUE(style_defines(back, gensym(attr))) << attr;
    EXPECT_FALSE(style_defines(back, gensym("notanattribute")));
    EXPECT_FALSE(tessel::test::jsonOf(written).find("notanattribute") != std::string::npos);
    EXPECT_FALSE(tessel::test::jsonOf(written).find("ignored") != std::string::npos);
    // The written dictionary is freed only now because the two text checks above still read it.
    object_free(written);
    object_free(back);
    object_free(s);
    t_style *plain = style_new(gensym("plain"));
    // A style without a parent answers with the empty symbol, not with null.
    EXPECT_EQ(object_attr_getsym(plain, gensym("style")), gensym("")) << "no parent";
    object_free(plain);
}

TEST_F(StyleTable, AParentChainThatLeadsBackEnds) {
    // Each style names the other as its parent, a to b and b to a, so a walk that does not notice
    // the loop would never return.
    t_object *p = patcherWithBox(R"("style": "a")", styleJson("a", R"("color": [1, 0, 0, 1])", "b") + ", " +
                                                         styleJson("b", R"("accentcolor": [0, 1, 0, 1])", "a"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(style_isbasedon(boxOf(p), gensym("a"), gensym("b")), 1);
    // An unknown name is the harder case: no step of the walk matches, so only the end of the loop
    // can give the answer 0.
    EXPECT_EQ(style_isbasedon(boxOf(p), gensym("a"), gensym("nowhere")), 0);
    // The lookup walks a, b and ends the loop there: a value neither gives
    // comes from the default style.
    EXPECT_NEAR(colourOf(boxOf(p), "bgcolor")[0], 74 / 255.0, 1e-9);
    // Neither style nor the default style defines "bordercolor", so the read yields the -1 marker
    // of colourOf.
    EXPECT_NEAR(colourOf(boxOf(p), "bordercolor")[0], -1, 1e-9) << "nothing on the chain";
}

} // namespace
