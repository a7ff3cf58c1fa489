// The standard inlet information a class's "inletinfo" method gives: the
// leftmost inlet is hot, every other one cold. stdinletinfo answers it, and
// the object model's own classes use it directly.
#pragma once

#include <cstdint>

namespace tessel::object {

// Sets *cold to 1 for every inlet but the leftmost; leaves it otherwise.
inline void standardInletInfo(int32_t index, char *cold) {
    if (cold && index != 0) *cold = 1;
}

} // namespace tessel::object
