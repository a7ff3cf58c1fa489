// An index by address over entries a caller keeps in its own list, in the
// order they were added: open addressing on the key's address, a power of
// two slots at most half full, each slot the entry's number + 1 (0 empty).
// For the per-call caches that look the same few hundred keys up again and
// again, where a hash table of objects would cost more than the lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel::kernel {

class PointerIndex {
public:
    // The number of the entry whose key is `key`, or -1; keyAt(n) gives the
    // key of entry n.
    template <typename KeyAt>
    int64_t find(const void *key, KeyAt keyAt) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = slotOf(key, mask); slots_[i]; i = (i + 1) & mask)
            if (keyAt(slots_[i] - 1) == key) return int64_t(slots_[i] - 1);
        return -1;
    }

    // Indexes the entry just added as the count-th, growing (and placing
    // every entry again) when the slots would be more than half full.
    template <typename KeyAt>
    void added(size_t count, KeyAt keyAt) {
        if (count * 2 > slots_.size()) {
            slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
            for (size_t k = 0; k < count; ++k) place(keyAt(k), k);
        } else {
            place(keyAt(count - 1), count - 1);
        }
    }

    // Indexes the first count entries afresh, in slots sized for them (after
    // the caller's entries moved).
    template <typename KeyAt>
    void rebuild(size_t count, KeyAt keyAt) {
        size_t size = 64;
        while (count * 2 > size) size *= 2;
        slots_.assign(size, 0);
        for (size_t k = 0; k < count; ++k) place(keyAt(k), k);
    }

    void clear() { slots_.clear(); }

private:
    static size_t slotOf(const void *key, size_t mask) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    }
    void place(const void *key, size_t number) {
        const size_t mask = slots_.size() - 1;
        size_t i = slotOf(key, mask);
        while (slots_[i]) i = (i + 1) & mask;
        slots_[i] = uint32_t(number + 1);
    }

    std::vector<uint32_t> slots_;
};

} // namespace tessel::kernel
