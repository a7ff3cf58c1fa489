// The block pool: small kernel blocks carved from 64 KB pages that each hold
// blocks of one size, instead of coming from the heap one by one. A load
// makes and frees blocks of a handful of sizes by the hundred thousand; the
// heap's bins spent more on sorting and merging them than the load spent
// using them, and handed a box's blocks out from wherever the last frees
// had left them. Here a thread carves each size from its current page of
// that size, row after row, and a page all of whose blocks are free again
// is emptied whole: the next load carves the pages a freed patcher left in
// the same order again, so what one box makes lies in a few rows.
//
// A page belongs to the thread that carves it, and only that thread touches
// its free list and count, with no lock. A block freed on another thread
// goes, under the pool's lock, onto its page's list of frees from elsewhere,
// which the owner takes back when it runs short. A thread that ends leaves
// its pages to the others, which adopt them when they need a page. Pages
// are never given back to the heap: an empty page waits for any size.
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "kernel/memory.h"
#include "platform/assertion.h"
#include "platform/hot_thread_local.h"

namespace tessel::kernel {

namespace {

constexpr uint64_t kClassBytes = 16;
constexpr size_t kClasses = size_t(kPoolSizesUpTo / kClassBytes);
constexpr size_t kPageBytes = 64 * 1024;
constexpr size_t kPagesPerSlab = 16; // pages are had from the heap 1 MB at a time

size_t classOf(uint64_t size) { return size_t((size + kClassBytes - 1) / kClassBytes) - 1; }
size_t blockBytesOf(size_t cls) { return sizeof(BlockHeader) + (cls + 1) * kClassBytes; }

// A free block: its header's magic is 0 (a second free is refused as for
// any freed block) and its size word links the next free block.
BlockHeader *nextOf(BlockHeader *h) { return reinterpret_cast<BlockHeader *>(uintptr_t(h->size)); }
void link(BlockHeader *h, BlockHeader *next) {
    h->magic = 0;
    h->size = uint64_t(reinterpret_cast<uintptr_t>(next));
}

struct ThreadPool;

// The head of a page; its blocks follow it. Fields marked "owner" are the
// owning thread's alone; those marked "lock" are read and written under
// the pool's lock.
struct alignas(64) Page {
    ThreadPool *owner;   // lock to change; null while orphaned (its thread ended)
    BlockHeader *free;   // owner: blocks freed by the owner, next to hand out
    char *next;          // owner: the uncarved rest of the page
    uint32_t used;       // owner: blocks handed out and not taken back
    uint32_t cls;        // owner: the size its blocks have until it empties
    Page *partialNext;   // owner: the owner's pages of this size with free blocks
    Page *partialPrev;
    Page *ownNext;       // owner: every page the owner holds
    Page *ownPrev;
    bool partial;        // owner: in the partial list
    bool dirty;          // lock: in the shared list of pages with frees from elsewhere
    bool orphanListed;   // lock: in the shared list of orphaned pages
    BlockHeader *remote; // lock: blocks freed on other threads
    Page *dirtyNext;     // lock
    Page *sharedNext;    // lock: in the empty or the orphan list
};
static_assert(sizeof(Page) % 16 == 0, "blocks after the page head stay 16-byte aligned");

char *firstBlock(Page *p) { return reinterpret_cast<char *>(p) + sizeof(Page); }
char *pageEnd(Page *p) { return reinterpret_cast<char *>(p) + kPageBytes; }
Page *pageOf(BlockHeader *h) {
    return reinterpret_cast<Page *>(reinterpret_cast<uintptr_t>(h) & ~uintptr_t(kPageBytes - 1));
}

struct ThreadPool {
    Page *current[kClasses] = {};
    Page *partial[kClasses] = {};
    Page *own = nullptr;
};

struct Shared {
    std::mutex lock;
    Page *empty = nullptr;
    Page *orphans = nullptr;
    Page *dirty = nullptr;
    // Peeked at without the lock: a thread that runs short looks for its
    // pages' frees from elsewhere only when some thread has made any.
    std::atomic<uint32_t> dirtyCount{0};
    pthread_key_t exitKey{};
    bool haveExitKey = false;
};

void threadEnds(void *pool);

Shared &shared() {
    static Shared *s = [] {
        auto *made = new Shared; // never destroyed: blocks are freed until the process ends
        made->haveExitKey = pthread_key_create(&made->exitKey, threadEnds) == 0;
        return made;
    }();
    return *s;
}

// Read at every block made or freed.
constinit TESSEL_HOT_THREAD_LOCAL ThreadPool *threadPool = nullptr;

void resetPage(Page *p) {
    p->free = nullptr;
    p->next = firstBlock(p);
    p->used = 0;
}

void listPartial(ThreadPool &pool, Page *p) {
    Page *&head = pool.partial[p->cls];
    p->partialPrev = nullptr;
    p->partialNext = head;
    if (head) head->partialPrev = p;
    head = p;
    p->partial = true;
}

void unlistPartial(ThreadPool &pool, Page *p) {
    if (p->partialPrev) p->partialPrev->partialNext = p->partialNext;
    else pool.partial[p->cls] = p->partialNext;
    if (p->partialNext) p->partialNext->partialPrev = p->partialPrev;
    p->partial = false;
}

void addOwn(ThreadPool &pool, Page *p) {
    p->ownPrev = nullptr;
    p->ownNext = pool.own;
    if (pool.own) pool.own->ownPrev = p;
    pool.own = p;
}

void removeOwn(ThreadPool &pool, Page *p) {
    if (p->ownPrev) p->ownPrev->ownNext = p->ownNext;
    else pool.own = p->ownNext;
    if (p->ownNext) p->ownNext->ownPrev = p->ownPrev;
}

// Under the lock: takes a page off the shared list of dirty ones.
void undirtyLocked(Shared &s, Page *p) {
    for (Page **at = &s.dirty; *at; at = &(*at)->dirtyNext) {
        if (*at == p) {
            *at = p->dirtyNext;
            p->dirty = false;
            s.dirtyCount.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
    }
}

// Under the lock: the page's frees from elsewhere join its own free list.
void collectLocked(Page *p) {
    TESSEL_ASSERT(!p->dirty);
    BlockHeader *h = p->remote;
    p->remote = nullptr;
    while (h) {
        BlockHeader *after = nextOf(h);
        link(h, p->free);
        p->free = h;
        --p->used;
        h = after;
    }
}

void setOwner(Page *p, ThreadPool *owner) {
    std::atomic_ref<ThreadPool *>(p->owner).store(owner, std::memory_order_relaxed);
}

// A page of the owner's whose blocks are all free goes to the shared
// empty list (under the lock); the current page of its size is emptied
// where it stands.
void pageEmptiedLocked(Shared &s, ThreadPool &pool, Page *p) {
    TESSEL_ASSERT(p->owner == &pool && p->used == 0 && !p->remote);
    if (pool.current[p->cls] == p) {
        resetPage(p);
        return;
    }
    if (p->partial) unlistPartial(pool, p);
    removeOwn(pool, p);
    if (p->dirty) undirtyLocked(s, p);
    setOwner(p, nullptr);
    p->sharedNext = s.empty;
    s.empty = p;
}

void pageEmptied(ThreadPool &pool, Page *p) {
    Shared &s = shared();
    std::lock_guard<std::mutex> g(s.lock);
    pageEmptiedLocked(s, pool, p);
}

// Takes back the frees other threads made of the owner's pages.
void drainRemoteFrees(ThreadPool &pool) {
    Shared &s = shared();
    std::lock_guard<std::mutex> g(s.lock);
    for (Page **at = &s.dirty; *at;) {
        Page *p = *at;
        if (std::atomic_ref<ThreadPool *>(p->owner).load(std::memory_order_relaxed) != &pool) {
            at = &p->dirtyNext;
            continue;
        }
        *at = p->dirtyNext;
        p->dirty = false;
        s.dirtyCount.fetch_sub(1, std::memory_order_relaxed);
        collectLocked(p);
        if (p->used == 0) pageEmptiedLocked(s, pool, p);
        else if (!p->partial && pool.current[p->cls] != p) listPartial(pool, p);
    }
}

// Under the lock: a page for the pool, from the empty ones, the orphaned
// ones, or a new slab; null when none can be had.
Page *takePageLocked(Shared &s, ThreadPool &pool) {
    if (Page *p = s.empty) {
        s.empty = p->sharedNext;
        resetPage(p);
        setOwner(p, &pool);
        return p;
    }
    while (Page *p = s.orphans) {
        s.orphans = p->sharedNext;
        p->orphanListed = false;
        if (p->owner) continue; // adopted already
        setOwner(p, &pool);
        if (p->dirty) undirtyLocked(s, p);
        collectLocked(p);
        if (p->used == 0) resetPage(p);
        return p;
    }
    auto *slab = static_cast<char *>(std::aligned_alloc(kPageBytes, kPageBytes * kPagesPerSlab));
    if (!slab) return nullptr;
    for (size_t i = kPagesPerSlab; i-- > 1;) {
        auto *p = new (slab + i * kPageBytes) Page{};
        p->sharedNext = s.empty;
        s.empty = p;
    }
    auto *p = new (slab) Page{};
    resetPage(p);
    setOwner(p, &pool);
    return p;
}

// A page to carve blocks of a class from: one of the pool's own with free
// blocks, else a page had from the shared lists.
Page *nextPage(ThreadPool &pool, size_t cls) {
    if (Page *p = pool.partial[cls]) {
        unlistPartial(pool, p);
        return p;
    }
    Shared &s = shared();
    Page *p;
    {
        std::lock_guard<std::mutex> g(s.lock);
        p = takePageLocked(s, pool);
    }
    if (!p) return nullptr;
    addOwn(pool, p);
    if (p->used == 0) {
        p->cls = uint32_t(cls);
        return p;
    }
    // An adopted page keeps its size: it serves that size from now on.
    if (p->free) listPartial(pool, p);
    return nextPage(pool, cls);
}

BlockHeader *takeFrom(Page *p, size_t cls) {
    BlockHeader *h = p->free;
    if (h) {
        p->free = nextOf(h);
    } else {
        const size_t bytes = blockBytesOf(cls);
        if (size_t(pageEnd(p) - p->next) < bytes) return nullptr;
        h = reinterpret_cast<BlockHeader *>(p->next);
        p->next += bytes;
    }
    ++p->used;
    return h;
}

void threadEnds(void *p) {
    auto *pool = static_cast<ThreadPool *>(p);
    threadPool = nullptr;
    Shared &s = shared();
    {
        std::lock_guard<std::mutex> g(s.lock);
        for (Page *page = pool->own; page;) {
            Page *after = page->ownNext;
            setOwner(page, nullptr);
            page->partial = false;
            if (!page->orphanListed) {
                page->orphanListed = true;
                page->sharedNext = s.orphans;
                s.orphans = page;
            }
            page = after;
        }
    }
    pool->~ThreadPool();
    std::free(pool);
}

ThreadPool *makePool() {
    void *memory = std::malloc(sizeof(ThreadPool));
    if (!memory) return nullptr;
    auto *pool = new (memory) ThreadPool;
    Shared &s = shared();
    // Without the key the pool's pages stay its own when the thread ends.
    if (s.haveExitKey) pthread_setspecific(s.exitKey, pool);
    threadPool = pool;
    return pool;
}

[[gnu::noinline]] BlockHeader *refill(uint64_t size) {
    ThreadPool *pool = threadPool;
    if (!pool && !(pool = makePool())) {
        reportAllocationFailure(size);
        return nullptr;
    }
    const size_t cls = classOf(size);
    if (shared().dirtyCount.load(std::memory_order_relaxed) != 0) {
        drainRemoteFrees(*pool);
        if (Page *p = pool->current[cls])
            if (BlockHeader *h = takeFrom(p, cls)) return h;
    }
    for (;;) {
        Page *p = nextPage(*pool, cls);
        if (!p) {
            reportAllocationFailure(size);
            return nullptr;
        }
        // The page left behind is full; a free of its blocks lists it.
        pool->current[cls] = p;
        if (BlockHeader *h = takeFrom(p, cls)) return h;
    }
}

[[gnu::noinline]] void freeElsewhere(Page *p, BlockHeader *h) {
    Shared &s = shared();
    std::lock_guard<std::mutex> g(s.lock);
    link(h, p->remote);
    p->remote = h;
    if (!p->dirty) {
        p->dirty = true;
        p->dirtyNext = s.dirty;
        s.dirty = p;
        s.dirtyCount.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace

char *newPooledBlock(uint64_t size) {
    BlockHeader *h = nullptr;
    if (ThreadPool *pool = threadPool) [[likely]] {
        const size_t cls = classOf(size);
        if (Page *p = pool->current[cls]) h = takeFrom(p, cls);
    }
    if (!h && !(h = refill(size))) return nullptr;
    h->size = size;
    h->magic = kBlockMagicLarge;
    return reinterpret_cast<char *>(h + 1);
}

void freePooledBlock(BlockHeader *h) {
    Page *p = pageOf(h);
    ThreadPool *pool = threadPool;
    // Only this thread makes a page its own or gives it up, so a page that
    // reads as this thread's is.
    if (!pool || std::atomic_ref<ThreadPool *>(p->owner).load(std::memory_order_relaxed) != pool) [[unlikely]] {
        freeElsewhere(p, h);
        return;
    }
    TESSEL_ASSERT(p->used > 0);
    link(h, p->free);
    p->free = h;
    if (--p->used == 0) [[unlikely]] {
        pageEmptied(*pool, p);
        return;
    }
    if (!p->partial && pool->current[p->cls] != p) listPartial(*pool, p);
}

bool pooledSizesMatch(uint64_t a, uint64_t b) { return classOf(a) == classOf(b); }

} // namespace tessel::kernel
