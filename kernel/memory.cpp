// Kernel memory blocks and handles: one allocator for the kernel, the object
// system and plug-ins. Blocks lie behind a 16-byte header, small ones in
// the block pool's pages and others in the heap; handles are growable byte
// blocks that double their capacity.
#include "kernel/memory.h"

#include "kernel/posting.h"

#include <algorithm>
#include <cstring>


using namespace tessel::kernel;

namespace tessel::kernel {

std::atomic<int16_t> outOfMemory{0};

void reportAllocationFailure(uint64_t size) {
    outOfMemory.store(1, std::memory_order_relaxed);
    // Only to the debugger output: the console may itself need memory.
    debugPost("sysmem_newptr: unable to allocate block of size %lld!\n", (long long)size);
}

void reportBadFree(void *p) { debugPost("sysmem_freeptr: trying to free bad ptr %p\n", p); }

char *newWatchedBlock(uint64_t size) {
    if (size == 0) return nullptr;
    if (watchedAllocationFails()) {
        reportAllocationFailure(size);
        return nullptr;
    }
    char *p = newPlainBlock(size);
    noteWatchedBlock(p);
    return p;
}

char *growWatchedBlock(void *p, uint64_t size) {
    if (size == 0) return nullptr;
    if (watchedAllocationFails()) {
        reportAllocationFailure(size);
        return nullptr;
    }
    char *grown = growPlainBlock(p, size);
    if (grown) noteWatchedMove(p, grown);
    return grown;
}

} // namespace tessel::kernel

t_ptr sysmem_newptr(uint64_t size) { return newBlock(size); }

t_ptr sysmem_newptrclear(uint64_t size) {
    if (!allocationsWatched() && arenaScopesOpen.load(std::memory_order_relaxed) == 0) [[likely]]
        return newPlainClearBlock(size);
    char *p = newBlock(size);
    if (p) std::memset(p, 0, size);
    return p;
}

void sysmem_freeptr(void *ptr) { freeBlock(ptr); }

uint64_t sysmem_ptrsize(void *ptr) { return ptr ? headerOf(ptr)->size : 0; }

namespace {

// Resizing always moves the block. When the new block cannot be had the old
// one is kept, so the caller still owns its data and sees null.
char *resizeBlock(void *ptr, uint64_t newsize, bool clear) {
    if (newsize == 0) {
        freeBlock(ptr);
        return nullptr;
    }
    char *fresh = newBlock(newsize);
    if (!fresh) return nullptr;
    uint64_t oldsize = 0;
    if (ptr && isLiveBlock(ptr)) {
        oldsize = headerOf(ptr)->size;
        std::memcpy(fresh, ptr, std::min(oldsize, newsize));
    }
    if (clear && newsize > oldsize) std::memset(fresh + oldsize, 0, newsize - oldsize);
    freeBlock(ptr);
    return fresh;
}

} // namespace

t_ptr sysmem_resizeptr(void *ptr, uint64_t newsize) { return resizeBlock(ptr, newsize, false); }
t_ptr sysmem_resizeptrclear(void *ptr, uint64_t newsize) { return resizeBlock(ptr, newsize, true); }

void sysmem_copyptr(const void *src, void *dst, uint64_t bytes) {
    if (src && dst && bytes) std::memmove(dst, src, bytes);
}

// --- handles ---

