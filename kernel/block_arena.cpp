// Block arenas: small kernel blocks carved in a row from 64 KB chunks while
// a thread holds an arena scope. A chunk counts the blocks it has handed out
// and not yet had back; it is freed when the count reaches zero after the
// arena has moved on to another chunk (or closed). Frees may come from any
// thread, so the count is atomic; the carving itself is the owning
// thread's alone.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/memory.h"
#include "platform/address_poison.h"
#include "platform/hot_thread_local.h"

#if defined(TESSEL_ADDRESS_POISON)
#include <sanitizer/lsan_interface.h>
#endif

namespace tessel::kernel {

std::atomic<int32_t> arenaScopesOpen{0};

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
// Larger blocks come from the heap: a few of them would use up a chunk.
constexpr uint64_t kLargestArenaBlock = 2048;

// While a chunk is an arena's current one, its count carries this bias, so
// that frees of blocks already handed out cannot bring it to zero; the blocks
// are counted by the arena alone meanwhile and settled when it moves on.
constexpr int64_t kCurrentBias = int64_t(1) << 40;

struct alignas(16) Chunk {
    std::atomic<int64_t> live;
};

struct ThreadArena {
    Chunk *chunk = nullptr;
    char *next = nullptr;
    char *end = nullptr;
    int64_t carved = 0; // blocks carved from the current chunk
    int32_t depth = 0;  // scopes open on this thread
    bool lasting = false; // the outermost scope's blocks live as long as the program
};

// Read at every block a class step makes.
constinit TESSEL_HOT_THREAD_LOCAL ThreadArena arena;

using tessel::platform::poisonMemory;
using tessel::platform::unpoisonMemory;

// Empty chunks are kept for the next arena, up to a bound: a chunk given
// back to the heap comes back as fresh pages, and the faults and zeroing of
// fresh pages cost more than the carving saves.
constexpr size_t kKeptChunks = 512; // 32 MB

// The chunks of lasting arenas (the class records made at start-up) come
// from 2 MB regions the kernel is asked to back with huge pages: a start
// carves a few megabytes of them, and one fault of a huge page costs less
// than the hundreds of faults of its small pages would. Such chunks are
// not the heap's; they are kept for reuse when they empty, never freed.
constexpr size_t kRegionBytes = 2 * 1024 * 1024;
constexpr size_t kRegionsMax = 4;
constexpr size_t kRegionChunksMax = kRegionsMax * (kRegionBytes / kChunkBytes);

struct KeptChunks {
    std::mutex lock;
    // A region's chunk always finds room: there are never more of them.
    Chunk *chunks[kKeptChunks + kRegionChunksMax];
    size_t count = 0;
    char *regions[kRegionsMax] = {};
    size_t regionCount = 0;
    char *regionNext = nullptr; // the rest of the newest region, not yet carved
    char *regionEnd = nullptr;
};

KeptChunks &kept() {
    static auto *k = new KeptChunks; // never destroyed: chunks may be freed at exit
    return *k;
}

bool inRegion(const KeptChunks &k, const Chunk *c) {
    auto *base = reinterpret_cast<char *>(reinterpret_cast<uintptr_t>(c) & ~uintptr_t(kRegionBytes - 1));
    for (size_t i = 0; i < k.regionCount; ++i)
        if (k.regions[i] == base) return true;
    return false;
}

void freeChunk(Chunk *c) {
    KeptChunks &k = kept();
    {
        std::lock_guard<std::mutex> g(k.lock);
        if (k.count < kKeptChunks || inRegion(k, c)) {
            poisonMemory(reinterpret_cast<char *>(c) + sizeof(Chunk), kChunkBytes - sizeof(Chunk));
            k.chunks[k.count++] = c;
            return;
        }
    }
    unpoisonMemory(c, kChunkBytes);
    std::free(c);
}

// A 2 MB region on a 2 MB boundary (a huge page can only stand there), or
// null when the system has none to give.
char *mapRegion() {
    void *m = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    auto *raw = static_cast<char *>(m);
    auto *base = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(raw) + kRegionBytes - 1) & ~uintptr_t(kRegionBytes - 1));
    if (base > raw) munmap(raw, size_t(base - raw));
    if (char *tail = base + kRegionBytes; tail < raw + 2 * kRegionBytes)
        munmap(tail, size_t(raw + 2 * kRegionBytes - tail));
    // Only a hint: without huge pages the region is backed by small ones.
    madvise(base, kRegionBytes, MADV_HUGEPAGE);
#if defined(TESSEL_ADDRESS_POISON)
    // The leak checker looks for pointers in the heap, not in mappings of
    // our own; the blocks carved here hold the only pointers to others.
    __lsan_register_root_region(base, kRegionBytes);
#endif
    return base;
}

