// How the binbuf text reader turns an old file's text that is not UTF-8
// (Mac Roman) into UTF-8: the character sets install their converter at
// start-up. Until then, or in a program without them, such a text is not
// converted and the read fails as it does when no converter can be made.
#pragma once

#include <cstdint>

namespace tessel::kernel {

// A new kernel block holding the UTF-8 text and its zero (*outlen counts
// both), or null.
using MacRomanToUtf8 = char *(*)(const char *s, int64_t len, int64_t *outlen);
void installMacRomanConverter(MacRomanToUtf8 convert);

char *macRomanToUtf8(const char *s, int64_t len, int64_t *outlen);

} // namespace tessel::kernel