namespace {

t_handle newHandle(uint64_t size, bool clear) {
    auto *rec = reinterpret_cast<HandleRecord *>(newBlock(sizeof(HandleRecord)));
    if (!rec) return nullptr;
    uint64_t capacity = std::max<uint64_t>(size, 16);
    rec->data = newBlock(capacity);
    // Without its data the handle is empty, not a size with no bytes
    // behind it; the next resize asks for the data again.
    rec->size = rec->data ? size : 0;
    rec->capacity = rec->data ? capacity : 0;
    rec->lock = 0;
    if (rec->data && clear) std::memset(rec->data, 0, size);
    return reinterpret_cast<t_handle>(rec);
}

// Grows the capacity by doubling until it holds n bytes, then sets the size.
// A capacity that doubling would wrap is asked for exactly: such a size is
// never had, so the resize fails and the handle keeps its data.
t_max_err resizeHandle(HandleRecord *rec, uint64_t n) {
    if (n > rec->capacity || !rec->data) {
        uint64_t cap = std::max<uint64_t>(rec->capacity, 16);
        while (cap < n) cap = cap > UINT64_MAX / 2 ? n : cap * 2;
        // A handle's data may move on any resize; growing it in place where
        // the allocator can spares a copy (and fresh pages) per doubling.
        char *grown = rec->data && isLiveBlock(rec->data) ? growBlock(rec->data, cap) : sysmem_resizeptr(rec->data, cap);
        if (!grown) return KERNEL_ERR_GENERIC; // the old data stays in place
        rec->data = grown;
        rec->capacity = cap;
    }
    rec->size = n;
    return rec->data ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

} // namespace

t_handle sysmem_newhandle(uint64_t size) { return newHandle(size, false); }
t_handle sysmem_newhandleclear(uint64_t size) { return newHandle(size, true); }

void sysmem_freehandle(t_handle h) {
    if (!h) return;
    HandleRecord *rec = handleRecord(h);
    freeBlock(rec->data);
    freeBlock(rec);
}

uint64_t sysmem_handlesize(t_handle h) { return h ? handleRecord(h)->size : 0; }

t_max_err sysmem_resizehandle(t_handle h, uint64_t newsize) {
    if (!h) return KERNEL_ERR_GENERIC;
    return resizeHandle(handleRecord(h), newsize);
}

int32_t sysmem_lockhandle(t_handle h, int32_t lock) {
    if (!h) return 0;
    HandleRecord *rec = handleRecord(h);
    int32_t previous = rec->lock;
    rec->lock = lock ? 128 : 0;
    return previous;
}

namespace {

// Grows the handle by size bytes and copies p in, before the old bytes
// (which move up) or after them. Bytes of the handle's own block are copied
// out first: growing moves the block and frees the old one.
t_max_err insertIntoHandle(const void *p, t_handle h, uint64_t size, bool atStart) {
    if (!p || !h || size == 0) return KERNEL_ERR_GENERIC;
    HandleRecord *rec = handleRecord(h);
    uint64_t old = rec->size;
    if (size > UINT64_MAX - old) return KERNEL_ERR_GENERIC;
    const char *src = static_cast<const char *>(p);
    char *copy = nullptr;
    if (rec->data && src >= rec->data && src < rec->data + rec->capacity) {
        copy = newBlock(size);
        if (!copy) return KERNEL_ERR_GENERIC;
        std::memcpy(copy, src, size);
        src = copy;
    }
    t_max_err err = resizeHandle(rec, old + size);
    if (!err) {
        if (atStart) std::memmove(rec->data + size, rec->data, old);
        std::memmove(rec->data + (atStart ? 0 : old), src, size);
        rec->lock = 0;
    }
    freeBlock(copy);
    return err;
}

} // namespace

t_max_err sysmem_ptrandhand(const void *p, t_handle h, uint64_t size) { return insertIntoHandle(p, h, size, false); }
t_max_err sysmem_ptrbeforehand(const void *p, t_handle h, uint64_t size) { return insertIntoHandle(p, h, size, true); }

t_max_err sysmem_nullterminatehandle(t_handle h) {
    if (!h) return KERNEL_ERR_GENERIC;
    HandleRecord *rec = handleRecord(h);
    if (rec->size > 0 && rec->data && rec->data[rec->size - 1] == 0) return KERNEL_ERR_NONE;
    uint64_t old = rec->size;
    if (resizeHandle(rec, old + 1) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    rec->data[old] = 0;
    return KERNEL_ERR_NONE;
}

t_max_err sysmem_strandhand(const char *s, t_handle h) {
    if (!h) return KERNEL_ERR_GENERIC;
    if (!s) s = "";
    HandleRecord *rec = handleRecord(h);
    uint64_t len = std::strlen(s) + 1;
    uint64_t at = rec->size;
    // Overwrite a trailing terminator so repeated calls build one text.
    if (at > 0 && rec->data && rec->data[at - 1] == 0) --at;
    if (resizeHandle(rec, at + len) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    std::memcpy(rec->data + at, s, len);
    return KERNEL_ERR_NONE;
}
