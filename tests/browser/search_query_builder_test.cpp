// The universal search's query text: its pieces joined in their order.
#include <gtest/gtest.h>

#include <string>

#include "browser/search_query_builder.h"
#include "tessel/kernel/linklist.h"
#include "tessel/object/object.h"

using tessel::browser::SearchQueryBuilder;

TEST(SearchQueryBuilder, PiecesJoinInTheirOrder) {
    struct Case {
        const char *select, *where, *order;
        int32_t limit;
        const char *text;
    } cases[] = {
        {"", "", "", 0, ""},
        {"", "", "", 5, " LIMIT 5 "},
        {"", "", "", -3, " LIMIT -3 "},
        {"", "", "_added DESC", 0, " ORDER BY _added DESC "},
        {"", "", "_added DESC", 5, " ORDER BY _added DESC  LIMIT 5 "},
        {"SELECT _filename FROM _things WHERE (_status IS '') AND ", "_kind = 'audiofile'", "", 0,
         "SELECT _filename FROM _things WHERE (_status IS '') AND _kind = 'audiofile'"},
    };
    // Select and where texts are joined with nothing between them, so the select text must bring
    // its own trailing "AND ". The order and limit pieces each carry a space on both sides, which
    // gives two spaces where they meet. Only a limit of 0 is left out; -3 is still written.
    for (const Case &c : cases) {
        SearchQueryBuilder b(nullptr, 0);
        b.select_text = c.select;
        b.where_text = c.where;
        b.order_by = c.order;
        b.limit = c.limit;
        // The old content shows that the builder replaces the string rather than appending to it.
        std::string out = "stale";
        EXPECT_EQ(b.build_search_query_text(out), c.text);
        EXPECT_EQ(out, c.text);
    }
}

TEST(SearchQueryBuilder, BuildingChangesNothingAndTheTermsStayTheCallers) {
    t_linklist *terms = linklist_new();
    {
        // The inner block ends the builder's life before the list is used again, so the size check
        // shows that the builder did not free the terms.
        SearchQueryBuilder b(terms, 1);
        b.where_text = "x";
        b.limit = 2;
        std::string first, second;
        b.build_search_query_text(first);
        b.build_search_query_text(second);
        EXPECT_EQ(first, second);
        EXPECT_EQ(b.where_text, "x");
        EXPECT_EQ(b.collection, 1);
        EXPECT_EQ(b.terms, terms);
    }
    EXPECT_EQ(linklist_getsize(terms), 0); // still a live list
    object_free(terms);
}
