// Joining a search query's pieces.
#include "browser/search_query_builder.h"

namespace tessel::browser {

std::string &SearchQueryBuilder::build_search_query_text(std::string &output) const {
    output = select_text + where_text;
    if (!order_by.empty()) output += " ORDER BY " + order_by + " ";
    if (limit != 0) output += " LIMIT " + std::to_string(limit) + " ";
    return output;
}

} // namespace tessel::browser