// A chunk never carved yet from the regions, or null when they are all
// used (the caller then takes one from the heap).
void *regionChunk() {
    KeptChunks &k = kept();
    std::lock_guard<std::mutex> g(k.lock);
    if (k.regionNext == k.regionEnd) {
        if (k.regionCount == kRegionsMax) return nullptr;
        char *base = mapRegion();
        if (!base) return nullptr;
        k.regions[k.regionCount++] = base;
        k.regionNext = base;
        k.regionEnd = base + kRegionBytes;
    }
    char *c = k.regionNext;
    k.regionNext += kChunkBytes;
    return c;
}

Chunk *keptChunk() {
    KeptChunks &k = kept();
    std::lock_guard<std::mutex> g(k.lock);
    return k.count ? k.chunks[--k.count] : nullptr;
}

// The arena lets go of its current chunk: the blocks carved from it take
// the bias's place, and a chunk none of whose blocks is left goes.
void settle(ThreadArena &a) {
    if (!a.chunk) return;
    Chunk *c = a.chunk;
    a.chunk = nullptr;
    a.next = a.end = nullptr;
    int64_t carved = a.carved;
    a.carved = 0;
    if (c->live.fetch_sub(kCurrentBias - carved, std::memory_order_acq_rel) == kCurrentBias - carved) freeChunk(c);
}

bool freshChunk(ThreadArena &a) {
    settle(a);
    void *block = keptChunk();
    if (!block && a.lasting) block = regionChunk();
    if (!block && !(block = std::aligned_alloc(kChunkBytes, kChunkBytes))) return false;
    auto *c = new (block) Chunk;
    c->live.store(kCurrentBias, std::memory_order_relaxed);
    a.chunk = c;
    a.next = static_cast<char *>(block) + sizeof(Chunk);
    a.end = static_cast<char *>(block) + kChunkBytes;
    poisonMemory(a.next, size_t(a.end - a.next));
    return true;
}

} // namespace

BlockArenaScope::BlockArenaScope(ArenaBlocks blocks) {
    if (arena.depth++ == 0) {
        bool lasting = blocks == ArenaBlocks::Lasting;
        // A chunk kept from the last lasting scope serves only the next one.
        if (!lasting) settle(arena);
        arena.lasting = lasting;
        arenaScopesOpen.fetch_add(1, std::memory_order_relaxed);
    }
}

BlockArenaScope::~BlockArenaScope() {
    if (--arena.depth == 0) {
        // A lasting scope keeps its chunk (and the chunk its bias) for the
        // thread's next lasting scope: the class steps of a start each open
        // one, and letting go of the rest of every chunk cost a huge page.
        if (!arena.lasting) settle(arena);
        arenaScopesOpen.fetch_sub(1, std::memory_order_relaxed);
    }
}

namespace {

char *carve(ThreadArena &a, uint64_t size, size_t need) {
    auto *h = reinterpret_cast<BlockHeader *>(a.next);
    a.next += need;
    ++a.carved;
    unpoisonMemory(h, sizeof(BlockHeader) + size_t(size));
    h->size = size;
    h->magic = kBlockMagicArena;
    return reinterpret_cast<char *>(h + 1);
}

// Out of line, and reached by a tail call: a chunk serves a thousand
// blocks, and the carving of each stays a few instructions without this
// path's registers and calls.
[[gnu::noinline]] char *carveFromFreshChunk(uint64_t size, size_t need) {
    ThreadArena &a = arena;
    return freshChunk(a) ? carve(a, size, need) : nullptr;
}

} // namespace

char *newArenaBlock(uint64_t size) {
    ThreadArena &a = arena;
    if (a.depth == 0 || size == 0 || size > kLargestArenaBlock) return nullptr;
    const size_t need = (sizeof(BlockHeader) + size_t(size) + 15) & ~size_t(15);
    if (size_t(a.end - a.next) < need) [[unlikely]]
        return carveFromFreshChunk(size, need);
    return carve(a, size, need);
}

void freeArenaBlock(BlockHeader *h) {
    auto *c = reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(h) & ~uintptr_t(kChunkBytes - 1));
    size_t bytes = sizeof(BlockHeader) + size_t(h->size);
    h->magic = 0; // a second free of this pointer fails the liveness check
    // The header stays readable, so a second free is told as it is for any
    // other block; the rest is poisoned under the address checker.
    poisonMemory(h + 1, bytes - sizeof(BlockHeader));
    if (c->live.fetch_sub(1, std::memory_order_acq_rel) == 1) freeChunk(c);
}

char *moveArenaBlock(void *p, uint64_t size) {
    // Under a watch the move is the grow the watch has already counted.
    char *fresh = allocationsWatched() ? newPlainBlock(size) : newBlock(size);
    if (!fresh) return nullptr;
    BlockHeader *h = headerOf(p);
    std::memcpy(fresh, p, size_t(h->size < size ? h->size : size));
    freeArenaBlock(h);
    return fresh;
}

} // namespace tessel::kernel
