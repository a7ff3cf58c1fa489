// Inside view of the random numbers: seeding of the shared generators and
// the same generator over a caller's own state, the runtime's names for
// what the kernel keeps (kernel/shared_random.h).
#pragma once

#include <cstdint>

namespace tessel::runtime {

// Sets the state of both shared generators; the shuffle tables are rebuilt
// on the next draw. Two runs seeded alike give the same sequence.
void seedSharedRandom(int32_t seed);

// The next number (1 to 2,147,483,646) of a generator over the caller's
// state, 32-entry table and last output; a state that is not positive, or
// no previous output, starts the table over.
int32_t nextRandom(int32_t *state, int32_t table[32], int32_t *last);

} // namespace tessel::runtime
