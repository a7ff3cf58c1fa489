// Whether the application counts as the foreground process, for the
// bubbles and tooltips that show only then. The window layer installs its
// own activation state (which starts active); the toolkit's own answer
// depends on having the keyboard focus. Main thread.
#pragma once

namespace tessel::uikit {

void setForegroundTest(bool (*isForeground)());
bool applicationIsForeground();

} // namespace tessel::uikit
