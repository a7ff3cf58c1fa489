// Lookups without a lock: each slot of a hash table keeps, beside its list,
// a small record of what a lookup needs (how many live entries the slot's
// list holds, the keys and values of its first two), so a lookup reads the
// table and that record, where the list walk reads the slot array, the slot
// list, its lock, its nodes and an entry object, each a cache line of its
// own. Most slots hold one or two entries, so most lookups end there.
//
// Why a lookup may read the record without a lock: the record holds only
// copies (keys and values), so a reader never touches memory a concurrent
// removal, clear or free could release. Writers change it only while its
// sequence count is odd (taken by compare-and-swap, so two writers never
// interleave), and describe the whole slot as its list stands, under the
// list's lock; a reader takes the record's answer only when the count was
// even and unchanged around its reads. A store, a removal or a value change
// is thus seen by lookups from the moment the record is written, before the
// list's lock is left: a moment the locked walk could have seen it too. A
// record is forgotten (the walk answers) before anything it describes can
// go without it being written again: a clear, a chuck. A zeroed record
// describes an empty slot, as a slot without a list is.
#pragma once

#include <atomic>
#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::kernel {

constexpr int32_t kMirroredEntries = 2;
// The count of a forgotten record: lookups walk the list.
constexpr uint32_t kMirrorForgotten = UINT32_MAX;

struct SlotMirror {
    uint32_t seq;   // even while stable, odd while a writer changes the record (atomic)
    uint32_t count; // live entries of the slot's list when described, or kMirrorForgotten
    void *keys[kMirroredEntries];       // the first live entries' keys, in list order
    t_object *values[kMirroredEntries]; // and their values
};

enum class MirrorAnswer { Found, Absent, Unsure };

// Any thread, no lock: the record's answer for the key. The value is
// written only when found.
inline MirrorAnswer mirrorLookup(SlotMirror &m, const void *key, t_object **value) {
    std::atomic_ref<uint32_t> seq(m.seq);
    const uint32_t before = seq.load(std::memory_order_acquire);
    if (before & 1) return MirrorAnswer::Unsure;
    const uint32_t count = std::atomic_ref<uint32_t>(m.count).load(std::memory_order_relaxed);
    void *k0 = std::atomic_ref<void *>(m.keys[0]).load(std::memory_order_relaxed);
    void *k1 = std::atomic_ref<void *>(m.keys[1]).load(std::memory_order_relaxed);
    t_object *v0 = std::atomic_ref<t_object *>(m.values[0]).load(std::memory_order_relaxed);
    t_object *v1 = std::atomic_ref<t_object *>(m.values[1]).load(std::memory_order_relaxed);
    // Pairs with the writer's release fence: a field written after the
    // writer made the count odd is seen only with the odd count below.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (seq.load(std::memory_order_relaxed) != before || count == kMirrorForgotten) return MirrorAnswer::Unsure;
    if (count > 0 && k0 == key) {
        *value = v0;
        return MirrorAnswer::Found;
    }
    if (count > 1 && k1 == key) {
        *value = v1;
        return MirrorAnswer::Found;
    }
    return count <= uint32_t(kMirroredEntries) ? MirrorAnswer::Absent : MirrorAnswer::Unsure;
}

// Under the lock of `list`, after any change to it or to one of its
// entries' values: the record describes the list as it now stands.
void mirrorDescribe(SlotMirror &m, t_linklist *list);

// Any lock or none: the record describes nothing until the next
// mirrorDescribe, so lookups take the list's lock meanwhile.
void mirrorForget(SlotMirror &m);

// No lock: the record describes an empty slot if the slot still holds no
// list once the record is held for writing; else it is left as it was.
void mirrorDescribeEmptyIfNoList(SlotMirror &m, t_linklist *const *slot);

} // namespace tessel::kernel
