// Number texts in the C locale's form, through std::to_chars/from_chars,
// which never consult the process locale (printf and strtod do).
#include "kernel/number_text.h"
#include "kernel/char_class.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessel::kernel {

namespace {

// Ends the text that to_chars wrote: the functions passing their result here keep the last byte of
// buf out of its range, since to_chars writes no NUL itself.
size_t finish(char *buf, std::to_chars_result r) {
    if (r.ec != std::errc()) { // cannot happen with kNumberTextCapacity; keep the text defined
        buf[0] = 0;
        return 0;
    }
    *r.ptr = 0;
    return size_t(r.ptr - buf);
}

// Whether a number text that went out of range was large rather than tiny:
// its first non-zero digit, moved by the exponent, stands before the point.
bool overflowed(const char *s, const char *end) {
    // Worked example: "123.4" gives 3 and "0.05" gives -1, so "0.05e3" ends at 2, which is above
    // zero and counts as large.
    long magnitude = 0; // digits from the first non-zero one to the point
    bool seen = false;
    // A leading '-' is no digit and falls through, so a signed token may be passed whole.
    for (; s < end && *s != '.' && *s != 'e' && *s != 'E'; ++s) {
        if (*s >= '1' && *s <= '9') seen = true;
        if (seen && isDigit(*s)) ++magnitude;
    }
    if (s < end && *s == '.')
        for (++s; s < end && *s != 'e' && *s != 'E' && !seen; ++s) {
            if (*s == '0') --magnitude;
            else if (*s >= '1' && *s <= '9') seen = true;
        }
    // Digits after the first non-zero one in the fraction do not change the magnitude.
    for (; s < end && *s != 'e' && *s != 'E'; ++s) {}
    if (!seen) return false;
    if (s == end) return magnitude > 0;
    ++s;
    bool down = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    long exponent = 0;
    // Accumulation stops once the exponent reaches a million, so a very long exponent cannot
    // overflow the long.
    for (; s < end && isDigit(*s); ++s)
        if (exponent < 1000000) exponent = exponent * 10 + (*s - '0');
    return magnitude + (down ? -exponent : exponent) > 0;
}

} // namespace

size_t formatLong(char *buf, t_atom_long v) {
    return finish(buf, std::to_chars(buf, buf + kNumberTextCapacity - 1, v));
}

size_t formatFixed(char *buf, double v, int decimals) {
    return finish(buf, std::to_chars(buf, buf + kNumberTextCapacity - 1, v, std::chars_format::fixed, decimals));
}

size_t formatRoundTrip(char *buf, double v) {
    // One byte less than in the other writers is offered, leaving room for both the point added
    // below and the NUL.
    size_t n = finish(buf, std::to_chars(buf, buf + kNumberTextCapacity - 2, v, std::chars_format::fixed));
    // A whole value such as 5 comes out as "5" and becomes "5."; infinities and NaN stay as they
    // are.
    if (std::isfinite(v) && !std::memchr(buf, '.', n)) {
        buf[n++] = '.';
        buf[n] = 0;
    }
    return n;
}

bool parseLongPrefix(const char *s, t_atom_long *out) {
    if (!s) return false;
    while (isBlank(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');
    if (!isDigit(*s)) return false;
    const char *end = s;
    while (isDigit(*end)) ++end;
    // Read unsigned because the magnitude of INT64_MIN, 2^63, does not fit in a signed 64-bit
    // integer.
    uint64_t magnitude = 0;
    auto r = std::from_chars(s, end, magnitude);
    // from_chars leaves magnitude at 0 when the digits exceed 64 bits, so the error code has to be
    // tested as well as the value.
    bool tooLarge = r.ec == std::errc::result_out_of_range ||
                    magnitude > (negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX));
    if (tooLarge)
        *out = negative ? INT64_MIN : INT64_MAX;
    else
        *out = negative ? t_atom_long(0 - magnitude) : t_atom_long(magnitude);
    return true;
}

bool parseFloatPrefix(const char *s, float *out) {
    if (!s) return false;
    while (isBlank(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');
    if (*s == '+' || *s == '-') return false; // from_chars would take a second sign
    const char *end = s + std::strlen(s);
    float f = 0;
    auto r = std::from_chars(s, end, f);
    if (r.ptr == s) return false;
    // from_chars reports too large and too small alike and leaves f unset: "1e60" becomes
    // infinity, "1e-60" zero.
    if (r.ec == std::errc::result_out_of_range) f = overflowed(s, r.ptr) ? HUGE_VALF : 0.0f;
    *out = negative ? -f : f;
    return true;
}

t_atom_long parseDecimalToken(const char *s, size_t n) {
    t_atom_long v = 0;
    // from_chars takes a '-' but neither blanks nor '+'; text it cannot read leaves v at 0.
    auto r = std::from_chars(s, s + n, v);
    if (r.ec == std::errc::result_out_of_range) v = (n && s[0] == '-') ? INT64_MIN : INT64_MAX;
    return v;
}

t_atom_long parseHexToken(const char *s, size_t n) {
    uint64_t v = 0;
    // Takes bare digits, without a "0x" prefix. Reading unsigned lets all 64 bits be given:
    // sixteen f digits return -1.
    auto r = std::from_chars(s, s + n, v, 16);
    if (r.ec == std::errc::result_out_of_range) v = UINT64_MAX;
    return t_atom_long(v);
}

double parseFloatToken(const char *s, size_t n) {
    double d = 0;
    auto r = std::from_chars(s, s + n, d);
    if (r.ec == std::errc::result_out_of_range) {
        bool negative = n && s[0] == '-';
        d = overflowed(s, s + n) ? HUGE_VAL : 0.0;
        // Negating after the choice also keeps the sign of a tiny value, as -0.0.
        if (negative) d = -d;
    }
    return d;
}

} // namespace tessel::kernel
