// Storage for small kernel blocks: size classes of 16-byte steps, served
// from a cache of the calling thread and refilled in batches from a shared
// depot. Sanitizer builds leave it out so every block is its own allocation.
#pragma once

#include <cstdint>

#if !defined(TESSEL_SANITIZED) && !defined(TESSEL_PLAIN_BLOCKS)
#define TESSEL_BLOCK_POOL 1
#else
#define TESSEL_BLOCK_POOL 0
#endif

namespace tessel::kernel {

// Blocks asked for with at most this many bytes come from the pool; the
// decision is made on the size alone, so a block goes back where it came
// from whatever its header's live mark says.
constexpr uint64_t kPooledLimit = 496;

// Storage of at least size + 16 bytes (16-byte aligned), or null when the
// heap refuses. size is 1 .. kPooledLimit.
void *poolTake(uint64_t size);

// Gives storage back; any thread may give what another took. size is the
// one it was taken with.
void poolGive(void *storage, uint64_t size);

} // namespace tessel::kernel
