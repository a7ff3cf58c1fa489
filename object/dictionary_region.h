// The region a JSON read keeps its nested dictionaries in: chunks that
// records are carved from and never move, freed together when the last
// dictionary that points into them goes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel::object {

struct Region;

// A region with one reference (its maker's); null without memory. Its
// chunks are 64 KB, or chunkBytes (at least 1 KB) for a region that knows
// it will hold little.
Region *regionNew(size_t chunkBytes = 64 * 1024);
// Room for n bytes at a multiple of align (a power of two, at most 16) that
// stays where it is for the region's life; null without memory.
void *regionTake(Region *r, size_t n, size_t align = 16);
// A held kernel block of size bytes carved from the region after its read
// (any thread may ask, under the region's own lock), for the dictionaries
// made of its records and their room: it holds a reference to the region,
// which its free lets go, so the memory stays while the block lives and
// goes with the region's last reference. Null without memory.
char *regionHeldBlock(Region *r, uint64_t size);
// Room for n bytes carved after the read under the same lock, never freed
// alone: for what lives no longer than a held block of the region (the key
// index of a dictionary made of a record). Null without memory.
void *regionCarve(Region *r, size_t n, size_t align = 16);
// References are counted atomically: dictionaries holding one may be freed
// on any thread. The last release frees every chunk.
void regionRetain(Region *r);
void regionRelease(Region *r);
// The number of regions still alive (for tests and checks).
int32_t regionLiveCount();

} // namespace tessel::object
