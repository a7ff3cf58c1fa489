// Marking memory unusable for the address checker: the kernel's own
// allocators (block arenas, a read's region) hand out pieces of larger
// blocks, which the checker cannot see freed unless told. Free of cost in a
// build without the checker.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_ADDRESS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSEL_ADDRESS_POISON 1
#endif
#endif
#if defined(TESSEL_ADDRESS_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace tessel::platform {

inline void poisonMemory(void *p, size_t n) {
#if defined(TESSEL_ADDRESS_POISON)
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

inline void unpoisonMemory(void *p, size_t n) {
#if defined(TESSEL_ADDRESS_POISON)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

} // namespace tessel::platform
