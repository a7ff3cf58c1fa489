// Whether a pointer is a live object. Deferred calls, collections and
// dispatch ask this before they call an object they do not own. The answer
// comes from a registry of the objects that object_alloc made and freeobject
// has not yet released, so it never reads memory that may have been freed.
//
// The registry is one bit per 16-byte granule of the address space, in a
// three-level radix tree (root -> 16 GiB regions -> 1 MiB leaves of 8 KiB
// bitmaps). Queries take no lock and write nothing; they are inline because
// sends, frees and collections ask them several times per object.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstddef>

#include "tessel/kernel/types.h"

namespace tessel::object {

namespace liveness_detail {

constexpr unsigned kGranuleBits = 4; // objects come from the kernel allocator, 16-byte aligned
constexpr unsigned kLeafBits = 16;   // granules per leaf: 65,536 bits = 8 KiB
constexpr unsigned kMidBits = 14;    // leaves per region
constexpr unsigned kRootBits = 14;   // regions
constexpr unsigned kAddressBits = kGranuleBits + kLeafBits + kMidBits + kRootBits; // 48
constexpr size_t kLeafWords = (size_t(1) << kLeafBits) / 64;

struct Leaf {
    std::atomic<uint64_t> words[kLeafWords];
};
struct Mid {
    std::atomic<Leaf *> leaves[size_t(1) << kMidBits];
};

// Nodes are made on first use and never freed, so a reader can never find
// a node released under it.
extern std::atomic<Mid *> root[size_t(1) << kRootBits];

struct Position {
    size_t rootIndex, midIndex, word;
    uint64_t bit;
};

inline bool positionOf(const void *p, Position *out) {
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

// The registry word of a position, or null when its nodes were never made.
inline std::atomic<uint64_t> *existingWord(const Position &pos) {
    Mid *mid = root[pos.rootIndex].load(std::memory_order_acquire);
    if (!mid) return nullptr;
    Leaf *leaf = mid->leaves[pos.midIndex].load(std::memory_order_acquire);
    return leaf ? &leaf->words[pos.word] : nullptr;
}

} // namespace liveness_detail

// The registry alone (no header read): for code that must not touch the
// memory at all, such as a check before a free.
inline bool isRegisteredObject(const void *p) {
    liveness_detail::Position pos;
    if (!liveness_detail::positionOf(p, &pos)) return false;
    std::atomic<uint64_t> *w = liveness_detail::existingWord(pos);
    return w && (w->load(std::memory_order_acquire) & pos.bit) != 0;
}

// A live object: registered, and its header still carries the magic word.
inline bool isLiveObject(const void *p) {
    if (!isRegisteredObject(p)) return false;
    // Registered memory is allocated memory: reading the header is safe. A
    // thread freeing the object at this very moment races with its user
    // anyway; the magic check catches an object between teardown and release.
    auto *x = static_cast<const t_object *>(p);
    return x->o_messlist && x->o_magic == OBJECT_MAGIC;
}

// object_alloc and freeobject keep the registry. Objects made any other way
// (a static pseudo-object) register themselves the same way. Registering
// fails only for an address no object can have (not 16-byte aligned, or
// outside the 48-bit user address range).
bool registerLiveObject(const void *p);
void unregisterLiveObject(const void *p);

} // namespace tessel::object
