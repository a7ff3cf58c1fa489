// The OpenGL drawing class. Its first form registers nothing: the drawing
// object arrives with the graphics subsystem.
#include "graphics/sketch.h"

namespace tessel::graphics {

void sketch_initclass() {}

} // namespace tessel::graphics
