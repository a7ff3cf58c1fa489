// Removing every watchpoint at once ("removeallwiretaps" of `tessel`).
#pragma once

namespace tessel::inspector {

// Each watchpoint's cord loses it, in one undoable step per patcher.
void wiretap_removeall();

} // namespace tessel::inspector
