// UTF-8 <-> UTF-16 conversion for the platform boundary, and NFC
// normalisation through utf8proc for text that comes from the system.
#include "kernel/utf.h"

#include <cstdlib>
#include <cstring>
#include <utf8proc.h>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/utf.h"

namespace tessel::kernel {

namespace {

// One decoded step of UTF-8: the code point (or U+FFFD) and the bytes taken.
// Second-byte bounds exclude overlong forms, surrogates and values past
// U+10FFFF, so that every accepted sequence is well-formed.
struct Step {
    uint32_t cp;
    size_t length;
};

// Needs n of at least 1, since the first byte is read unchecked. On failure the length covers the
// lead and the continuation bytes accepted so far, but not the byte that broke the sequence, which
// the next step reads afresh: E2 82 41 gives U+FFFD with length 2, then 41 as a plain letter.
inline Step decodeOne(const unsigned char *s, size_t n) {
    unsigned c = s[0];
    if (c < 0x80) return {c, 1};
    unsigned need, lo = 0x80, hi = 0xBF;
    uint32_t cp;
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. Those two, stray
    // continuation bytes and F5 to FF reach the last branch and are replaced one byte at a time.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementCharacter, 1};
    }
    size_t i = 1;
    for (unsigned k = 0; k < need; ++k, ++i) {
        if (i >= n) return {kReplacementCharacter, i};
        unsigned b = s[i];
        unsigned l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
        if (b < l || b > h) return {kReplacementCharacter, i};
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, i};
}

} // namespace

// Takes the same decoding steps as utf8ToUtf16, so the count holds for malformed text too. Buffers
// are sized from it and the converter checks no bounds, so the two loops must change together.
size_t utf8ToUtf16Length(const unsigned char *s, size_t n) {
    size_t units = 0, i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++units;
            ++i;
            continue;
        }
        Step st = decodeOne(s + i, n - i);
        units += st.cp >= 0x10000 ? 2 : 1;
        i += st.length;
    }
    return units;
}

size_t utf8ToUtf16(const unsigned char *s, size_t n, char16_t *out) {
    size_t o = 0, i = 0;
    while (i < n) {
        // ASCII runs are the common case for names and patcher text.
        while (i < n && s[i] < 0x80) out[o++] = char16_t(s[i++]);
        if (i >= n) break;
        Step st = decodeOne(s + i, n - i);
        if (st.cp >= 0x10000) {
            // For U+1F600, v is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            uint32_t v = st.cp - 0x10000;
            out[o++] = char16_t(0xD800 + (v >> 10));
            out[o++] = char16_t(0xDC00 + (v & 0x3FF));
        } else {
            out[o++] = char16_t(st.cp);
        }
        i += st.length;
    }
    return o;
}

namespace {

inline bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

// Must sort the units into the same cases as utf16ToUtf8, which writes without a bounds check into
// a buffer of this size.
size_t utf16ToUtf8Length(const char16_t *s, size_t n) {
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        char16_t u = s[i];
        if (u < 0x80) {
            bytes += 1;
        } else if (u < 0x800) {
            bytes += 2;
        } else if (isHigh(u) && i + 1 < n && isLow(s[i + 1])) {
            // Both units of the pair are used up here, so the low one is not counted again as a
            // lone surrogate.
            bytes += 4;
            ++i;
        } else {
            bytes += 3; // a lone surrogate becomes U+FFFD, three bytes as well
        }
    }
    return bytes;
}

size_t utf16ToUtf8(const char16_t *s, size_t n, char *out) {
    auto *o = reinterpret_cast<unsigned char *>(out);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp < 0x80) {
            o[k++] = uint8_t(cp);
            continue;
        }
        if (isHigh(char16_t(cp)) && i + 1 < n && isLow(s[i + 1])) {
            // The reverse of the split in utf8ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacementCharacter;
        }
        if (cp < 0x800) {
            o[k++] = uint8_t(0xC0 | (cp >> 6));
            o[k++] = uint8_t(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            o[k++] = uint8_t(0xE0 | (cp >> 12));
            o[k++] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            o[k++] = uint8_t(0x80 | (cp & 0x3F));
        } else {
            o[k++] = uint8_t(0xF0 | (cp >> 18));
            o[k++] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
            o[k++] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            o[k++] = uint8_t(0x80 | (cp & 0x3F));
        }
    }
    return k;
}

