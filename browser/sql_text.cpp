// The owners' SQL pieces. A value reaches SQL text only inside a quoted
// literal with its quotes doubled, so it cannot end the literal; a LIKE
// pattern escapes its wildcards with "\" and says so with ESCAPE, since
// SQLite's LIKE knows no bracket escapes. When the file database runs an
// owner's text, each literal is bound as a parameter (db_query_literals).
#include "browser/sql_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tessel/browser/categoryowner.h"

namespace tessel::browser {

namespace {

// The search clause's short-text rule counts a wildcard as three
// characters and a quote as two, the widths they had written as "[%]" and
// "''", so a lone "%" is searched for anywhere, as a three-letter text is.
constexpr size_t kWildcardWidth = 3;
constexpr size_t kQuoteWidth = 2;
constexpr size_t kShortText = 3;

bool isLikeSpecial(char c) { return c == '%' || c == '_' || c == '\\'; }

size_t searchWidth(const char *text) {
    size_t n = 0;
    for (const char *p = text; *p; ++p)
        n += (*p == '%' || *p == '_') ? kWildcardWidth : *p == '\'' ? kQuoteWidth : 1;
    return n;
}

long writeInto(char *buffer, long size, const std::string &text) {
    if (buffer && size > 0) {
        if (long(text.size()) < size) std::memcpy(buffer, text.c_str(), text.size() + 1);
        else buffer[0] = 0; // a cut clause would be wrong SQL: none at all
    }
    return long(text.size());
}

} // namespace

std::string printText(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int need = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (need > 0) {
        out.resize(size_t(need) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(size_t(need));
    }
    va_end(again);
    return out;
}

std::string sqlQuoted(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string likeOperand(std::string_view before, std::string_view value, std::string_view after) {
    std::string pattern(before);
    bool escaped = false;
    for (char c : value) {
        if (isLikeSpecial(c)) {
            pattern += '\\';
            escaped = true;
        }
        pattern += c;
    }
    pattern += after;
    std::string out = sqlQuoted(pattern);
    if (escaped) out += " ESCAPE '\\'";
    return out;
}

std::string likeClause(const char *column, t_symbol *text, long flags) {
    if (!column || !text || !*text->s_name) return {};
    const char *t = text->s_name;
    if (searchWidth(t) >= kShortText)
        return printText("AND ( %s LIKE %s OR %s LIKE %s )", column, likeOperand("", t, "%").c_str(), column,
                         likeOperand("%", t, "%").c_str());
    if (flags & 1)
        return printText("AND ( %s LIKE %s OR %s LIKE %s )", column, likeOperand("", t, "%").c_str(), column,
                         likeOperand("%.", t, "%").c_str());
    return printText("AND %s LIKE %s", column, likeOperand("", t, "%").c_str());
}

std::string builtinClause(bool include) {
    if (include) return {};
    // Inserted into the owners' formats through "%s", so its "%%" pairs
    // reach SQL as written; in LIKE "%%" matches what "%" does.
    return "AND (_path NOT LIKE 'H31:/%%' AND _path NOT LIKE './%%' AND _path NOT LIKE '%%examples%%')";
}

} // namespace tessel::browser

long browser_likeclause(char *buffer, long size, const char *column, t_symbol *text, long flags) {
    return tessel::browser::writeInto(buffer, size, tessel::browser::likeClause(column, text, flags));
}

long browser_builtinclause(char *buffer, long size, long include) {
    return tessel::browser::writeInto(buffer, size, tessel::browser::builtinClause(include != 0));
}
