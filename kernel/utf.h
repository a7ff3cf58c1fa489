// Inside view of the UTF conversions: the counting and converting loops that
// the character-set converter shares. Malformed UTF-8 yields one U+FFFD for
// each maximal ill-formed subpart; a lone surrogate in UTF-16 yields U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::kernel {

constexpr char16_t kReplacementCharacter = 0xFFFD;

// Number of UTF-16 units the bytes convert to.
size_t utf8ToUtf16Length(const unsigned char *s, size_t n);
// Converts into `out`, which holds utf8ToUtf16Length units; returns that count.
size_t utf8ToUtf16(const unsigned char *s, size_t n, char16_t *out);

// Number of UTF-8 bytes the units convert to.
size_t utf16ToUtf8Length(const char16_t *s, size_t n);
// Converts into `out`, which holds utf16ToUtf8Length bytes; returns that count.
size_t utf16ToUtf8(const char16_t *s, size_t n, char *out);

// 1 when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF), else 0. With len < 0 the text ends at its NUL; with
// a length only a NUL at the very end is allowed. *ascii (when given) is 1
// when no byte is 0x80 or above. What charset_isvalidutf8 answers.
int32_t checkUtf8(const char *text, int64_t len, int32_t *ascii);

} // namespace tessel::kernel
