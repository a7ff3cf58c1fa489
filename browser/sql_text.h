// SQL text over the file database as the category owners write it: printf
// formats filled into texts of any length, quoted values and LIKE patterns
// whose user text can only ever be data, and the shared search and
// built-in-content clauses.
#pragma once

#include <string>
#include <string_view>

#include "tessel/kernel/types.h"

namespace tessel::browser {

// printf into a new text, whatever its length.
std::string printText(const char *fmt, ...) TESSEL_PRINTF(1, 2);

// The value as an SQL literal: in single quotes, each quote doubled.
std::string sqlQuoted(std::string_view value);

// A LIKE pattern operand: before, the value with "%", "_" and "\" escaped,
// and after, quoted as a literal; when anything was escaped the operand
// ends with " ESCAPE '\'". before and after are pattern text ("%", "%.").
std::string likeOperand(std::string_view before, std::string_view value, std::string_view after);

// The search clause (empty for the empty symbol or no text). See
// browser_likeclause.
std::string likeClause(const char *column, t_symbol *text, long flags);
// The built-in-content clause, empty when include is set.
std::string builtinClause(bool include);

} // namespace tessel::browser
