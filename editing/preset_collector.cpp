// The current preset collector. A store sets it on the thread that asks the
// objects and restores the previous value after, so it is read and written
// on that thread only.
#include "editing/preset_collector.h"

namespace tessel::editing {

namespace {
t_binbuf *presetCollector = nullptr;
} // namespace

t_binbuf *currentPresetCollector() { return presetCollector; }

t_binbuf *setCurrentPresetCollector(t_binbuf *b) {
    t_binbuf *previous = presetCollector;
    presetCollector = b;
    return previous;
}

} // namespace tessel::editing
