// Block arenas: small kernel blocks carved in a row from 64 KB chunks while
// a thread holds an arena scope. A chunk counts the blocks it has handed out
// and not yet had back; it is freed when the count reaches zero after the
// arena has moved on to another chunk (or closed). Frees may come from any
// thread, so the count is atomic; the carving itself is the owning
// thread's alone.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSEL_ARENA_POISON 1
#endif
#endif
#if defined(TESSEL_ARENA_POISON)
#include <sanitizer/asan_interface.h>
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
};

thread_local ThreadArena arena;

void poison(void *p, size_t n) {
#if defined(TESSEL_ARENA_POISON)
    ASAN_POISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void unpoison(void *p, size_t n) {
#if defined(TESSEL_ARENA_POISON)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
    (void)p;
    (void)n;
#endif
}

// Empty chunks are kept for the next arena, up to a bound: a chunk given
// back to the heap comes back as fresh pages, and the faults and zeroing of
// fresh pages cost more than the carving saves.
constexpr size_t kKeptChunks = 512; // 32 MB

struct KeptChunks {
    std::mutex lock;
    Chunk *chunks[kKeptChunks];
    size_t count = 0;
};

KeptChunks &kept() {
    static auto *k = new KeptChunks; // never destroyed: chunks may be freed at exit
    return *k;
}

void freeChunk(Chunk *c) {
    KeptChunks &k = kept();
    {
        std::lock_guard<std::mutex> g(k.lock);
        if (k.count < kKeptChunks) {
            poison(reinterpret_cast<char *>(c) + sizeof(Chunk), kChunkBytes - sizeof(Chunk));
            k.chunks[k.count++] = c;
            return;
        }
    }
    unpoison(c, kChunkBytes);
    std::free(c);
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
    if (!block && !(block = std::aligned_alloc(kChunkBytes, kChunkBytes))) return false;
    auto *c = new (block) Chunk;
    c->live.store(kCurrentBias, std::memory_order_relaxed);
    a.chunk = c;
    a.next = static_cast<char *>(block) + sizeof(Chunk);
    a.end = static_cast<char *>(block) + kChunkBytes;
    poison(a.next, size_t(a.end - a.next));
    return true;
}

} // namespace

BlockArenaScope::BlockArenaScope() {
    if (arena.depth++ == 0) arenaScopesOpen.fetch_add(1, std::memory_order_relaxed);
}

BlockArenaScope::~BlockArenaScope() {
    if (--arena.depth == 0) {
        settle(arena);
        arenaScopesOpen.fetch_sub(1, std::memory_order_relaxed);
    }
}

char *newArenaBlock(uint64_t size) {
    ThreadArena &a = arena;
    if (a.depth == 0 || size == 0 || size > kLargestArenaBlock) return nullptr;
    const size_t need = (sizeof(BlockHeader) + size_t(size) + 15) & ~size_t(15);
    if (size_t(a.end - a.next) < need && !freshChunk(a)) return nullptr;
    auto *h = reinterpret_cast<BlockHeader *>(a.next);
    a.next += need;
    ++a.carved;
    unpoison(h, sizeof(BlockHeader) + size_t(size));
    h->size = size;
    h->magic = kBlockMagicArena;
    return reinterpret_cast<char *>(h + 1);
}

void freeArenaBlock(BlockHeader *h) {
    auto *c = reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(h) & ~uintptr_t(kChunkBytes - 1));
    size_t bytes = sizeof(BlockHeader) + size_t(h->size);
    h->magic = 0; // a second free of this pointer fails the liveness check
    // The header stays readable, so a second free is told as it is for any
    // other block; the rest is poisoned under the address checker.
    poison(h + 1, bytes - sizeof(BlockHeader));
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
