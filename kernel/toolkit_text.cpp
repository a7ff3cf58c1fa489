/*
 * Well-formed text goes straight to the toolkit; anything else is converted to UTF-16 first, which
 * replaces its malformed parts.
 */
#include "kernel/toolkit_text.h"

#include <cstring>
#include <vector>

#include "kernel/utf.h"

namespace tessel::kernel {

juce::String toolkitText(const char *text, int bytes) {
    if (!text || bytes == 0) return {};
    size_t n = bytes < 0 ? std::strlen(text) : size_t(bytes);
    if (checkUtf8(text, int64_t(n), nullptr)) return juce::String::fromUTF8(text, int(n));
    auto *s = reinterpret_cast<const unsigned char *>(text);
    // The extra unit holds the terminating zero, as the toolkit reads the units up to a NUL.
    std::vector<char16_t> units(utf8ToUtf16Length(s, n) + 1);
    units[utf8ToUtf16(s, n, units.data())] = 0;
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType *>(units.data())));
}

} // namespace tessel::kernel
