// The small-block pool behind sysmem_newptr: each thread takes and gives
// blocks through its own free lists without a lock; lists that run dry or
// grow long trade batches with a per-class depot under that class's lock.
// Storage is carved from 64 KiB chunks that are never returned to the heap.
#include "kernel/block_pool.h"

#if TESSEL_BLOCK_POOL

#include <cstdlib>
#include <mutex>

namespace tessel::kernel {

namespace {

constexpr unsigned kClassCount = unsigned(kPooledLimit / 16); // class k: (k + 2) * 16 bytes with the header
constexpr uint32_t kBatch = 128;                               // blocks moved per trade with the depot
constexpr uint32_t kHighWater = 2 * kBatch;                    // a thread list longer than this gives a batch back
constexpr size_t kChunkBytes = 64 * 1024;

static_assert(kPooledLimit % 16 == 0);

// A free block's first word links it into a list; its header's live mark
// (the second word) stays 0, so a second free is still caught. The first
// block of a batch in a depot also links the next batch and holds the count,
// so batches change hands without a walk over cold memory.
struct FreeBlock {
    FreeBlock *next;
    uint64_t liveMark;
    FreeBlock *nextBatch;
    uint64_t count;
};
static_assert(sizeof(FreeBlock) <= 32);

inline unsigned classOf(uint64_t size) { return unsigned((size + 15) >> 4) - 1; }
inline size_t blockBytes(unsigned cls) { return (size_t(cls) + 2) * 16; }

struct Depot {
    std::mutex lock;
    FreeBlock *batches = nullptr;
};

// Never destroyed: blocks are given back from thread and static teardown.
Depot *depots() {
    static Depot *d = new Depot[kClassCount];
    return d;
}

enum CacheState : int32_t { kFresh = 0, kActive = 1, kRetired = 2 };

// Constant-initialised and trivially destructible, so the hot paths reach it
// without a guard. A retired cache (its thread is exiting) is bypassed.
struct ThreadCache {
    FreeBlock *head[kClassCount];
    uint32_t count[kClassCount];
    int32_t state;
};
thread_local ThreadCache cache;

// Hands the thread's blocks to the depots when the thread ends. Touched only
// on a slow path, which registers its destructor.
struct Retirer {
    int32_t armed = 0;
    ~Retirer();
};
thread_local Retirer retirer;

void depotPutLocked(Depot &d, FreeBlock *first, uint64_t n) {
    first->count = n;
    first->nextBatch = d.batches;
    d.batches = first;
}

// Puts a null-terminated chain of n blocks on the depot as one batch.
void depotPut(unsigned cls, FreeBlock *first, uint64_t n) {
    Depot &d = depots()[cls];
    std::lock_guard<std::mutex> g(d.lock);
    depotPutLocked(d, first, n);
}

// Takes one batch from the depot, carving a fresh chunk into batches when it
// is empty; null when the heap refuses. *taken receives the batch's length.
FreeBlock *depotTake(unsigned cls, uint64_t *taken) {
    Depot &d = depots()[cls];
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.batches) {
        char *chunk = static_cast<char *>(std::malloc(kChunkBytes));
        if (!chunk) return nullptr;
        size_t step = blockBytes(cls);
        size_t total = kChunkBytes / step;
        for (size_t start = 0; start < total; start += kBatch) {
            size_t end = start + kBatch < total ? start + kBatch : total;
            FreeBlock *chain = nullptr;
            for (size_t i = end; i-- > start;) {
                auto *b = reinterpret_cast<FreeBlock *>(chunk + i * step);
                b->next = chain;
                chain = b;
            }
            depotPutLocked(d, chain, end - start);
        }
    }
    FreeBlock *batch = d.batches;
    d.batches = batch->nextBatch;
    *taken = batch->count;
    return batch;
}

void activate(ThreadCache &c) {
    retirer.armed = 1;
    c.state = kActive;
}

Retirer::~Retirer() {
    ThreadCache &c = cache;
    c.state = kRetired;
    for (unsigned cls = 0; cls < kClassCount; ++cls) {
        if (c.head[cls]) depotPut(cls, c.head[cls], c.count[cls]);
        c.head[cls] = nullptr;
        c.count[cls] = 0;
    }
}

void *takeSlow(ThreadCache &c, unsigned cls) {
    if (c.state == kFresh) activate(c);
    uint64_t n = 0;
    FreeBlock *batch = depotTake(cls, &n);
    if (!batch) return nullptr;
    if (c.state == kRetired) {
        // One block for this late caller; the rest goes straight back.
        if (batch->next) depotPut(cls, batch->next, n - 1);
        return batch;
    }
    c.head[cls] = batch->next;
    c.count[cls] = uint32_t(n - 1);
    return batch;
}

void giveSlow(ThreadCache &c, unsigned cls, FreeBlock *b) {
    if (c.state == kFresh) activate(c);
    if (c.state == kRetired) {
        b->next = nullptr;
        depotPut(cls, b, 1);
        return;
    }
    b->next = c.head[cls];
    c.head[cls] = b;
    if (++c.count[cls] <= kHighWater) return;
    // The most recently freed batch goes (its blocks are still in cache);
    // the older half stays.
    FreeBlock *last = b;
    for (uint32_t i = 1; i < kBatch; ++i) last = last->next;
    c.head[cls] = last->next;
    last->next = nullptr;
    c.count[cls] -= kBatch;
    depotPut(cls, b, kBatch);
}

} // namespace

void *poolTake(uint64_t size) {
    unsigned cls = classOf(size);
    ThreadCache &c = cache;
    FreeBlock *b = c.head[cls];
    if (b) { // only an active thread's lists hold blocks
        FreeBlock *next = b->next;
        c.head[cls] = next;
        --c.count[cls];
        // Freed blocks are usually cold; fetching the next one now hides the
        // miss its own pop would take.
        if (next) __builtin_prefetch(next, 1);
        return b;
    }
    return takeSlow(c, cls);
}

void poolGive(void *storage, uint64_t size) {
    unsigned cls = classOf(size);
    ThreadCache &c = cache;
    auto *b = static_cast<FreeBlock *>(storage);
    if (c.state == kActive && c.count[cls] < kHighWater) {
        b->next = c.head[cls];
        c.head[cls] = b;
        ++c.count[cls];
        return;
    }
    giveSlow(c, cls, b);
}

} // namespace tessel::kernel

#endif
