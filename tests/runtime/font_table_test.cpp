/*
 * Checks the lookups between font numbers and names, the replacement of fonts by mappings, and the
 * listing of classes by category. The tables belong to the process and are not cleared between
 * tests, so entries made by one test are still there for the next, and the checks on whole lists
 * allow for entries they did not add.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/font_table.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/fontinfo.h"

#include "support/console_capture.h"

TEST(FontTable, NumbersAndNamesFollowTheBuiltInList) {
    fontmap_init();
    struct ByNumber {
        int16_t number;
        const char *name;
    };
    // 30000 and -5 have no entry and fall back to "Arial", the font of number 0.
    const ByNumber numbers[] = {{0, "Arial"},      {4, "Courier New"},       {11, "Wingdings"}, {23, "Symbol"},
                                {137, "Script"},   {142, "@Arial Unicode MS"}, {315, "WST_Span"}, {12077, "Arial Black"},
                                {30000, "Arial"}, {-5, "Arial"}};
    for (const ByNumber &c : numbers) EXPECT_EQ(fontinfo_getname(c.number), gensym(c.name)) << c.number;

    // A name under several numbers keeps the last, found whatever its case.
    struct ByName {
        const char *name;
        int32_t number;
    };
    // The two directions are not inverses: number 0 gives "Arial", but "Arial" gives 139, its last
    // number. An unknown name gives 65535, as does a null symbol.
    const ByName names[] = {{"Arial", 139}, {"TIMES NEW ROMAN", 140}, {"courier new", 141},
                            {"Arial Black", 12077}, {"Segoe UI", 284}, {"No Such Font", 65535}};
    for (const ByName &c : names) EXPECT_EQ(fontinfo_getnumber(gensym(c.name)), c.number) << c.name;
    EXPECT_EQ(fontinfo_getnumber(nullptr), 65535);
    EXPECT_DOUBLE_EQ(fontinfo_getsize(12), 12.0);
}

TEST(FontTable, TheFontinfoMessageReplacesEntriesInBothTables) {
    tessel::runtime::fontinfoEnter(500, gensym("Liberation Sans"));
    EXPECT_EQ(fontinfo_getname(500), gensym("Liberation Sans"));
    EXPECT_EQ(fontinfo_getnumber(gensym("liberation sans")), 500);
    // Entering a number again replaces its name instead of adding a second entry.
    tessel::runtime::fontinfoEnter(500, gensym("Liberation Serif"));
    EXPECT_EQ(fontinfo_getname(500), gensym("Liberation Serif"));
}

TEST(FontTable, MappingsGiveTheirTargetAndSetTheFlag) {
    // 9 is neither of the flag's two results, so the check for 0 proves that the call writes it
    // even when no mapping is found.
    char mapped = 9;
    EXPECT_EQ(fontmap_getmapping(gensym("Unmapped Face"), &mapped), gensym("Unmapped Face"));
    EXPECT_EQ(mapped, 0);
    tessel::runtime::fontmapSet(gensym("Geneva"), gensym("Verdana"), false);
    tessel::runtime::fontmapSet(gensym("Geneva"), gensym("Arial"), true); // the existing mapping changes
    EXPECT_EQ(fontmap_getmapping(gensym("Geneva"), &mapped), gensym("Arial"));
    EXPECT_EQ(mapped, 1);

    tessel::runtime::fontmapSave(gensym("Monaco"), gensym("Courier New"), true);
    std::vector<tessel::runtime::FontMapping> saved = tessel::runtime::savedFontMappings();
    ASSERT_FALSE(saved.empty());
    // New mappings go to the end of the saved list, so the last one is checked whatever came
    // before it.
    EXPECT_EQ(saved.back().source, gensym("Monaco"));
    EXPECT_TRUE(saved.back().generic);
    // Saved mappings are only collected: they map nothing.
    EXPECT_EQ(fontmap_getmapping(gensym("Monaco"), &mapped), gensym("Monaco"));
}

TEST(FontTable, ClassesAreListedByCategoryInNameOrder) {
    using tessel::runtime::oblistAdd;
    // "Math" and "math" count as one category: asking for "MATH" returns the classes entered under
    // both spellings, sorted by name and not in order of entry.
    oblistAdd(gensym("zeta"), gensym("zed"));
    oblistAdd(gensym("Math"), gensym("plus"));
    oblistAdd(gensym("math"), gensym("Abs"));
    oblistAdd(gensym("Math"), gensym("minus"));
    oblistAdd(gensym("Math"), gensym("plus")); // duplicates are kept

    std::vector<t_symbol *> cats = tessel::runtime::classCategories();
    ASSERT_GE(cats.size(), 2u);
    auto math = std::find(cats.begin(), cats.end(), gensym("Math"));
    auto zeta = std::find(cats.begin(), cats.end(), gensym("zeta"));
    ASSERT_NE(math, cats.end());
    // Iterators into one vector compare by position, so this says that Math is listed before zeta
    // although zeta was entered first.
    EXPECT_LT(math, zeta);
    std::vector<t_symbol *> classes = tessel::runtime::classesOfCategory(gensym("MATH"));
    EXPECT_EQ(classes, (std::vector<t_symbol *>{gensym("Abs"), gensym("minus"), gensym("plus"), gensym("plus")}));
    EXPECT_TRUE(tessel::runtime::classesOfCategory(gensym("nothing")).empty());

    // The capture has to exist before findertest prints, or the text would be missed.
    tessel::test::ConsoleCapture console;
    tessel::runtime::findertest();
    EXPECT_TRUE(console.contains("cat: Math"));
    EXPECT_TRUE(console.contains(" Abs"));
}
