// Inside view of the runtime's random numbers: the two shared generators
// and the generator over a caller's own state.
#pragma once

#include <cstdint>

namespace tessel::runtime {

// A generator's state: the integer state, the 32-entry shuffle table and
// the last output.
struct RandomState {
    int32_t state;
    int32_t table[32];
    int32_t last;
};

// The next number (1 to 2,147,483,646) of a generator over the caller's
// state; a state that is not positive, or no previous output, starts over.
int32_t nextRandom(int32_t *state, int32_t table[32], int32_t *last);

// Seeds both shared generators (kernel start-up, memory benchmark).
void seedRandomGenerators(int32_t seed);

} // namespace tessel::runtime
