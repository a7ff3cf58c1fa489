// Asking for memory before it is read: a walk over objects that lie apart
// (a patcher's boxes and cords in a save) names the records it will come to
// a few steps ahead, so their cache lines arrive while it works on the
// current one instead of one wait after another.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::kernel {

constexpr size_t kCacheLineBytes = 64;

// Asks for the cache lines of the bytes at p, from the line p lies in. A hint
// only: it reads nothing and cannot fault, so memory freed meanwhile, or a
// pointer that was never to an object, is no matter.
inline void prefetchBytes(const void *p, size_t bytes) {
    if (!p) return;
    auto at = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kCacheLineBytes - 1);
    for (const auto end = reinterpret_cast<uintptr_t>(p) + bytes; at < end; at += kCacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const void *>(at));
}

} // namespace tessel::kernel
