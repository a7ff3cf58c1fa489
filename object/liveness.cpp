// The registry of live objects: one bit per 16-byte granule of the address
// space, in a three-level radix tree (root -> 16 GiB regions -> 1 MiB leaves
// of 8 KiB bitmaps). Queries take no lock and write nothing, so dispatch can
// ask on every message; setting and clearing a bit is one atomic operation.
// Nodes are made on first use and never freed, so a reader can never find
// a node released under it; their memory is bounded by the address range
// objects have occupied (1/128 of it).
#include "object/liveness.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "tessel/kernel/types.h"

namespace tessel::object {

namespace {

constexpr unsigned kGranuleBits = 4;  // objects come from the kernel allocator, 16-byte aligned
constexpr unsigned kLeafBits = 16;    // granules per leaf: 65,536 bits = 8 KiB
constexpr unsigned kMidBits = 14;     // leaves per region
constexpr unsigned kRootBits = 14;    // regions
constexpr unsigned kAddressBits = kGranuleBits + kLeafBits + kMidBits + kRootBits; // 48
constexpr size_t kLeafWords = (size_t(1) << kLeafBits) / 64;

struct Leaf {
    std::atomic<uint64_t> words[kLeafWords];
};
struct Mid {
    std::atomic<Leaf *> leaves[size_t(1) << kMidBits];
};

std::atomic<Mid *> root[size_t(1) << kRootBits];

struct Position {
    size_t rootIndex, midIndex, word;
    uint64_t bit;
};

bool positionOf(const void *p, Position *out) {
    auto a = reinterpret_cast<uintptr_t>(p);
    if (a == 0 || (a & ((uintptr_t(1) << kGranuleBits) - 1)) != 0) return false;
    if ((uint64_t(a) >> kAddressBits) != 0) return false;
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

bool isRegisteredObject(const void *p) {
    Position pos;
    if (!positionOf(p, &pos)) return false;
    std::atomic<uint64_t> *w = wordFor(pos, false);
    return w && (w->load(std::memory_order_acquire) & pos.bit) != 0;
}

bool isLiveObject(const void *p) {
    if (!isRegisteredObject(p)) return false;
    // Registered memory is allocated memory: reading the header is safe. A
    // thread freeing the object at this very moment races with its user
    // anyway; the magic check catches an object between teardown and release.
    auto *x = static_cast<const t_object *>(p);
    return x->o_messlist && x->o_magic == OBJECT_MAGIC;
}

} // namespace tessel::object
