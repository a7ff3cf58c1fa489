// The shared random numbers: Park and Miller's minimal standard with
// Schrage's factorisation and a Bays-Durham shuffle. Two shared generators
// exist; rerand draws from the second. The same generator also runs over a
// caller's own state.
#include "kernel/shared_random.h"

#include <mutex>

namespace {

constexpr int32_t kMultiplier = 16807;
constexpr int32_t kModulus = 2147483647;
constexpr int32_t kQuotient = 127773; // kModulus / kMultiplier
constexpr int32_t kRemainder = 2836;  // kModulus % kMultiplier
constexpr int kTableSize = 32;
constexpr int32_t kDivisor = 1 + (kModulus - 1) / kTableSize; // 67,108,864

struct Generator {
    int32_t state = 0;
    int32_t table[kTableSize] = {};
    int32_t last = 0; // 0: no output yet, the table must be built
};

// Draws come from any thread (list shuffles, unique names).
std::mutex generatorMutex;
Generator shared[2];

// state = multiplier * state mod modulus, without overflowing 32 bits.
void advance(int32_t &state) {
    int32_t k = state / kQuotient;
    state = kMultiplier * (state - k * kQuotient) - kRemainder * k;
    if (state < 0) state += kModulus;
}

int32_t next(int32_t &state, int32_t *table, int32_t &last) {
    if (state <= 0 || last == 0) {
        if (state == 0) state = 1;
        else if (state < 0) state = state == INT32_MIN ? INT32_MAX : -state;
        if (state == kModulus) state = 1; // a multiple of the modulus would stick at 0
        for (int k = kTableSize + 7; k >= 0; --k) {
            advance(state);
            if (k < kTableSize) table[k] = state;
        }
        last = table[0];
    }
    advance(state);
    int j = last / kDivisor;
    last = table[j];
    table[j] = state;
    return last;
}

} // namespace

namespace tessel::kernel {

void seedSharedRandom(int32_t seed) {
    std::lock_guard<std::mutex> g(generatorMutex);
    for (Generator &gen : shared) {
        gen.state = seed;
        gen.last = 0;
    }
}

int32_t nextSharedRandom() {
    std::lock_guard<std::mutex> g(generatorMutex);
    Generator &gen = shared[1];
    return next(gen.state, gen.table, gen.last);
}

int32_t nextRandom(int32_t *state, int32_t table[32], int32_t *last) {
    if (!state || !table || !last) return 0;
    return next(*state, table, *last);
}

} // namespace tessel::kernel
