// The runtime's random numbers: the minimal-standard generator (multiplier
// 16,807 modulo 2^31 - 1, by Schrage's factorisation) behind a Bays-Durham
// shuffle table of 32 entries. Two shared generators exist; rerand uses the
// second. The shared state is guarded by a lock: callers come from any thread.
#include "runtime/random.h"

#include <mutex>

#include "tessel/runtime/random.h"

namespace tessel::runtime {

namespace {

constexpr int32_t kMultiplier = 16807;
constexpr int32_t kModulus = 2147483647;
constexpr int32_t kQuotient = 127773; // modulus / multiplier
constexpr int32_t kRemainder = 2836;  // modulus % multiplier
constexpr int32_t kTableSize = 32;
constexpr int32_t kDivisor = 1 + (kModulus - 1) / kTableSize; // 67,108,864

void advance(int32_t *state) {
    int32_t k = *state / kQuotient;
    *state = kMultiplier * (*state - k * kQuotient) - kRemainder * k;
    if (*state < 0) *state += kModulus;
}

std::mutex sharedLock;
RandomState shared[2];

} // namespace

int32_t nextRandom(int32_t *state, int32_t table[32], int32_t *last) {
    if (*state <= 0 || *last == 0) {
        *state = *state == 0 ? 1 : (*state < 0 ? (*state == INT32_MIN ? INT32_MAX : -*state) : *state);
        for (int k = kTableSize + 7; k >= 0; --k) {
            advance(state);
            if (k < kTableSize) table[k] = *state;
        }
        *last = table[0];
    }
    advance(state);
    int32_t j = *last / kDivisor;
    *last = table[j];
    table[j] = *state;
    return *last;
}

void seedRandomGenerators(int32_t seed) {
    std::lock_guard<std::mutex> g(sharedLock);
    for (RandomState &r : shared) {
        r.state = seed;
        r.last = 0;
    }
}

} // namespace tessel::runtime

t_atom_long rerand(void) {
    using namespace tessel::runtime;
    std::lock_guard<std::mutex> g(sharedLock);
    RandomState &r = shared[1];
    return nextRandom(&r.state, r.table, &r.last);
}
