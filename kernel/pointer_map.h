// A flat map from addresses (objects, symbols) to small values, for the
// side tables that a load asks about thousands of objects once or twice
// each: open addressing in a power of two of slots kept at most half full,
// the value beside its key, and a removal that moves the later keys of its
// run back, so no slot is ever left marked. A node-based map made and freed
// a block for every key and walked a bucket chain on a cold line.
//
// Objects and symbols are laid out one after another as they are made, and
// such tables are mostly asked in about that order: keys within one
// kilobyte of each other keep their order in one run of 64 slots, so one
// key's slot brings its neighbours' in, while the runs themselves are
// scattered, so that a dense stretch of keys cannot pile up into a long
// probe run. Not locked: its owner guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessel::kernel {

// The value of a map that is only a set of keys.
struct NoValue {};

template <typename V = NoValue>
class PointerMap {
public:
    // The key's value, or null; valid until the next change.
    V *find(const void *key) {
        if (!key || slots_.empty()) return nullptr;
        for (size_t i = slotOf(key); slots_[i].key; i = next(i))
            if (slots_[i].key == key) return &slots_[i].value;
        return nullptr;
    }
    bool contains(const void *key) { return find(key) != nullptr; }

    // Stores the key with its value, replacing the value it had: false when
    // it was there already. A null key is not stored.
    bool set(const void *key, const V &value = V{}) {
        if (!key) return false;
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = slotOf(key);
        for (; slots_[i].key; i = next(i))
            if (slots_[i].key == key) {
                slots_[i].value = value;
                return false;
            }
        slots_[i] = Slot{key, value};
        ++count_;
        return true;
    }

    // Asks the cache for the line of key's slot ahead of a lookup or a
    // take of it; changes nothing.
    void prefetch(const void *key) const {
        if (!key || slots_.empty()) return;
        const Slot *slot = &slots_[slotOf(key)];
        // Beside an empty asm that must stay: GCC 12 drops a prefetch that
        // is all a branch does when its index is masked by the size the
        // branch checked.
        asm volatile("" : : "r"(slot));
        __builtin_prefetch(slot, 1);
    }

    // Takes the key out, its value to *out when out is not null: false when
    // it was not there.
    bool take(const void *key, V *out = nullptr) {
        if (!key || slots_.empty()) return false;
        size_t i = slotOf(key);
        for (; slots_[i].key != key; i = next(i))
            if (!slots_[i].key) return false;
        if (out) *out = slots_[i].value;
        // Each later key of the run moves into the hole unless its own slot
        // lies (cyclically) after the hole and up to it.
        for (size_t j = next(i); slots_[j].key; j = next(j)) {
            const size_t home = slotOf(slots_[j].key);
            if (((j - home) & mask()) >= ((j - i) & mask())) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
        return true;
    }

    size_t size() const { return count_; }

private:
    struct Slot {
        const void *key = nullptr;
        [[no_unique_address]] V value{};
    };

    size_t mask() const { return slots_.size() - 1; }
    size_t next(size_t i) const { return (i + 1) & mask(); }
    size_t slotOf(const void *key) const {
        const uint64_t a = uint64_t(reinterpret_cast<uintptr_t>(key));
        const uint64_t run = ((a >> 10) * 0x9E3779B97F4A7C15ull) >> 32;
        return size_t((run << 6) | ((a >> 4) & 63)) & mask();
    }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot &s : old)
            if (s.key) set(s.key, s.value);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

} // namespace tessel::kernel
