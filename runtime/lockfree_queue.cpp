// The single-producer, single-consumer ring behind scheduled queues and
// plug-in hand-offs. Each element is copied with exactly the size the queue
// was made for; slots are spaced by that size rounded to a power of two.
#include "tessel/runtime/lockfree_queue.h"

#include <cstring>

#include "tessel/kernel/memory.h"

namespace {

// Largest capacity and element size: twice the capacity must stay a
// positive 32-bit counter distance.
constexpr uint32_t kMaxPower = 1u << 30;

uint32_t roundUpPow2(uint32_t n) {
    if (n > kMaxPower) return kMaxPower;
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

// Counters are int32 in the record; they are read and raised as unsigned
// values so that their wrap is defined and differences stay exact.
uint32_t load(const int32_t *c, int order) { return uint32_t(__atomic_load_n(c, order)); }
void raise(int32_t *c, int order) { __atomic_fetch_add(c, 1, order); }

char *newBuffer(uint32_t capacity, uint32_t stride) {
    uint64_t bytes = uint64_t(capacity) * stride;
    return sysmem_newptrclear(bytes);
}

} // namespace

t_lockfreequeue *lockfreequeue_new(int32_t capacity, int32_t elementsize) {
    if (capacity < 2) capacity = 32;
    if (elementsize <= 0) elementsize = 8;
    uint32_t cap = roundUpPow2(uint32_t(capacity));
    uint32_t stride = roundUpPow2(uint32_t(elementsize));
    auto *q = reinterpret_cast<t_lockfreequeue *>(sysmem_newptrclear(sizeof(t_lockfreequeue)));
    if (!q) return nullptr;
    q->elements = newBuffer(cap, stride);
    if (!q->elements) {
        sysmem_freeptr(q);
        return nullptr;
    }
    q->capacity = int32_t(cap);
    q->twice_capacity = int32_t(cap * 2);
    q->element_size = int32_t(stride);
    q->copy_size = elementsize < int32_t(stride) ? elementsize : int32_t(stride);
    return q;
}

// Pusher side. The read counter is loaded with acquire so that the popper's
// copy out of a slot is complete before this push may overwrite it; the
// second raise is a release so that the popper sees the whole element.
int32_t lockfreequeue_push(t_lockfreequeue *q, const void *element) {
    if (!q || !element || !q->elements) return -1;
    uint32_t w = load(&q->write_counter, __ATOMIC_RELAXED);
    uint32_t r = load(&q->read_counter, __ATOMIC_ACQUIRE);
    uint32_t d = uint32_t(q->twice_capacity);
    uint32_t used = w - r;
    if (used >= d) return LOCKFREEQUEUE_FULL_OR_EMPTY;
    if (used == d - 1) return LOCKFREEQUEUE_BUSY;
    raise(&q->write_counter, __ATOMIC_RELAXED);
    uint32_t slot = (w >> 1) & uint32_t(q->capacity - 1);
    std::memcpy(q->elements + size_t(slot) * uint32_t(q->element_size), element, size_t(q->copy_size));
    raise(&q->write_counter, __ATOMIC_RELEASE);
    return LOCKFREEQUEUE_OK;
}

// Popper side, the mirror image: acquire on the write counter to see the
// element, release on the second raise to hand the slot back.
int32_t lockfreequeue_pop(t_lockfreequeue *q, void *element) {
    if (!q || !element || !q->elements) return -1;
    uint32_t w = load(&q->write_counter, __ATOMIC_ACQUIRE);
    uint32_t r = load(&q->read_counter, __ATOMIC_RELAXED);
    uint32_t avail = w - r;
    if (avail == 0) return LOCKFREEQUEUE_FULL_OR_EMPTY;
    if (avail == 1) return LOCKFREEQUEUE_BUSY;
    raise(&q->read_counter, __ATOMIC_RELAXED);
    uint32_t slot = (r >> 1) & uint32_t(q->capacity - 1);
    std::memcpy(element, q->elements + size_t(slot) * uint32_t(q->element_size), size_t(q->copy_size));
    raise(&q->read_counter, __ATOMIC_RELEASE);
    return LOCKFREEQUEUE_OK;
}

void lockfreequeue_freebuffer(t_lockfreequeue *q) {
    if (!q) return;
    if (q->elements) sysmem_freeptr(q->elements);
    q->elements = nullptr;
}

// Frees the buffer and the record that lockfreequeue_new made.
void lockfreequeue_free(t_lockfreequeue *q) {
    if (!q) return;
    lockfreequeue_freebuffer(q);
    sysmem_freeptr(q);
}

// For an idle queue. The counters start again from 0, so whatever the queue
// still held is dropped rather than read back from the wrong slots.
t_max_err lockfreequeue_setsize(t_lockfreequeue *q, int32_t capacity, int32_t elementsize) {
    if (!q) return -1;
    if (capacity < 1) capacity = 1;
    if (elementsize < 1) elementsize = 1;
    uint32_t cap = roundUpPow2(uint32_t(capacity));
    uint32_t stride = roundUpPow2(uint32_t(elementsize));
    int32_t copy = elementsize < int32_t(stride) ? elementsize : int32_t(stride);
    if (int32_t(cap) == q->capacity && int32_t(stride) == q->element_size && copy == q->copy_size && q->elements)
        return -1;
    char *fresh = newBuffer(cap, stride);
    if (!fresh) return -1;
    if (q->elements) sysmem_freeptr(q->elements);
    q->elements = fresh;
    q->capacity = int32_t(cap);
    q->twice_capacity = int32_t(cap * 2);
    q->element_size = int32_t(stride);
    q->copy_size = copy;
    __atomic_store_n(&q->write_counter, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&q->read_counter, 0, __ATOMIC_RELEASE);
    return 0;
}
