// The pieces of one query text of the universal search over "_things" and
// their joining: the select part, the conditions the where-clause builder
// appends, the ordering and the limit. A value made and dropped within one
// search call; the search terms it reads belong to the caller.
#pragma once

#include <cstdint>
#include <string>

#include "tessel/kernel/types.h"

namespace tessel::browser {

struct SearchQueryBuilder {
    t_linklist *terms;         // the parsed search terms; not owned
    std::string select_text;   // select list, table, fixed conditions ("... AND " when not empty)
    std::string where_text;    // the search conditions
    std::string order_by;      // "_added DESC"; empty: no ordering
    uint8_t collection;        // the terms search a collection, not the whole database
    int32_t limit = 0;         // 0: no limit

    SearchQueryBuilder(t_linklist *searchTerms, uint8_t searchesCollection)
        : terms(searchTerms), collection(searchesCollection) {}

    // The select part and the conditions, then " ORDER BY order_by " and
    // " LIMIT n " when given (two blanks stand between both); into output,
    // which is also answered. The builder is unchanged.
    std::string &build_search_query_text(std::string &output) const;
};

} // namespace tessel::browser
