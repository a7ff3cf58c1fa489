/*
 * Checks PointerMap by doing the same stores and removals on it and on a std::unordered_map, then
 * comparing the two. The keys are made-up addresses in several spacings, since the spacing decides
 * how keys fall together in the table. Each spacing starts with an empty map and the same random
 * seed, so a failure comes back on the next run. Two short tests cover the map without values,
 * null keys and prefetching.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "kernel/pointer_map.h"

using tessel::kernel::PointerMap;

namespace {

// Keys as addresses: the map never reads through them.
const void *at(uintptr_t a) { return reinterpret_cast<const void *>(a); }

struct KeyPattern {
    const char *what;
    std::vector<uintptr_t> (*make)(size_t n);
};

// With n = 3, base 0x1000 and step 16 this gives 0x1000, 0x1010 and 0x1020.
std::vector<uintptr_t> stepped(size_t n, uintptr_t base, uintptr_t step) {
    std::vector<uintptr_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(base + i * step);
    return out;
}

const KeyPattern kPatterns[] = {
    {"objects 16 bytes apart", [](size_t n) { return stepped(n, 0x7f0000100000, 16); }},
    {"symbols 48 bytes apart", [](size_t n) { return stepped(n, 0x55550000a010, 48); }},
    {"one key per kilobyte", [](size_t n) { return stepped(n, 0x600000000000, 1024); }},
    {"the same low bits far apart", [](size_t n) { return stepped(n, 0x500000000040, uintptr_t(1) << 20); }},
    {"scattered",
     [](size_t n) {
         std::mt19937_64 rng(7);
         std::vector<uintptr_t> out;
         // The mask clears the low four bits, as in an aligned address, and the 0x10 keeps the key
         // from being zero, which would be the null key.
         for (size_t i = 0; i < n; ++i) out.push_back((rng() & 0x7fffffffff0ull) | 0x10);
         return out;
     }},
};

} // namespace

// Keys stored, replaced and taken out in a shuffled order, compared after
// every round with a node-based map: a removal that left a later key of its
// run behind a hole would lose that key here.
TEST(PointerMap, FindsEveryKeyThroughStoresAndRemovals) {
    for (const KeyPattern &p : kPatterns) {
        SCOPED_TRACE(p.what);
        const std::vector<uintptr_t> keys = p.make(3000);
        PointerMap<std::array<int64_t, 3>> map;
        std::unordered_map<uintptr_t, std::array<int64_t, 3>> model;
        std::mt19937 rng(11);
        for (int round = 0; round < 8; ++round) {
            for (size_t i = 0; i < keys.size(); ++i) {
                // 7 and 3000 share no factor, so a round visits each index once: 0, 7, 14 and so
                // on, until i = 429 wraps round to index 3. A key count divisible by 7 would leave
                // some out.
                const uintptr_t k = keys[(i * 7 + size_t(round)) % keys.size()];
                const std::array<int64_t, 3> v{int64_t(k & 0xffff), round, int64_t(i)};
                switch (rng() % 3) {
                case 0:
                case 1:
                    // The model is asked before it is updated, because set should give true only
                    // for a key that was not there yet.
                    EXPECT_EQ(map.set(at(k), v), model.count(k) == 0);
                    model[k] = v;
                    break;
                default: {
                    std::array<int64_t, 3> out{};
                    const bool there = model.count(k) != 0;
                    ASSERT_EQ(map.take(at(k), &out), there);
                    if (there) {
                        EXPECT_EQ(out, model[k]);
                    }
                    model.erase(k);
                }
                }
            }
            ASSERT_EQ(map.size(), model.size());
            for (uintptr_t k : keys) {
                auto it = model.find(k);
                auto *found = map.find(at(k));
                ASSERT_EQ(found != nullptr, it != model.end()) << std::hex << k;
                if (found) {
                    EXPECT_EQ(*found, it->second);
                }
            }
        }
        // Many of these keys are already gone, so this also takes absent keys, and without asking
        // for the value.
        for (uintptr_t k : keys) map.take(at(k));
        EXPECT_EQ(map.size(), 0u);
        EXPECT_FALSE(map.contains(at(keys.front())));
    }
}

// False from set means either null or a key already held: 0x1000 gives true, then false, and the
// size stays 1.
TEST(PointerMap, ASetOfKeysTakesNoValueRoomAndIgnoresNull) {
    PointerMap<> set;
    EXPECT_FALSE(set.set(nullptr));
    EXPECT_FALSE(set.contains(nullptr));
    EXPECT_FALSE(set.take(nullptr));
    EXPECT_TRUE(set.set(at(0x1000)));
    EXPECT_FALSE(set.set(at(0x1000)));
    EXPECT_TRUE(set.contains(at(0x1000)));
    EXPECT_EQ(set.size(), 1u);
    EXPECT_TRUE(set.take(at(0x1000)));
    EXPECT_FALSE(set.take(at(0x1000)));
    EXPECT_EQ(set.size(), 0u);
}

TEST(PointerMap, APrefetchChangesNothing) {
    PointerMap<int> m;
    m.prefetch(at(0x1000)); // no slots yet
    m.set(at(0x1000), 1);
    m.set(at(0x2000), 2);
    // 0x3000 and null are not in the map, and prefetching them must not add them.
    for (uintptr_t k : {uintptr_t(0x1000), uintptr_t(0x2000), uintptr_t(0x3000), uintptr_t(0)}) m.prefetch(at(k));
    EXPECT_EQ(m.size(), 2u);
    ASSERT_NE(m.find(at(0x2000)), nullptr);
    EXPECT_EQ(*m.find(at(0x2000)), 2);
    EXPECT_EQ(m.find(at(0x3000)), nullptr);
}
