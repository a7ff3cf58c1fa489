// The pointer moved to a point of the screen, by the older cursor call and
// the drawing layer's mouse calls. Nothing happens before the toolkit's
// message loop exists.
#pragma once

#include <cstdint>

namespace tessel::runtime {

void movePointer(int32_t x, int32_t y);

} // namespace tessel::runtime
