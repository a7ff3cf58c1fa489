// A read's region: records are carved from 64 KB chunks (a larger record
// gets a chunk of its own), so a document's nested dictionaries cost a few
// allocations instead of one or more each, and lie side by side in the
// order they were read. After the read, the dictionaries made of its records
// are carved there too, as held kernel blocks that keep the region.
#include "object/dictionary_region.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "kernel/memory.h"
#include "object/dictionary_record.h"
#include "platform/address_poison.h"
#include "platform/assertion.h"


namespace tessel::object {

namespace {

constexpr size_t kSmallestChunk = 1024;

std::atomic<int32_t> liveRegions{0};

// The region's own allocations answer to the kernel's failure switch and
// out-of-memory flag, as kernel blocks do.
void *regionMalloc(size_t bytes) {
    bool watched = tessel::kernel::allocationsWatched();
    if (watched && tessel::kernel::watchedAllocationFails()) {
        tessel::kernel::reportAllocationFailure(bytes);
        return nullptr;
    }
    void *p = std::malloc(bytes);
    if (!p) tessel::kernel::reportAllocationFailure(bytes);
    else if (watched) tessel::kernel::noteWatchedBlock(p);
    return p;
}

void regionFree(void *p) {
    if (tessel::kernel::allocationsWatched()) tessel::kernel::noteWatchedFree(p);
    std::free(p);
}

struct alignas(16) Chunk {
    Chunk *next;
    size_t bytes;
};

} // namespace

struct Region {
    std::atomic<int32_t> refs;
    // Taken by the carving after the read, which any thread holding a
    // dictionary of the region may do; the read itself carves alone. The
    // dictionaries' own lock: taken once for every dictionary a load makes,
    // it costs no call.
    OpLock carving;
    Chunk *chunks;
    char *at;
    char *end;
    size_t chunkBytes;
    // Records larger than this get a chunk of their own, so the current
    // chunk's rest is not thrown away for them.
    size_t ownChunkAbove;
};

Region *regionNew(size_t chunkBytes) {
    auto *r = static_cast<Region *>(regionMalloc(sizeof(Region)));
    if (!r) return nullptr;
    new (&r->refs) std::atomic<int32_t>(1);
    new (&r->carving) OpLock;
    r->chunks = nullptr;
    r->at = r->end = nullptr;
    r->chunkBytes = chunkBytes < kSmallestChunk ? kSmallestChunk : chunkBytes;
    r->ownChunkAbove = r->chunkBytes / 4;
    liveRegions.fetch_add(1, std::memory_order_relaxed);
    return r;
}

void *regionTake(Region *r, size_t n, size_t align) {
    TESSEL_ASSERT(align != 0 && align <= 16 && (align & (align - 1)) == 0);
    char *at = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(r->at) + (align - 1)) & ~uintptr_t(align - 1));
    if (r->at && at <= r->end && size_t(r->end - at) >= n) {
        r->at = at + n;
        return at;
    }
    bool own = n > r->ownChunkAbove;
    size_t bytes = sizeof(Chunk) + (own ? n : r->chunkBytes - sizeof(Chunk));
    auto *c = static_cast<Chunk *>(regionMalloc(bytes));
    if (!c) return nullptr;
    c->next = r->chunks;
    c->bytes = bytes;
    r->chunks = c;
    char *room = reinterpret_cast<char *>(c + 1);
    if (own) return room; // chunks start at a multiple of 16
    r->at = room + n;
    r->end = reinterpret_cast<char *>(c) + bytes;
    return room;
}

namespace {

void releaseHeld(void *holder, void *block, uint64_t size) {
    // Its bytes stay the region's until it goes: the address checker is
    // told they are unusable meanwhile.
    tessel::platform::poisonMemory(block, size_t(size));
    regionRelease(static_cast<Region *>(holder));
}

} // namespace

char *regionHeldBlock(Region *r, uint64_t size) {
    if (size == 0 || size > UINT32_MAX) return nullptr;
    void *memory;
    {
        std::lock_guard<OpLock> g(r->carving);
        memory = regionTake(r, size_t(tessel::kernel::kHeldBlockOverhead + size), 16);
    }
    if (!memory) return nullptr;
    regionRetain(r);
    return tessel::kernel::heldBlockAt(memory, size, releaseHeld, r);
}

void *regionCarve(Region *r, size_t n, size_t align) {
    std::lock_guard<OpLock> g(r->carving);
    return regionTake(r, n, align);
}

void regionRetain(Region *r) { r->refs.fetch_add(1, std::memory_order_relaxed); }

void regionRelease(Region *r) {
    // Acquire-release: every use of the records by the releasing threads
    // happens before the chunks are freed.
    if (r->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    for (Chunk *c = r->chunks; c;) {
        Chunk *next = c->next;
        tessel::platform::unpoisonMemory(c, c->bytes);
        regionFree(c);
        c = next;
    }
    r->carving.~OpLock();
    regionFree(r);
    liveRegions.fetch_sub(1, std::memory_order_relaxed);
}

int32_t regionLiveCount() { return liveRegions.load(std::memory_order_relaxed); }

} // namespace tessel::object
