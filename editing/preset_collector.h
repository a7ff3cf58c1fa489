// The current preset collector: the one process-wide message list that a
// preset store makes current while it asks objects for their state, and
// into which the objects' "preset" methods append their records (object,
// class name, selector, values). None outside a store.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::editing {

t_binbuf *currentPresetCollector();
// Makes `b` (or none) current; the previous one.
t_binbuf *setCurrentPresetCollector(t_binbuf *b);

} // namespace tessel::editing
