// Whether a pointer is a live object. Deferred calls, collections and
// dispatch ask this before they call an object they do not own. The answer
// comes from a registry of the objects that object_alloc made and freeobject
// has not yet released, so it never reads memory that may have been freed.
//
// The registry is one bit per 16-byte granule of the address space, in a
// three-level radix tree (root -> 16 GiB regions -> 1 MiB leaves of 8 KiB
// bitmaps). The queries are inline: dispatch, collections and the attribute
// code ask tens of millions of times while a large patcher loads, and a
// query is a handful of instructions when it is not a call.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::object {

namespace registry_detail {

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

// Nodes are made on first use and never freed, so a reader can never find a
// node released under it.
extern std::atomic<Mid *> root[size_t(1) << kRootBits];

constexpr uint64_t kGranules = uint64_t(1) << (kAddressBits - kGranuleBits);

// The granule index of an address, with the bits below a granule rotated
// above the index: an address that is not 16-byte aligned or lies outside
// the 48-bit user address range comes out at kGranules or more, so one
// comparison tells both.
inline uint64_t granuleOf(uintptr_t a) { return std::rotr(uint64_t(a), int(kGranuleBits)); }

// An address no object can have: null, not 16-byte aligned, or outside the
// 48-bit user address range.
inline bool impossibleAddress(uintptr_t a) { return a == 0 || granuleOf(a) >= kGranules; }

} // namespace registry_detail

// The registry alone (no header read): for code that must not touch the
// memory at all, such as a check before a free.
inline bool isRegisteredObject(const void *p) {
    using namespace registry_detail;
    // Null needs no test of its own: it is granule 0, whose bit is never set.
    uint64_t granule = granuleOf(reinterpret_cast<uintptr_t>(p));
    if (granule >= kGranules) return false;
    // Acquire: a node's zeroed contents and the header written before a
    // registration are visible once its pointer or bit is seen.
    Mid *mid = root[granule >> (kLeafBits + kMidBits)].load(std::memory_order_acquire);
    if (!mid) return false;
    Leaf *leaf = mid->leaves[(granule >> kLeafBits) & ((uint64_t(1) << kMidBits) - 1)].load(std::memory_order_acquire);
    if (!leaf) return false;
    uint64_t word = leaf->words[(granule & ((uint64_t(1) << kLeafBits) - 1)) / 64].load(std::memory_order_acquire);
    return (word >> (granule % 64)) & 1;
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
