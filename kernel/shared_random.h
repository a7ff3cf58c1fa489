// The shared random numbers below the runtime's rerand: Park and Miller's
// minimal standard behind a 32-entry shuffle table, results 1 to
// 2,147,483,646. The kernel's list shuffle and the registry's unique names
// draw from it; the object system's start-up seeds it from the tick count.
#pragma once

#include <cstdint>

namespace tessel::kernel {

// Sets the state of both shared generators; the shuffle tables are rebuilt
// on the next draw. Two runs seeded alike give the same sequence.
void seedSharedRandom(int32_t seed);

// The next number of the second shared generator (what rerand answers).
// Safe from any thread.
int32_t nextSharedRandom();

// The next number of a generator over the caller's state, 32-entry table
// and last output; a state that is not positive, or no previous output,
// starts the table over. 0 when a pointer is null.
int32_t nextRandom(int32_t *state, int32_t table[32], int32_t *last);

} // namespace tessel::kernel
