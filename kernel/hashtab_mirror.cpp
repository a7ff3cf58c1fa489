// The writers of a slot's lookup record (see hashtab_mirror.h): a whole
// description of the slot's list, or none, each written with the record's
// sequence count held odd.
#include "kernel/hashtab_mirror.h"

#include "kernel/hashtab.h"
#include "kernel/linklist.h"

namespace tessel::kernel {

namespace {

// Takes the record for writing: its count goes from even to odd. Writers
// hold it for a few stores, so the wait, if any, is short.
uint32_t beginWrite(SlotMirror &m) {
    std::atomic_ref<uint32_t> seq(m.seq);
    uint32_t s = seq.load(std::memory_order_relaxed);
    for (;;) {
        if (!(s & 1) && seq.compare_exchange_weak(s, s + 1, std::memory_order_relaxed, std::memory_order_relaxed))
            break;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        s = seq.load(std::memory_order_relaxed);
    }
    // The odd count is ordered before the fields' stores: a reader that sees
    // any of them sees the odd count after its acquire fence.
    std::atomic_thread_fence(std::memory_order_release);
    return s;
}

void endWrite(SlotMirror &m, uint32_t taken) {
    std::atomic_ref<uint32_t>(m.seq).store(taken + 2, std::memory_order_release);
}

// With the record held for writing: the slot's live count and its first
// `found` entries, the rest of the record's entries cleared.
void storeDescription(SlotMirror &m, uint32_t live, _llelem *const *first, int32_t found) {
    std::atomic_ref<uint32_t>(m.count).store(live, std::memory_order_relaxed);
    for (int32_t i = 0; i < kMirroredEntries; ++i) {
        auto *e = i < found ? static_cast<t_hashtab_entry *>(first[i]->thing) : nullptr;
        std::atomic_ref<void *>(m.keys[i]).store(e ? first[i]->key : nullptr, std::memory_order_relaxed);
        std::atomic_ref<t_object *>(m.values[i]).store(e ? e->value : nullptr, std::memory_order_relaxed);
    }
}

} // namespace

void mirrorDescribe(SlotMirror &m, t_linklist *list) {
    _llelem *first[kMirroredEntries] = {};
    const int32_t found = firstLiveNodesLocked(list, first, kMirroredEntries);
    for (int32_t i = 0; i < found; ++i)
        if (!first[i]->thing) return mirrorForget(m); // no slot list holds one; the walk answers then
    const uint32_t taken = beginWrite(m);
    const int32_t live = std::atomic_ref<int32_t>(list->count).load(std::memory_order_relaxed);
    storeDescription(m, uint32_t(live), first, found);
    endWrite(m, taken);
}

void mirrorDescribeEmptyIfNoList(SlotMirror &m, t_linklist *const *slot) {
    const uint32_t taken = beginWrite(m);
    // A writer that held the record before saw the slot's list: its
    // release of the record makes that list seen here.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (std::atomic_ref<t_linklist *>(*const_cast<t_linklist **>(slot)).load(std::memory_order_seq_cst) == nullptr)
        storeDescription(m, 0, nullptr, 0);
    endWrite(m, taken);
}

void mirrorForget(SlotMirror &m) {
    const uint32_t taken = beginWrite(m);
    std::atomic_ref<uint32_t>(m.count).store(kMirrorForgotten, std::memory_order_relaxed);
    endWrite(m, taken);
}

} // namespace tessel::kernel
