// The character classes the text readers and writers share: those of the C
// locale whatever the process locale is, so a text reads the same on every
// machine. Blanks are the six that isspace gives in the C locale.
#pragma once

namespace tessel::kernel {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace tessel::kernel
