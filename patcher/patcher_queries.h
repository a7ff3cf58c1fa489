// The patcher class's small query messages (selection for editing,
// downstream and neighbouring boxes, enabling, pvars, toolbar items).
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

void addQueryMessages(t_class *c);

} // namespace tessel::patcher
