// Laying a cord out around the boxes of its patcher ("route", a grid path
// search that prefers few turns) or in straight orthogonal runs ("lineup").
#pragma once

#include "patcher/cords/patchline_record.h"

namespace tessel::patcher {

void addCordRoutingMessages(t_class *k);

} // namespace tessel::patcher
