// Sorting the rows of a data view by text, number and the client's own
// comparison, and type-ahead search over a column's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"

namespace {

using namespace tessel::test;
using Ids = std::vector<intptr_t>;

// Gives each test a fresh data view with one column, "c", and keeps that column's pointer so a
// test can set its flags and read its sort direction. The base SetUp has to run first, since it
// makes the data view the column is added to.
class DataViewSort : public DataViewTest {
protected:
    void SetUp() override {
        DataViewTest::SetUp();
        column = jdataview_addcolumn(dv, gensym("c"), nullptr);
    }
    t_jcolumn *column = nullptr;
};

// The expected lists hold row ids, and ids count from 1 in the order of the texts. Direction 1 is
// ascending and 0 descending. For "a", "B", "b", "A" by bytes, capitals come first: A is row 4, B
// row 2, a row 1 and b row 3, hence 4 2 1 3. Ignoring case, a and A tie and stay as added, hence 1
// 4 2 3. In the last case "x10" comes before "x2", because texts compare character by character
// and not as numbers.
TEST_F(DataViewSort, TextsSortIgnoringCaseAndEqualTextsKeepTheirOrder) {
    struct Case {
        std::vector<std::string> texts;
        int direction;
        bool casesensitive;
        Ids expected;
    } cases[] = {
        {{"b", "A", "a"}, 1, false, {2, 3, 1}}, // A a b
        {{"b", "A", "a"}, 0, false, {1, 2, 3}}, // b A a
        {{"b", "A", "a"}, 1, true, {2, 3, 1}},  // A a b by bytes too
        {{"a", "B", "b", "A"}, 1, true, {4, 2, 1, 3}},
        {{"a", "B", "b", "A"}, 1, false, {1, 4, 2, 3}},
        {{"x", "", "x10", "x2"}, 1, false, {2, 1, 3, 4}},
    };
    for (const Case &c : cases) {
        // The ids start again at 1 for each case, so both the rows and the texts of the case
        // before have to go.
        jdataview_clear(dv);
        client->texts->clear();
        addRowsWithTexts(c.texts);
        jcolumn_setcasesensitivesort(column, c.casesensitive);
        jdataview_sort(dv, gensym("c"), c.direction);
        EXPECT_EQ(order(), c.expected) << c.texts[0] << " " << c.direction << " " << c.casesensitive;
        EXPECT_EQ(column->sortdirection, c.direction);
    }
}

// Only cell values are set here and no texts, so the order can come from the numbers alone.
TEST_F(DataViewSort, NumbersSwapEqualValuesAscendingAndKeepThemDescending) {
    jcolumn_setnumeric(column, 1);
    const t_atom_long values[] = {2, 1, 2};
    for (int i = 0; i < 3; ++i) {
        setLong(client, "c", i + 1, values[i]);
        jdataview_addrow(dv, rowId(i + 1));
    }
    jdataview_sort(dv, gensym("c"), 0);
    EXPECT_EQ(order(), (Ids{1, 3, 2})); // 2 2 1, the twos in their order
    // Refilling the view puts the rows back to 1 2 3; otherwise the second sort would start from 1
    // 3 2 and its result for equal values would mean something else. The values stay in the
    // client, so only the rows are added again.
    jdataview_clear(dv);
    for (int i = 1; i <= 3; ++i) jdataview_addrow(dv, rowId(i));
    jdataview_sort(dv, gensym("c"), 1);
    EXPECT_EQ(order(), (Ids{2, 3, 1})); // 1 2 2, the twos swapped
}

TEST_F(DataViewSort, ASymbolThatIsNoNumberIsPostedAtEachComparisonAndSortsAsZero) {
    jcolumn_setnumeric(column, 1);
    setLong(client, "c", 1, 5);
    setSymbol(client, "c", 2, "x");
    setSymbol(client, "c", 3, "2.5");
    setLong(client, "c", 4, -1);
    for (int i = 1; i <= 4; ++i) jdataview_addrow(dv, rowId(i));
    // The capture has to exist before the sort, as the posts are made while rows are compared.
    ConsoleCapture console;
    jdataview_sort(dv, gensym("c"), 1);
    EXPECT_EQ(order(), (Ids{4, 2, 3, 1}));
    int posts = 0;
    for (const std::string &t : console.texts()) posts += t == "x: bad number";
    // Merging 4 rows compares "x" three times: with 5, then with -1 and 2.5.
    EXPECT_EQ(posts, 3);
}

// By text these rows would sort ascending to 1 2 3, so 3 2 1 can only come from the client's
// "bynumber".
TEST_F(DataViewSort, TheClientsComparisonSortsAfterSortdata) {
    addRowsWithTexts({"a", "b", "c"});
    jcolumn_setcustomsort(column, gensym("bynumber"));
    jdataview_sort(dv, gensym("c"), 1);
    EXPECT_EQ(order(), (Ids{3, 2, 1}));
    EXPECT_EQ(*client->heard, (std::vector<std::string>{"sortdata c 1"}));
    // With the override on, sortdata is the whole sort.
    jdataview_clear(dv);
    for (int i = 1; i <= 3; ++i) jdataview_addrow(dv, rowId(i));
    jcolumn_setoverridesort(column, 1);
    // The client's sortdata only records the call and moves no row, so the rows stay as they were
    // added. The record was not cleared, so the count of 2 includes the first sort.
    jdataview_sort(dv, gensym("c"), 0);
    EXPECT_EQ(order(), (Ids{1, 2, 3}));
    EXPECT_EQ(client->heard->size(), 2u);
}

TEST_F(DataViewSort, AComparisonTheClientLacksLeavesTheRowsButTakesTheDirection) {
    addRowsWithTexts({"c", "b", "a"});
    jcolumn_setcustomsort(column, gensym("nosuchmethod"));
    jdataview_sort(dv, gensym("c"), 0);
    EXPECT_EQ(order(), (Ids{1, 2, 3}));
    EXPECT_EQ(column->sortdirection, 0);
    // The client does have a sortdata method, so an empty record means the sort stopped before
    // sending it.
    EXPECT_TRUE(client->heard->empty());
}

// The first sort would have given 3 2 1 had it reached column "c". The second asks for a
// descending order the rows already have, so there it is the direction, still 1, that shows the
// column was left alone.
TEST_F(DataViewSort, AnUnsortableOrMissingColumnSortsNothing) {
    addRowsWithTexts({"c", "b", "a"});
    jdataview_sort(dv, gensym("nosuch"), 1);
    jcolumn_setsortable(column, 0);
    jdataview_sort(dv, gensym("c"), 0);
    EXPECT_EQ(order(), (Ids{1, 2, 3}));
    EXPECT_EQ(column->sortdirection, 1);
}

// Cells are keyed by column and row id with no section in the key, so the second section needs ids
// of its own, 7 and 8. One sort call orders both sections, and no row crosses from one to the
// other.
TEST_F(DataViewSort, EverySectionSortsOnItsOwn) {
    addRowsWithTexts({"b", "a"});
    t_jdataview_section *second = jdataview_section_new(dv, gensym("s"), nullptr, 1);
    setText(client, "c", 7, "z");
    setText(client, "c", 8, "y");
    jdataview_section_addrow(dv, second, rowId(7));
    jdataview_section_addrow(dv, second, rowId(8));
    jdataview_sort(dv, gensym("c"), 1);
    EXPECT_EQ(order(), (Ids{2, 1}));
    EXPECT_EQ(order(second), (Ids{8, 7}));
}

// The row type-ahead selects, as the client hears it.
class TypeAhead : public DataViewSort {
protected:
    // Returns the text of the row selected last, or "none" if no selection was heard. The list
    // kept from the previous case is dropped first, and the record is cleared after that, so what
    // is read at the end belongs to this search.
    std::string find(const std::vector<std::string> &texts, const char *typed) {
        jdataview_typeahead(dv, "");
        jdataview_clear(dv);
        client->texts->clear();
        client->heard->clear();
        addRowsWithTexts(texts);
        jdataview_settypeaheadcolumn(dv, column);
        jdataview_typeahead(dv, typed);
        if (client->heard->empty()) return "none";
        const std::string &h = client->heard->back(); // "selected c N"
        // For "selected c 3" the part after the last space is 3, and row ids start at 1, so the
        // text is texts[2].
        return texts[size_t(std::stoi(h.substr(h.rfind(' ') + 1)) - 1)];
    }
};

// "AZ" matches nothing whole, but "AC" shares its first letter and wins over "B". A text before
// all entries picks the first and one past all picks the last. The cherry, apple, banana cases
// show that the rows need not be in order for the search to work.
TEST_F(TypeAhead, FindsTheLongestPrefixOrTheNearestRow) {
    struct Case {
        std::vector<std::string> texts;
        const char *typed, *expected;
    } cases[] = {
        {{"ABC", "ABD", "B"}, "AB", "ABC"},
        {{"ABC", "ABD", "B"}, "ab", "ABC"},
        {{"AC", "B"}, "AZ", "AC"},
        {{"A", "B"}, "0", "A"},
        {{"A", "B"}, "Z", "B"},
        {{"cherry", "apple", "banana"}, "b", "banana"},
        {{"cherry", "apple", "banana"}, "c", "cherry"},
        {{"cherry", "apple", "banana"}, "bx", "banana"},
        {{"alpha", "delta"}, "c", "delta"}, // the first entry at or past it
    };
    for (const Case &c : cases) EXPECT_EQ(find(c.texts, c.typed), c.expected) << c.typed << " over " << c.texts[0];
}

TEST_F(TypeAhead, TheListIsReadOncePerBurstAndForgottenOnAnEmptyText) {
    addRowsWithTexts({"one", "two", "three"});
    jdataview_settypeaheadcolumn(dv, column);
    client->textRequests = 0;
    jdataview_typeahead(dv, "t");
    jdataview_typeahead(dv, "tw");
    // Three rows cost three requests at "t", and "tw" adds none because the list is already held.
    EXPECT_EQ(client->textRequests, 3);
    setText(client, "c", 2, "zebra");
    jdataview_typeahead(dv, "z"); // still the old list: "two" is the nearest
    EXPECT_EQ(client->heard->back(), "selected c 2");
    jdataview_typeahead(dv, "");
    jdataview_typeahead(dv, "o");
    // Three requests from the first burst and three from the second: "z" asked for nothing,
    // although a text had changed by then.
    EXPECT_EQ(client->textRequests, 6);
    EXPECT_EQ(client->heard->back(), "selected c 1");
}

TEST_F(TypeAhead, WithoutATypeAheadColumnNothingIsSearched) {
    addRowsWithTexts({"one"});
    jdataview_typeahead(dv, "o");
    EXPECT_TRUE(client->heard->empty());
    EXPECT_EQ(client->textRequests, 0);
}

} // namespace
