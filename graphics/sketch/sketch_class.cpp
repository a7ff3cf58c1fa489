// placeholder
#include "graphics/sketch.h"
namespace tessel::graphics {
void sketch_initclass() {}
}
