// Inside view of kernel memory blocks: the header layout and the inline fast
// paths the kernel's own hot code uses (the exported functions wrap these).
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "kernel/allocation_failure.h"
#include "platform/address_poison.h"
#include "tessel/kernel/memory.h"

namespace tessel::kernel {

constexpr uint64_t kBlockMagicLarge = 0x4C415247; // 'LARG'
constexpr uint64_t kBlockMagicSmall = 0x534D414C; // 'SMAL'
constexpr uint64_t kBlockMagicArena = 0x4152454E; // 'AREN': carved from a block arena
constexpr uint64_t kBlockMagicHeld = 0x48454C44;  // 'HELD': lies in memory its holder keeps

struct BlockHeader {
    uint64_t size;  // bytes asked for, not rounded
    uint64_t magic; // kBlockMagicLarge while live, 0 once freed
};
static_assert(sizeof(BlockHeader) == 16);

inline BlockHeader *headerOf(void *p) { return static_cast<BlockHeader *>(p) - 1; }

inline bool isLiveBlock(void *p) {
    uint64_t m = headerOf(p)->magic;
    return m == kBlockMagicLarge || m == kBlockMagicSmall || m == kBlockMagicArena || m == kBlockMagicHeld;
}

// Held blocks lie in memory a holder keeps and frees whole (the storage of a
// read document, which carves the dictionaries made of its records there):
// a held block is made and freed as any other, but its free only tells the
// holder, through the two words stored before its header, and the holder
// decides when the memory goes. Not counted by an allocation watch: the
// holder's own memory is.
struct HeldBlockPrefix {
    void (*release)(void *holder, void *block, uint64_t size);
    void *holder;
};
static_assert(sizeof(HeldBlockPrefix) == 16);
constexpr uint64_t kHeldBlockOverhead = sizeof(HeldBlockPrefix) + sizeof(BlockHeader);

// A held block of size bytes made in memory (kHeldBlockOverhead + size
// bytes at a multiple of 16); its free calls release(holder, block, size).
inline char *heldBlockAt(void *memory, uint64_t size, void (*release)(void *, void *, uint64_t), void *holder) {
    auto *prefix = static_cast<HeldBlockPrefix *>(memory);
    prefix->release = release;
    prefix->holder = holder;
    auto *h = reinterpret_cast<BlockHeader *>(prefix + 1);
    h->size = size;
    h->magic = kBlockMagicHeld;
    return reinterpret_cast<char *>(h + 1);
}

inline void freeHeldBlock(BlockHeader *h) {
    h->magic = 0; // a second free of this pointer fails the liveness check
    const HeldBlockPrefix *prefix = reinterpret_cast<const HeldBlockPrefix *>(h) - 1;
    // Last: the holder may let its memory go now.
    prefix->release(prefix->holder, h + 1, h->size);
}

// Block arenas: while a thread holds a BlockArenaScope, the small blocks it
// makes are carved one after another from 64 KB chunks instead of coming
// from the heap one by one, and a freed one only counts its chunk down; a
// chunk goes back to the heap when its last block is freed (on any thread).
// For code that makes a great many small blocks that mostly die together
// (the nodes of a document read at once); a block that outlives the rest
// keeps its whole chunk. Blocks are made the plain way while allocations
// are watched, and a large block always is.
// Lasting arenas are for blocks that live as long as the program (the
// class records made at start-up): their chunks come from huge pages where
// the system has them, and the thread keeps carving its current chunk in
// its next lasting scope (a passing scope lets it go first), so that the
// start-up's class steps, one scope each, fill their chunks.
enum class ArenaBlocks { Passing, Lasting };
class BlockArenaScope {
public:
    explicit BlockArenaScope(ArenaBlocks blocks = ArenaBlocks::Passing);
    ~BlockArenaScope();
    BlockArenaScope(const BlockArenaScope &) = delete;
    BlockArenaScope &operator=(const BlockArenaScope &) = delete;
};
// Arena scopes open on any thread; while there are none, making a block
// asks nothing more.
extern std::atomic<int32_t> arenaScopesOpen;
// A block from the calling thread's arena, or null when it has none open
// (or the block is too large for one).
char *newArenaBlock(uint64_t size);
void freeArenaBlock(BlockHeader *h);

// Set to 1 whenever a block cannot be had; the loaders clear it before they
// evaluate a file and refuse what they made when it is set after, since a
// part of it may be missing.
extern std::atomic<int16_t> outOfMemory;

// Tells whether a block could not be had while it lives, for a caller
// that must answer "out of memory" rather than some other failure: the
// flag is cleared for its span and set again after when it was set before,
// so an enclosing load still sees its own failures.
class OutOfMemoryScope {
public:
    OutOfMemoryScope() : before_(outOfMemory.exchange(0, std::memory_order_relaxed) != 0) {}
    ~OutOfMemoryScope() {
        if (before_) outOfMemory.store(1, std::memory_order_relaxed);
    }
    OutOfMemoryScope(const OutOfMemoryScope &) = delete;
    OutOfMemoryScope &operator=(const OutOfMemoryScope &) = delete;
    bool ranOut() const { return outOfMemory.load(std::memory_order_relaxed) != 0; }

private:
    bool before_;
};

void reportAllocationFailure(uint64_t size);
void reportBadFree(void *p);

// A block from the heap behind its header; alloc(bytes) is the heap call.
template <typename Alloc>
inline char *heapBlock(uint64_t size, Alloc alloc) {
    if (size == 0) return nullptr;
    if (size > UINT64_MAX - sizeof(BlockHeader)) {
        reportAllocationFailure(size);
        return nullptr;
    }
    auto *h = static_cast<BlockHeader *>(alloc(size_t(size + sizeof(BlockHeader))));
    if (!h) {
        reportAllocationFailure(size);
        return nullptr;
    }
    h->size = size;
    h->magic = kBlockMagicLarge;
    return reinterpret_cast<char *>(h + 1);
}

// The block pool (block_pool.cpp): blocks up to kLargestPooledBlock bytes
// are carved from the calling thread's pages of their size, and every
// block of such a size goes back to its page when freed, so a block's size
// alone says where it belongs (its mark stays the heap block's). Under the
// address checker every block is the heap's: its allocator finds a use
// after free and a leak, where a reused pool block would hide both.
constexpr uint64_t kPoolSizesUpTo = 1024;
#if defined(TESSEL_ADDRESS_POISON)
constexpr uint64_t kLargestPooledBlock = 0;
#else
constexpr uint64_t kLargestPooledBlock = kPoolSizesUpTo;
#endif
inline bool isPooledSize(uint64_t size) { return size - 1 < kLargestPooledBlock; } // size 0 wraps
// A block of 1..kLargestPooledBlock bytes; null when it cannot be had.
char *newPooledBlock(uint64_t size);
// Frees a live pooled block (its header's mark already checked).
void freePooledBlock(BlockHeader *h);
// Whether a pooled block of size a has room for b bytes where it stands.
bool pooledSizesMatch(uint64_t a, uint64_t b);

inline char *newPlainBlock(uint64_t size) {
    if (isPooledSize(size)) return newPooledBlock(size);
    return heapBlock(size, [](size_t bytes) { return std::malloc(bytes); });
}

// A zeroed block. The heap hands out memory it has just taken from the
// system already zeroed, and calloc knows which; clearing it again would
// touch every page of a large table before anything is written to it.
inline char *newPlainClearBlock(uint64_t size) {
    if (isPooledSize(size)) {
        char *p = newPooledBlock(size);
        if (p) std::memset(p, 0, size_t(size));
        return p;
    }
    return heapBlock(size, [](size_t bytes) { return std::calloc(1, bytes); });
}

// The slow paths taken while a test watches allocations (memory.cpp).
char *newWatchedBlock(uint64_t size);
char *growWatchedBlock(void *p, uint64_t size);

inline char *newBlock(uint64_t size) {
    if (allocationsWatched()) [[unlikely]]
        return newWatchedBlock(size);
    if (arenaScopesOpen.load(std::memory_order_relaxed) != 0) [[unlikely]]
        if (char *p = newArenaBlock(size)) return p;
    return newPlainBlock(size);
}

inline void freeBlock(void *p) {
    if (!p) return;
    if (!isLiveBlock(p)) {
        reportBadFree(p);
        return;
    }
    BlockHeader *h = headerOf(p);
    if (h->magic == kBlockMagicHeld) [[unlikely]] {
        freeHeldBlock(h);
        return;
    }
    if (allocationsWatched()) [[unlikely]]
        noteWatchedFree(p);
    if (h->magic == kBlockMagicArena) [[unlikely]] {
        freeArenaBlock(h);
        return;
    }
    if (isPooledSize(h->size)) [[likely]] {
        freePooledBlock(h); // marks it freed as below
        return;
    }
    h->magic = 0; // a second free of this pointer fails the check above
    std::free(h);
}

// Resizes a live block keeping its bytes, where the allocator can without a
// copy (a large block grows by remapping its pages); the old pointer is
// then invalid. Null when the memory cannot be had: the old block stays.
char *moveArenaBlock(void *p, uint64_t size);

// A held block cannot grow where it stands: it moves to the heap.
inline char *moveHeldBlock(void *p, uint64_t size) {
    char *fresh = newBlock(size);
    if (!fresh) return nullptr;
    uint64_t old = headerOf(p)->size;
    std::memcpy(fresh, p, size_t(old < size ? old : size));
    freeHeldBlock(headerOf(p));
    return fresh;
}

// Moves a heap or pooled block to one of size bytes that lies in the
// other kind, keeping its bytes. Under a watch the move is the grow the
// watch counts (growWatchedBlock), so neither block is told to it.
inline char *movePlainBlock(void *p, uint64_t size) {
    char *fresh = newPlainBlock(size);
    if (!fresh) return nullptr;
    BlockHeader *h = headerOf(p);
    std::memcpy(fresh, p, size_t(h->size < size ? h->size : size));
    if (isPooledSize(h->size)) {
        freePooledBlock(h);
    } else {
        h->magic = 0;
        std::free(h);
    }
    return fresh;
}

inline char *growPlainBlock(void *p, uint64_t size) {
    if (size == 0 || size > UINT64_MAX - sizeof(BlockHeader)) return nullptr;
    if (headerOf(p)->magic == kBlockMagicHeld) [[unlikely]]
        return moveHeldBlock(p, size);
    // An arena's block cannot grow where it stands: it moves.
    if (headerOf(p)->magic == kBlockMagicArena) [[unlikely]]
        return moveArenaBlock(p, size);
    // A pooled block stays where it stands within its size, else moves;
    // so does a heap block that shrinks to a pooled size.
    if (uint64_t old = headerOf(p)->size; isPooledSize(old) || isPooledSize(size)) {
        if (isPooledSize(old) && isPooledSize(size) && pooledSizesMatch(old, size)) {
            headerOf(p)->size = size;
            return static_cast<char *>(p);
        }
        return movePlainBlock(p, size);
    }
    auto *h = static_cast<BlockHeader *>(std::realloc(headerOf(p), size + sizeof(BlockHeader)));
    if (!h) {
        reportAllocationFailure(size);
        return nullptr;
    }
    h->size = size;
    return reinterpret_cast<char *>(h + 1);
}

inline char *growBlock(void *p, uint64_t size) {
    if (!p) return newBlock(size);
    if (headerOf(p)->magic == kBlockMagicHeld) [[unlikely]]
        return size == 0 ? nullptr : moveHeldBlock(p, size);
    if (allocationsWatched()) [[unlikely]]
        return growWatchedBlock(p, size);
    return growPlainBlock(p, size);
}

// The handle record behind a t_handle; data comes first so *h is the data.
struct HandleRecord {
    char *data;
    uint64_t size;
    uint64_t capacity;
    int32_t lock;
};

inline HandleRecord *handleRecord(t_handle h) { return reinterpret_cast<HandleRecord *>(h); }

} // namespace tessel::kernel
