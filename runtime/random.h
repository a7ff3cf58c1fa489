// Inside view of the shared random-number generator: seeding, done by the
// object system's start-up from the tick count.
#pragma once

#include <cstdint>

namespace tessel::runtime {

// Sets the shared generator's state; the shuffle table is rebuilt on the
// next draw. Two runs seeded alike give the same sequence.
void seedSharedRandom(int32_t seed);

} // namespace tessel::runtime
