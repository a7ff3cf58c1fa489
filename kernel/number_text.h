// Number texts of the kernel: atoms are written and read in the C locale's
// form ('.' as the decimal point, no grouping) whatever the process locale
// is, so patchers and message texts mean the same on every machine.
#pragma once

#include <cstddef>

#include "tessel/kernel/types.h"

namespace tessel::kernel {

// Room for any number these functions write: a double in fixed notation
// with up to 12 decimals (DBL_MAX has 309 integer digits), a sign and a NUL.
constexpr size_t kNumberTextCapacity = 400;

// Each writes a NUL-terminated text into buf (kNumberTextCapacity bytes)
// and returns its length.
size_t formatLong(char *buf, t_atom_long v);
// As printf's "%.<decimals>f" in the C locale.
size_t formatFixed(char *buf, double v, int decimals);
// The shortest fixed-notation text that reads back as the same double,
// always with a decimal point so that it reads back as a float.
size_t formatRoundTrip(char *buf, double v);

// Reads a decimal integer at the start of s, after blanks and an optional
// sign, as strtoll does (saturating on overflow). False when no digit
// follows.
bool parseLongPrefix(const char *s, t_atom_long *out);
// Reads a single-precision decimal number at the start of s, after blanks
// and an optional sign, as strtof does in the C locale. False when no
// number follows.
bool parseFloatPrefix(const char *s, float *out);

// Whole-token readers for the tokenizer: the text is exactly the number.
// Decimal integers saturate on overflow; hexadecimal ones wrap to 64 bits.
t_atom_long parseDecimalToken(const char *s, size_t n);
t_atom_long parseHexToken(const char *s, size_t n);
double parseFloatToken(const char *s, size_t n);

} // namespace tessel::kernel
