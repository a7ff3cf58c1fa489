// The OpenGL drawing class "sketch", registered by the object-system start-up.
#pragma once

namespace tessel::graphics {

void sketch_initclass();

} // namespace tessel::graphics
