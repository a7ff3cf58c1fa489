/*
 * Checks that symbol lookup gives each distinct text one address, whether its record is static or
 * made on first use. The hash is compared with a second implementation, the length cut and the
 * context rewrite through what gensym returns. The symbol table and the context settings are
 * shared by the whole process, so most names carry a test prefix and the context test switches
 * back at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/symbol.h"
#include "support/console_capture.h"

TEST(Symbol, EqualTextGivesOneAddress) {
    t_symbol *a = gensym("tessel_symbol_test_a");
    EXPECT_EQ(a, gensym("tessel_symbol_test_a"));
    EXPECT_STREQ(a->s_name, "tessel_symbol_test_a");
    EXPECT_EQ(a->s_thing, nullptr);
    EXPECT_NE(a, gensym("tessel_symbol_test_b"));
}

TEST(Symbol, StaticNamesResolveToStaticRecords) {
    using namespace tessel::kernel;
    t_symbol *records = staticSymbols();
    EXPECT_EQ(gensym(""), &records[kStaticSymbolCount - 1]);
    EXPECT_EQ(gensym(nullptr), &records[kStaticSymbolCount - 1]);
    EXPECT_EQ(gensym("tessel"), &records[0]);
    EXPECT_TRUE(isStaticSymbol(gensym("int")));
    EXPECT_FALSE(isStaticSymbol(gensym("tessel_symbol_test_dynamic")));
    // Two static records with the same text would fail here, as one lookup can give only one
    // address.
    for (size_t i = 0; i < kStaticSymbolCount; ++i) ASSERT_EQ(gensym(records[i].s_name), &records[i]) << i;
}

TEST(Symbol, HashLooksAtEightCharactersOrTheEndOfObjReferences) {
    using tessel::kernel::symbolHash;
    // The names differ only in the ninth character, which the hash ignores, so lookup must compare
    // the full text to keep them apart.
    EXPECT_EQ(symbolHash("abcdefgh1"), symbolHash("abcdefgh2"));
    EXPECT_NE(gensym("abcdefgh1"), gensym("abcdefgh2"));
    EXPECT_STREQ(gensym("abcdefgh2")->s_name, "abcdefgh2");
    EXPECT_NE(symbolHash("obj:ns:aaaaaaaa"), symbolHash("obj:ns:bbbbbbbb"));
    EXPECT_EQ(symbolHash("obj:ns:aaaaaaaa"), symbolHash("aaaaaaaa"));
    // h = (h + c) * c over at most eight signed characters (the last eight of
    // a longer "obj:" name), wrapping; checked on names of every length with
    // bytes of both signs.
    auto reference = [](const std::string &name) {
        const char *p = name.c_str();
        // "obj:abcd" has exactly eight characters and is hashed from its start; "obj:abcde" has
        // nine, so hashing starts at its "b".
        if (name.compare(0, 4, "obj:") == 0 && name.size() > 8) p += name.size() - 8;
        uint32_t h = 1;
        for (int i = 0; i < 8 && p[i]; ++i) {
            // The sign is extended before the unsigned arithmetic, so byte 0xff counts as
            // 0xffffffff, not 255. For "a", h = (1 + 97) * 97 = 9506.
            auto c = uint32_t(int32_t(static_cast<signed char>(p[i])));
            h = (h + c) * c;
        }
        return h;
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 5000; ++i) {
        std::string name = i % 7 == 0 ? "obj:" : "";
        // Bytes run from 1 to 255: a zero byte would end the C string while std::string kept its
        // full size.
        for (uint32_t n = next() % 20; n > 0; --n) name += char(1 + next() % 255);
        ASSERT_EQ(symbolHash(name.c_str()), reference(name)) << i;
    }
    for (const char *name : {"", "a", "ab", "abcdefgh", "abcdefghi", "obj:", "obj:abcd", "obj:abcde", "\xff\x80"})
        EXPECT_EQ(symbolHash(name), reference(name)) << name;
}

TEST(Symbol, OverlongNamesAreCutBeforeLookup) {
    std::string longName(40000, 'q');
    longName[39999] = 'z';
    t_symbol *s = gensym(longName.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::strlen(s->s_name), 32767u);
    EXPECT_EQ(gensym(longName.c_str()), s);
    // The 'z' lies past the cut, so the first 32767 characters alone find the same symbol.
    EXPECT_EQ(gensym(longName.substr(0, 32767).c_str()), s);
}

TEST(Symbol, ContextsRewriteTripleHyphenNames) {
    utils_setcontext(42);
    int16_t was = utils_usecontext(1);
    EXPECT_EQ(utils_contextinuse(), 1);
    EXPECT_STREQ(gensym("---x")->s_name, "042x");
    EXPECT_STREQ(gensym("----x")->s_name, "----x");
    utils_usecontext(0x10000); // only the low 16 bits count
    EXPECT_EQ(utils_contextinuse(), 0);
    EXPECT_STREQ(gensym("---x")->s_name, "---x");
    utils_usecontext(was);
    utils_setcontext(5);
    EXPECT_EQ(utils_getcontextnumber(), 5);
    utils_setcontext(1234);
    EXPECT_EQ(utils_getcontextnumber(), 234);
    utils_setcontext(0);
}

TEST(Symbol, CountPostsStaticSymbolsAndReturnsTheTotal) {
    tessel::test::ConsoleCapture console;
    t_atom_long before = gensym_count();
    EXPECT_TRUE(console.contains("533 static symbols"));
    gensym("tessel_symbol_test_count_one_more");
    // The total grows only if this name is new to the table, so no other test may intern it.
    EXPECT_EQ(gensym_count(), before + 1);
    EXPECT_GE(before, 533);
}

TEST(Symbol, ConcurrentInternsAgree) {
    constexpr int kThreads = 8, kNames = 2000;
    std::vector<std::vector<t_symbol *>> seen(kThreads, std::vector<t_symbol *>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kNames; ++i) {
                // 7 shares no factor with 2000, so each thread visits every name once, starting 13
                // places after the thread before it.
                int n = (i * 7 + t * 13) % kNames;
                seen[t][n] = gensym(("concurrent_symbol_" + std::to_string(n)).c_str());
            }
        });
    for (auto &th : threads) th.join();
    for (int i = 0; i < kNames; ++i) {
        for (int t = 1; t < kThreads; ++t) ASSERT_EQ(seen[t][i], seen[0][i]);
        ASSERT_EQ(std::string(seen[0][i]->s_name), "concurrent_symbol_" + std::to_string(i));
    }
}
