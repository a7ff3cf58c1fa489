// The shared random-number generator: its range and its repeatability.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/random.h"
#include "tessel/runtime/random.h"

namespace {

std::vector<t_atom_long> draws(int32_t seed, int n) {
    tessel::runtime::seedSharedRandom(seed);
    std::vector<t_atom_long> out;
    for (int i = 0; i < n; ++i) out.push_back(rerand());
    return out;
}

} // namespace

TEST(SharedRandom, TheSameSeedGivesTheSameSequence) {
    for (int32_t seed : {0, 1, -7, 123456, 2147483647}) {
        auto a = draws(seed, 200);
        EXPECT_EQ(a, draws(seed, 200)) << "seed " << seed;
        for (t_atom_long v : a) {
            EXPECT_GE(v, 1);
            EXPECT_LE(v, 2147483646);
        }
    }
    EXPECT_EQ(draws(0, 50), draws(1, 50)); // a zero state becomes 1
    EXPECT_EQ(draws(-7, 50), draws(7, 50)); // a negative one its absolute value
    EXPECT_NE(draws(1, 50), draws(2, 50));
}

TEST(SharedRandom, FollowsTheMinimalStandardWithItsShuffleTable) {
    EXPECT_EQ(draws(1, 3), (std::vector<t_atom_long>{893351816, 197493099, 1624379149}));
}
