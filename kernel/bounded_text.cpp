// Bounded text copies: the length is found with strnlen so a source without
// a terminator within the bound is never read past it.
#include "kernel/bounded_text.h"

#include <cstring>

namespace tessel::kernel {

char *copyTextZero(char *dst, const char *src, int32_t size) {
    if (!dst || !src || size <= 0) return nullptr;
    size_t n = strnlen(src, size_t(size) - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
    return dst;
}

char *appendTextZero(char *dst, const char *src, int32_t size) {
    if (!dst || !src || size <= 0) return nullptr;
    size_t len = strnlen(dst, size_t(size));
    if (len >= size_t(size) - 1) return nullptr;
    size_t room = size_t(size) - len - 1;
    size_t n = strnlen(src, room);
    std::memmove(dst + len, src, n);
    dst[len + n] = 0; // at size - 1 when the source was cut
    return dst;
}

} // namespace tessel::kernel
