// Query texts in the printf form turned into SQL with bound parameters, so
// that no value a caller formats can change what the statement does.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace tessel::runtime {

struct BoundStatement {
    std::string sql;                 // "?" where a value goes
    std::vector<std::string> values; // in the order of the "?"s
};

enum class StatementError { None, Overrun, BadName, BadFormat };

// Fills out from fmt and its arguments. A single-quoted literal holding
// conversions becomes one "?" whose value is the literal's formatted text; a
// double-quoted one stays a quoted name when it formats to a plain
// identifier and is bound otherwise; unquoted %s and %c must format to plain
// identifiers; numbers are written in place. The text formatted the plain
// way must fit limit bytes with its NUL (Overrun otherwise).
StatementError bindStatement(const char *fmt, va_list ap, size_t limit, BoundStatement &out, std::string *detail);

// Fills out from a whole statement written as SQL text: each single-quoted
// literal becomes one "?" whose value is the literal's text with its doubled
// quotes made single; the rest stays as written. A second statement (a ";"
// before the end), a comment or an unterminated literal is BadFormat, so the
// text can only ever run as the one statement it spells.
StatementError liftLiterals(const char *sql, BoundStatement &out, std::string *detail);

// Letters, digits and "_", not starting with a digit, 1 to 255 bytes.
bool isPlainIdentifier(const std::string &s);
// A column type: a word or words with an optional "(n)" or "(n, m)".
bool isColumnType(const char *s);
// Column constraints: words, numbers, parentheses, commas and quoted
// literals, with no statement separator or comment.
bool isColumnConstraint(const char *s);

} // namespace tessel::runtime
