// The registry of live objects (see liveness.h for its shape): setting and
// clearing a bit is one atomic operation; queries are inline in the header.
// Nodes are made on first use and never freed; their memory is bounded by
// the address range objects have occupied (1/128 of it).
#include "object/liveness.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace tessel::object {

namespace registry_detail {
std::atomic<Mid *> root[size_t(1) << kRootBits];
} // namespace registry_detail

namespace {

using namespace registry_detail;

// Makes a zeroed node and publishes it, unless another thread won the race.
// The release half of the exchange makes the zeroed contents visible to the
// readers' acquire loads of the slot.
template <typename Node>
Node *publish(std::atomic<Node *> &slot) {
    Node *existing = slot.load(std::memory_order_acquire);
    if (existing) return existing;
    auto *fresh = static_cast<Node *>(std::calloc(1, sizeof(Node)));
    if (!fresh) return nullptr;
    if (slot.compare_exchange_strong(existing, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    std::free(fresh);
    return existing;
}

size_t rootIndexOf(uint64_t granule) { return size_t(granule >> (kLeafBits + kMidBits)); }
size_t midIndexOf(uint64_t granule) { return size_t((granule >> kLeafBits) & ((uint64_t(1) << kMidBits) - 1)); }

// The leaf of a possible address's granule, when it has been made.
Leaf *leafOf(uint64_t granule) {
    Mid *mid = root[rootIndexOf(granule)].load(std::memory_order_acquire);
    return mid ? mid->leaves[midIndexOf(granule)].load(std::memory_order_acquire) : nullptr;
}

// Out of line: a leaf is made once for a megabyte of objects.
[[gnu::noinline]] Leaf *makeLeafOf(uint64_t granule) {
    Mid *mid = publish(root[rootIndexOf(granule)]);
    return mid ? publish(mid->leaves[midIndexOf(granule)]) : nullptr;
}

std::atomic<uint64_t> &wordOf(Leaf *leaf, uint64_t granule) {
    return leaf->words[(granule & ((uint64_t(1) << kLeafBits) - 1)) / 64];
}

uint64_t bitOf(uint64_t granule) { return uint64_t(1) << (granule % 64); }

} // namespace

bool registerLiveObject(const void *p) {
    auto a = reinterpret_cast<uintptr_t>(p);
    if (impossibleAddress(a)) return false;
    const uint64_t granule = granuleOf(a);
    Leaf *leaf = leafOf(granule);
    if (!leaf && !(leaf = makeLeafOf(granule))) return false;
    // Release: the header written before registration (message list, magic)
    // is visible to a thread whose acquire query sees the bit.
    wordOf(leaf, granule).fetch_or(bitOf(granule), std::memory_order_release);
    return true;
}

void unregisterLiveObject(const void *p) {
    auto a = reinterpret_cast<uintptr_t>(p);
    if (impossibleAddress(a)) return;
    const uint64_t granule = granuleOf(a);
    Leaf *leaf = leafOf(granule);
    if (!leaf) return;
    // The clear precedes the free of the memory in this thread, and the
    // allocator orders that free before any reuse of the address, so a later
    // registration of the same address always lands after this clear.
    wordOf(leaf, granule).fetch_and(~bitOf(granule), std::memory_order_release);
}

} // namespace tessel::object
