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

struct Position {
    size_t rootIndex, midIndex, word;
    uint64_t bit;
};

bool positionOf(const void *p, Position *out) {
    auto a = reinterpret_cast<uintptr_t>(p);
    if (impossibleAddress(a)) return false;
    uint64_t granule = uint64_t(a) >> kGranuleBits;
    uint64_t inLeaf = granule & ((uint64_t(1) << kLeafBits) - 1);
    out->word = size_t(inLeaf / 64);
    out->bit = uint64_t(1) << (inLeaf % 64);
    out->midIndex = size_t((granule >> kLeafBits) & ((uint64_t(1) << kMidBits) - 1));
    out->rootIndex = size_t(granule >> (kLeafBits + kMidBits));
    return true;
}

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

std::atomic<uint64_t> *wordFor(const Position &pos, bool create) {
    Mid *mid = root[pos.rootIndex].load(std::memory_order_acquire);
    if (!mid) {
        if (!create) return nullptr;
        mid = publish(root[pos.rootIndex]);
        if (!mid) return nullptr;
    }
    Leaf *leaf = mid->leaves[pos.midIndex].load(std::memory_order_acquire);
    if (!leaf) {
        if (!create) return nullptr;
        leaf = publish(mid->leaves[pos.midIndex]);
        if (!leaf) return nullptr;
    }
    return &leaf->words[pos.word];
}

} // namespace

bool registerLiveObject(const void *p) {
    Position pos;
    if (!positionOf(p, &pos)) return false;
    std::atomic<uint64_t> *w = wordFor(pos, true);
    if (!w) return false;
    // Release: the header written before registration (message list, magic)
    // is visible to a thread whose acquire query sees the bit.
    w->fetch_or(pos.bit, std::memory_order_release);
    return true;
}

void unregisterLiveObject(const void *p) {
    Position pos;
    if (!positionOf(p, &pos)) return;
    std::atomic<uint64_t> *w = wordFor(pos, false);
    if (!w) return;
    // The clear precedes the free of the memory in this thread, and the
    // allocator orders that free before any reuse of the address, so a later
    // registration of the same address always lands after this clear.
    w->fetch_and(~pos.bit, std::memory_order_release);
}

} // namespace tessel::object
