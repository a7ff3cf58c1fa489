// The two text forms of an interface translation file, read into the
// translation table: CSV lines (the first field the English text, the last
// the translation; a line of one field maps its text to the empty text),
// and double-quoted strings in pairs, whatever lies between them. Neither
// reports errors: a line is stored as far as it splits, and the pairs stop
// at a string left open.
#include <cstring>
#include <string>
#include <string_view>

#include "app/translations.h"
#include "tessel/kernel/symbol.h"

namespace tessel::app {

namespace {

// A quoted string keeps at most this many characters; the rest is read
// past and dropped.
constexpr size_t kMaxQuotedChars = 4000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// One CSV line into its key and value, character by character: quotes
// group a field (two in a row stand for one), a backslash keeps a quote or
// a backslash after it, and a quote inside a field that neither follows
// nor precedes a comma stays part of the text.
void storeCsvLine(std::string_view line) {
    bool inQuotes = false, inField = false, haveKey = false;
    std::string current, key, value;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = line[i];
        const char next = i + 1 < n ? line[i + 1] : '\0';
        if (c == '\\') {
            if ((inQuotes || inField) && (next == '"' || next == '\\')) {
                current += next;
                ++i;
            }
        } else if (c == '"') {
            if ((inQuotes || inField) && next == '"') {
                current += '"';
                ++i;
            } else {
                if (i >= 3 && line[i - 1] != ',' && i + 1 < n && next != ',') current += '"';
                inQuotes = !inQuotes;
            }
            inField = !inField;
        } else if (c == ',' && !inQuotes) {
            if (!haveKey) {
                key = current;
                haveKey = true;
            } else {
                value = current;
            }
            current.clear();
            inField = false;
        } else {
            current += c;
            inField = true;
        }
    }
    if (!inQuotes && !current.empty()) {
        if (!haveKey) {
            key = current;
            haveKey = true;
        } else {
            value = current;
        }
    }
    // An empty key would translate every empty interface text.
    if (haveKey && !key.empty()) translationStore(gensym(key.c_str()), gensym(value.c_str()));
}

// One quoted string from `at` (just past its opening quote) up to its
// closing quote; false when none closes it. A percent sign not after a
// blank gains one in front (unless the string ends right after it), and
// the blanks right after a percent sign are dropped.
bool readQuoted(std::string_view text, size_t &at, std::string &out) {
    out.clear();
    auto append = [&out](char c) {
        if (out.size() < kMaxQuotedChars) out += c;
    };
    char previous = '\0';
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '\\') {
            if (at >= text.size()) return false;
            previous = text[at++];
            append(previous);
            continue;
        }
        if (c == '"') return true;
        if (c == '%') {
            const bool closesNext = at < text.size() && text[at] == '"';
            if (!isBlank(previous) && !closesNext) append(' ');
            append('%');
            while (at < text.size() && isBlank(text[at])) ++at;
        } else {
            append(c);
        }
        previous = c;
    }
    return false;
}

} // namespace

} // namespace tessel::app

void translation_parse_csv(const char *text) {
    if (!text) return;
    const std::string_view all(text);
    size_t start = 0;
    while (start < all.size()) {
        // A line ends before its line feed; the last one, without a line
        // feed, is taken whole.
        const size_t end = all.find('\n', start);
        const size_t stop = end == std::string_view::npos ? all.size() : end;
        tessel::app::storeCsvLine(all.substr(start, stop - start));
        start = end == std::string_view::npos ? all.size() : end + 1;
    }
}

void translation_parse_text(const char *text) {
    if (!text) return;
    const std::string_view all(text);
    size_t at = 0;
    std::string key, value;
    for (;;) {
        size_t open = all.find('"', at);
        if (open == std::string_view::npos) return;
        at = open + 1;
        if (!tessel::app::readQuoted(all, at, key)) return;
        open = all.find('"', at);
        if (open == std::string_view::npos) return;
        at = open + 1;
        if (!tessel::app::readQuoted(all, at, value)) return;
        tessel::app::translationStore(gensym(key.c_str()), gensym(value.c_str()));
    }
}
