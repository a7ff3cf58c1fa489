// The registry of live objects: setting and clearing a granule's bit (one
// atomic operation each) and making the tree's nodes on first use. The
// queries are inline in the header. Node memory is bounded by the address
// range objects have occupied (1/128 of it).
#include "object/liveness.h"

#include <cstdlib>

namespace tessel::object {

namespace liveness_detail {
std::atomic<Mid *> root[size_t(1) << kRootBits];
} // namespace liveness_detail

namespace {

using namespace liveness_detail;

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

std::atomic<uint64_t> *wordMade(const Position &pos) {
    Mid *mid = publish(root[pos.rootIndex]);
    if (!mid) return nullptr;
    Leaf *leaf = publish(mid->leaves[pos.midIndex]);
    return leaf ? &leaf->words[pos.word] : nullptr;
}

} // namespace

bool registerLiveObject(const void *p) {
    Position pos;
    if (!positionOf(p, &pos)) return false;
    std::atomic<uint64_t> *w = wordMade(pos);
    if (!w) return false;
    // Release: the header written before registration (message list, magic)
    // is visible to a thread whose acquire query sees the bit.
    w->fetch_or(pos.bit, std::memory_order_release);
    return true;
}

void unregisterLiveObject(const void *p) {
    Position pos;
    if (!positionOf(p, &pos)) return;
    std::atomic<uint64_t> *w = existingWord(pos);
    if (!w) return;
    // The clear precedes the free of the memory in this thread, and the
    // allocator orders that free before any reuse of the address, so a later
    // registration of the same address always lands after this clear.
    w->fetch_and(~pos.bit, std::memory_order_release);
}

} // namespace tessel::object
