// The character classes the text readers and writers share: those of the C
// locale whatever the process locale is, so a text reads the same on every
// machine. Blanks are the six that isspace gives in the C locale. Each takes
// a byte or a wider code point alike; nothing outside ASCII is in a class.
//
// And ASCII case: names, suffixes and codes compared without regard to the
// case of their ASCII letters; every other byte must match exactly.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessel::kernel {

template <typename C> constexpr bool isBlank(C c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// A space or a tab: the blanks inside one line.
template <typename C> constexpr bool isSpaceOrTab(C c) { return c == ' ' || c == '\t'; }
template <typename C> constexpr bool isDigit(C c) { return c >= '0' && c <= '9'; }
template <typename C> constexpr bool isHexDigit(C c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The value of a hexadecimal digit, or -1 for any other character.
template <typename C> constexpr int hexDigitValue(C c) {
    if (isDigit(c)) return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}
template <typename C> constexpr bool isLetter(C c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
template <typename C> constexpr bool isLetterOrDigit(C c) { return isLetter(c) || isDigit(c); }

constexpr char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr char toUpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Lowers the ASCII letters of a zero-terminated text in place.
inline void lowerAsciiInPlace(char *s) {
    for (; *s; ++s) *s = toLowerAscii(*s);
}
// The text with its ASCII letters lowered.
inline std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char &c : out) c = toLowerAscii(c);
    return out;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
    return true;
}

// Negative, 0 or positive as a sorts before, with or after b, byte by byte
// over the lower-case letters (as strcasecmp does in the C locale).
constexpr int compareIgnoringCase(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(toLowerAscii(a[i])), y = static_cast<unsigned char>(toLowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace tessel::kernel
