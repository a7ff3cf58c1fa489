// Watching a patcher's file: the patcher pauses its watch while it writes
// the file itself, so its own save is not taken for an outside change.
#include "patcher/patcher_reload.h"

namespace tessel::patcher {

void watchSuspend(t_jpatcher *) {}
void watchResume(t_jpatcher *) {}
void watchTakeNewState(t_jpatcher *) {}

} // namespace tessel::patcher
