// Shared-memory records: a kernel block that holds the platform's mapping of
// a named region, which the caller owns until sysshmem_close.
#include "platform/shared_memory.h"
#include "tessel/kernel/memory.h"
#include "tessel/runtime/sysshmem.h"

// Creating and opening share one path: sysshmem_alloc gets the mapping first, then a record that
// caches its address and size for the getters. sysshmem_close ends both, so neither the record nor
// a pointer from sysshmem_getptr may be used afterwards.
struct _sysshmem {
    uint32_t size;
    void *address;
    tessel::platform::SharedMemory *mapping;
};

t_max_err sysshmem_alloc(t_sysshmem **x, const char *name, int32_t size, int32_t flags) {
    if (!x) return -1;
    *x = nullptr;
    if (!name || size < 0) return -1;
    bool readOnly = (flags & SYSSHMEM_FLAGS_READONLY) != 0;
    // Size 0 means open rather than create; sysshmem_open relies on this.
    tessel::platform::SharedMemory *m = size ? tessel::platform::sharedMemoryCreate(name, uint64_t(size), readOnly)
                                             : tessel::platform::sharedMemoryOpen(name, readOnly);
    if (!m) return -1;
    auto *r = reinterpret_cast<t_sysshmem *>(sysmem_newptr(sizeof(t_sysshmem)));
    if (!r) {
        // No record will hold the mapping, so it is closed here or it would leak.
        tessel::platform::sharedMemoryClose(m);
        return -1;
    }
    uint64_t actual = tessel::platform::sharedMemorySize(m);
    // Taken from the mapping, not the request, and capped: 5 GiB reports as 4294967295.
    r->size = actual > UINT32_MAX ? UINT32_MAX : uint32_t(actual);
    r->address = tessel::platform::sharedMemoryAddress(m);
    r->mapping = m;
    *x = r;
    return 0;
}

t_max_err sysshmem_open(t_sysshmem **x, const char *name, int32_t flags) { return sysshmem_alloc(x, name, 0, flags); }

void *sysshmem_getptr(t_sysshmem *x) { return x ? x->address : nullptr; }

uint32_t sysshmem_getsize(t_sysshmem *x) { return x ? x->size : 0; }

t_max_err sysshmem_close(t_sysshmem *x) {
    if (!x) return -1;
    // Needs x->mapping, so it runs before the free; the record goes even when this fails, so -1
    // leaves nothing to retry.
    bool ok = tessel::platform::sharedMemoryClose(x->mapping);
    sysmem_freeptr(x);
    return ok ? 0 : -1;
}
