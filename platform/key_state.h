// The state of keys at this moment, whatever window has the focus: the one
// question the kernel asks is whether Ctrl and the period key are both down.
#pragma once

namespace tessel::platform {

// False when no keyboard can be asked (no display).
bool ctrlAndPeriodDown();

// Replaces the query, for tests; null restores the system's own.
using KeyStateQuery = bool (*)();
void setKeyStateQuery(KeyStateQuery query);

} // namespace tessel::platform
