// The owners' shared SQL pieces: the search clause's exact texts, what they
// find in a real database when the user's text holds quotes and LIKE
// wildcards, the built-in-content clause, clipping descriptions and the
// order of tab names.
#include <gtest/gtest.h>

#include <string>

#include "browser/browser_support.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// Returns the text browser_likeclause wrote, so that the cases can compare whole strings. Its
// return value is dropped here and checked in a test of its own below.
std::string clause(const char *column, const char *text, long flags = 0) {
    char buffer[1024];
    browser_likeclause(buffer, sizeof buffer, column, gensym(text), flags);
    return buffer;
}

} // namespace

// The length that picks the form is counted after quotes and wildcards are rewritten. Up to two
// characters the pattern is tied to the start of the column, or with flag 1 also to what follows a
// dot; from three on it matches anywhere. A backslash is doubled and counts as two, so alone it
// stays tied to the start.
TEST(SearchClause, TextsByLengthAndFlag) {
    struct Case {
        const char *column, *text;
        long flags;
        const char *clause;
    } cases[] = {
        {"_filename", "", 0, ""},
        {"_filename", "ab", 0, "AND _filename LIKE 'ab%'"},
        {"_name", "ab", 1, "AND ( _name LIKE 'ab%' OR _name LIKE '%.ab%' )"},
        {"_filename", "abc", 0, "AND ( _filename LIKE 'abc%' OR _filename LIKE '%abc%' )"},
        {"_name", "abc", 1, "AND ( _name LIKE 'abc%' OR _name LIKE '%abc%' )"},
        // A quote is doubled and counts as two characters.
        {"_filename", "o'", 0, "AND ( _filename LIKE 'o''%' OR _filename LIKE '%o''%' )"},
        {"_filename", "'", 0, "AND _filename LIKE '''%'"},
        // Wildcards are escaped with "\" and count as three characters.
        {"_filename", "%", 0,
         "AND ( _filename LIKE '\\%%' ESCAPE '\\' OR _filename LIKE '%\\%%' ESCAPE '\\' )"},
        {"_filename", "a_", 0,
         "AND ( _filename LIKE 'a\\_%' ESCAPE '\\' OR _filename LIKE '%a\\_%' ESCAPE '\\' )"},
        {"_filename", "\\", 0, "AND _filename LIKE '\\\\%' ESCAPE '\\'"},
    };
    for (const Case &c : cases) EXPECT_EQ(clause(c.column, c.text, c.flags), c.clause) << c.text;
}

TEST(SearchClause, AClauseThatDoesNotFitIsLeftOutWhole) {
    // The junk proves that the buffer is emptied when the clause is left out. The return value is
    // still the full length, 55 characters against 10 bytes of room.
    char small[10] = "junk";
    EXPECT_EQ(browser_likeclause(small, sizeof small, "_filename", gensym("abc"), 0),
              long(std::string("AND ( _filename LIKE 'abc%' OR _filename LIKE '%abc%' )").size()));
    EXPECT_STREQ(small, "");
    char buffer[200];
    EXPECT_EQ(browser_builtinclause(buffer, sizeof buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    // With 0 the clause shuts out built-in content by path. Both percent signs of each pair stand
    // in the result; to LIKE two in a row match the same as one.
    browser_builtinclause(buffer, sizeof buffer, 0);
    EXPECT_STREQ(buffer,
                 "AND (_path NOT LIKE 'H31:/%%' AND _path NOT LIKE './%%' AND _path NOT LIKE '%%examples%%')");
}

// User text with quotes and wildcards finds exactly the rows that hold it.
TEST(SearchClause, UserTextFindsWhatItSaysAndNothingMore) {
    FileDatabase files;
    ASSERT_TRUE(files.ready());
    // Most names with a special character have a near twin that a pattern without escaping would
    // also find: x_ would match xzy.wav, and 50% would match 5000.wav.
    for (const char *name : {"50%_off.wav", "50 off.wav", "5000.wav", "it's.wav", "its.wav", "a\\b.wav", "ab.wav",
                             "x_y.wav", "xzy.wav"})
        files.add({{"_filename", name}});
    // A lone quote finds nothing although it's.wav holds one: doubled it counts as two characters,
    // so only the start of a name is searched.
    struct Case {
        const char *text;
        std::vector<std::string> found;
    } cases[] = {
        {"50%", {"50%_off.wav"}},
        {"%_", {"50%_off.wav"}},
        {"it'", {"it's.wav"}},
        {"'", {}},
        {"x_", {"x_y.wav"}},
        {"_", {"50%_off.wav", "x_y.wav"}},
        {"a\\", {"a\\b.wav"}},
        {"'; DROP TABLE _things; --", {}},
    };
    for (const Case &c : cases) {
        // The clause begins with AND, so a condition must stand before it. The order is fixed
        // because the results are compared as lists.
        std::string sql = "SELECT _filename FROM _things WHERE _status = '' " + clause("_filename", c.text) +
                          " ORDER BY _filename";
        EXPECT_EQ(firstColumn(files.db(), sql), c.found) << c.text;
    }
    EXPECT_EQ(firstColumn(files.db(), "SELECT COUNT(*) FROM _things"), std::vector<std::string>{"9"});
}

TEST(ClippingDescription, BetweenTheMarkers) {
    struct Case {
        const char *text;
        const char *description; // null: none stored
    } cases[] = {
        {"tags ## a warm pad ## more", "a warm pad"},
        {"##tight##", "tight"},
        {"## only one marker", nullptr},
        {"no markers", nullptr},
    };
    for (const Case &c : cases) {
        // A fresh dictionary for each case keeps an earlier description from being read as this
        // one's.
        t_dictionary *d = dictionary_new();
        browser_markerdescription(c.text, d);
        const char *got = nullptr;
        dictionary_getstring(d, gensym("description"), &got);
        if (c.description) EXPECT_STREQ(got, c.description) << c.text;
        else EXPECT_EQ(got, nullptr) << c.text;
        object_free(d);
    }
    t_dictionary *d = dictionary_new();
    browser_markerdescription(("##" + std::string(600, 'x') + "##").c_str(), d);
    const char *got = nullptr;
    dictionary_getstring(d, gensym("description"), &got);
    ASSERT_NE(got, nullptr);
    // A description of 600 characters is cut to 510.
    EXPECT_EQ(std::string(got).size(), 510u);
    object_free(d);
}

TEST(TabNames, SortInByteOrderCapitalsFirst) {
    t_linklist *list = linklist_new();
    linklist_flags(list, COLLFLAG_DATA);
    for (const char *n : {"beta", "Zeta", "alpha", "Alpha", "beta"}) linklist_append(list, gensym(n));
    linklist_sort(list, browser_namecompare);
    std::string order;
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        order += std::string(static_cast<t_symbol *>(linklist_getindex(list, i))->s_name) + " ";
    // Capitals have the lower byte values, so Zeta comes before alpha, and the duplicate beta is
    // kept.
    EXPECT_EQ(order, "Alpha Zeta alpha beta beta ");
    object_free(list);
}
