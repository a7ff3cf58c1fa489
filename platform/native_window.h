// Native windows the toolkit did not make: a host program's window that a
// component is placed inside, asked about and given the keyboard focus.
#pragma once

namespace tessel::platform {

// The native parent of a native window, or null (no display, no parent,
// or the root window).
void *nativeWindowParent(void *window);
// Gives the keyboard focus to the window's native parent; false when
// there is none.
bool focusNativeParent(void *window);

} // namespace tessel::platform