int32_t checkUtf8(const char *text, int64_t len, int32_t *ascii) {
    if (ascii) *ascii = 0;
    if (!text) return 0;
    auto *s = reinterpret_cast<const unsigned char *>(text);
    bool counted = len >= 0;
    uint64_t remaining = counted ? uint64_t(len) : 0;
    bool high = false;
    int32_t valid = 1;
    // Without a length only a NUL or a malformed sequence ends the loop; remaining then wraps
    // below zero, which is harmless for an unsigned value that is tested only when counted.
    for (size_t i = 0; !counted || remaining > 0;) {
        unsigned c = s[i];
        if (c < 0x80) {
            if (c == 0) {
                // With a length only a NUL at the very end is allowed.
                if (counted && remaining > 1) valid = 0;
                break;
            }
            ++i;
            --remaining;
            continue;
        }
        high = true;
        // Second-byte bounds refuse overlong forms (E0 80-9F, F0 80-8F),
        // surrogates (ED A0-BF) and values past U+10FFFF (F4 90-BF).
        unsigned need, lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            valid = 0;
            break;
        }
        // Tested before the continuation bytes are read, so a sequence cut off by the end of a
        // counted text is refused without reading past it.
        if (counted && remaining < need + 1) {
            valid = 0;
            break;
        }
        for (unsigned k = 1; k <= need && valid; ++k) {
            unsigned b = s[i + k]; // a NUL here fails the range test, so the walk never passes it
            if (b < (k == 1 ? lo : 0x80u) || b > (k == 1 ? hi : 0xBFu)) valid = 0;
        }
        if (!valid) break;
        i += need + 1;
        remaining -= need + 1;
    }
    if (ascii) *ascii = high ? 0 : 1;
    return valid;
}

} // namespace tessel::kernel

using namespace tessel::kernel;

// The result comes from sysmem_newptr and belongs to the caller. The reported length leaves out
// the terminating zero; on a null text or a failed allocation it is 0 and the result is null.
char16_t *charset_utf8toutf16(const char *s, int64_t *outlen) {
    if (outlen) *outlen = 0;
    if (!s) return nullptr;
    auto *bytes = reinterpret_cast<const unsigned char *>(s);
    size_t n = strlen(s);
    size_t units = utf8ToUtf16Length(bytes, n);
    auto *out = reinterpret_cast<char16_t *>(sysmem_newptr((units + 1) * sizeof(char16_t)));
    if (!out) return nullptr;
    utf8ToUtf16(bytes, n, out);
    out[units] = 0;
    if (outlen) *outlen = int64_t(units);
    return out;
}

// A len of 0 means that the text ends at its NUL, so s must be terminated in that case; a negative
// len is refused. The caller owns the result, which is NFC-normalised where that step succeeds.
char *charset_utf16toutf8(const char16_t *s, int64_t len, int64_t *outlen) {
    if (outlen) *outlen = 0;
    if (!s || len < 0) return nullptr;
    size_t n = size_t(len);
    if (n == 0)
        while (s[n]) ++n;
    size_t bytes = utf16ToUtf8Length(s, n);
    char *out = sysmem_newptr(bytes + 1);
    if (!out) return nullptr;
    utf16ToUtf8(s, n, out);
    out[bytes] = 0;
    char *normal = nullptr;
    int64_t normalSize = 0;
    // When normalisation answers 0, for plain ASCII or on a failure, the unnormalised text is kept
    // and returned.
    if (charset_utf8_normalize(out, int64_t(bytes), &normal, &normalSize)) {
        sysmem_freeptr(out);
        out = normal;
        // The normalised size counts the terminating zero, while outlen does not.
        bytes = size_t(normalSize - 1);
    }
    if (outlen) *outlen = int64_t(bytes);
    return out;
}

// Answers 1 only when a new buffer was handed over in *out, which the caller then owns. On 0
// neither output is written, so callers set their own defaults first.
int32_t charset_utf8_normalize(const char *s, int64_t count, char **out, int64_t *outsize) {
    if (!s || count <= 0 || !out) return 0;
    // NFC leaves ASCII as it is, so such text needs no copy.
    bool ascii = true;
    for (int64_t i = 0; i < count && ascii; ++i) ascii = static_cast<unsigned char>(s[i]) < 0x80;
    if (ascii) return 0;
    utf8proc_uint8_t *mapped = nullptr;
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(s), utf8proc_ssize_t(count), &mapped,
                                      utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0 || !mapped) {
        free(mapped);
        return 0;
    }
    // utf8proc allocates its result with malloc, so it is copied into kernel memory that callers
    // can release with sysmem_freeptr, and the original is freed here on each path.
    char *copy = sysmem_newptr(uint64_t(n) + 1);
    if (!copy) {
        free(mapped);
        return 0;
    }
    memcpy(copy, mapped, size_t(n));
    copy[n] = 0;
    free(mapped);
    *out = copy;
    if (outsize) *outsize = int64_t(n) + 1;
    return 1;
}
