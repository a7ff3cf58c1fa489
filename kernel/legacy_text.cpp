// The binbuf text reader's converter entry point (see the header).
#include "kernel/legacy_text.h"

#include <atomic>

namespace tessel::kernel {

namespace {
std::atomic<MacRomanToUtf8> installed{nullptr};
} // namespace

void installMacRomanConverter(MacRomanToUtf8 convert) { installed.store(convert, std::memory_order_release); }

char *macRomanToUtf8(const char *s, int64_t len, int64_t *outlen) {
    if (outlen) *outlen = 0;
    MacRomanToUtf8 convert = installed.load(std::memory_order_acquire);
    return convert ? convert(s, len, outlen) : nullptr;
}

} // namespace tessel::kernel
