/*
 * Reads the common symbol table as a flat array and checks that sampled slots hold the very
 * pointers gensym returns for their names.
 */
#include <gtest/gtest.h>

#include "runtime/common_symbols.h"
#include "tessel/kernel/symbol.h"

TEST(CommonSymbols, SlotsHoldTheirInternedNamesInOrder) {
    t_common_symbols_table *t = common_symbols_gettable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, _common_symbols);
    EXPECT_EQ(t->version, 500);
    // Works only while the table is laid out as pointer-sized members without gaps; symbols start
    // at index 1.
    auto slot = [t](int k) { return reinterpret_cast<t_symbol **>(t)[k]; };
    // Two slots may share a name, as 269 and 270 do with delete; interning then makes both the
    // same pointer.
    struct {
        int slot;
        const char *name;
    } cases[] = {{1, "_preset"}, {85, "bang"}, {125, "<default>"}, {161, ","}, {164, " "},
                 {269, "delete"}, {270, "delete"}, {569, "lines"}, {781, "lines"}, {644, "insert"},
                 {646, "insert"}, {812, "tessel"}, {921, ""}, {1453, "zzz"}, {1454, "Sans Serif"}};
    for (auto c : cases) {
        EXPECT_EQ(slot(c.slot), gensym(c.name)) << c.slot;
        EXPECT_STREQ(slot(c.slot)->s_name, c.name) << c.slot;
    }
    EXPECT_EQ(t->s_bang, gensym("bang"));
    EXPECT_EQ(t->s_tessel, gensym("tessel"));
    EXPECT_EQ(t->s_empty, gensym(""));
    // Every slot is a real symbol.
    for (int k = 1; k <= 1454; ++k) ASSERT_NE(slot(k), nullptr) << k;
}
