// The tooltip hit-test switch (see the header).
#include "box/tooltip_hit_test.h"

namespace tessel::box {

bool jbox_tooltiphittest = false;

} // namespace tessel::box
