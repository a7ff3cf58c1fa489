// The shared random-number generator behind rerand: Park and Miller's
// minimal standard with Schrage's factorisation and a Bays-Durham shuffle.
#include "runtime/random.h"

#include <mutex>

#include "tessel/runtime/random.h"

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
Generator shared;

// state = multiplier * state mod modulus, without overflowing 32 bits.
void advance(int32_t &state) {
    int32_t k = state / kQuotient;
    state = kMultiplier * (state - k * kQuotient) - kRemainder * k;
    if (state < 0) state += kModulus;
}

int32_t next(Generator &g) {
    if (g.state <= 0 || g.last == 0) {
        if (g.state == 0) g.state = 1;
        else if (g.state < 0) g.state = g.state == INT32_MIN ? INT32_MAX : -g.state;
        if (g.state == kModulus) g.state = 1; // a multiple of the modulus would stick at 0
        for (int k = kTableSize + 7; k >= 0; --k) {
            advance(g.state);
            if (k < kTableSize) g.table[k] = g.state;
        }
        g.last = g.table[0];
    }
    advance(g.state);
    int j = g.last / kDivisor;
    g.last = g.table[j];
    g.table[j] = g.state;
    return g.last;
}

} // namespace

namespace tessel::runtime {

void seedSharedRandom(int32_t seed) {
    std::lock_guard<std::mutex> g(generatorMutex);
    shared.state = seed;
    shared.last = 0;
}

} // namespace tessel::runtime

t_atom_long rerand(void) {
    std::lock_guard<std::mutex> g(generatorMutex);
    return next(shared);
}
