// The window-manager names that the toolkit looks up without creating them.
// On a display with no window manager (a bare X server in tests and CI) they
// do not exist yet, the toolkit gets no atom for them, and the first window
// it makes draws an X protocol error that ends the process.
#pragma once

namespace tessel::platform {

// Creates those names on the display unless they exist, over a connection
// kept open for the rest of the run (a server with no clients left would
// forget them). Does nothing without a display. Call before the toolkit
// opens its own connection.
//
// Without a display named (DISPLAY unset or empty) the program runs without
// one: the toolkit, which would then try display 0 whoever owns it, is given
// a name that names no display.
void ensureWindowManagerAtoms();

} // namespace tessel::platform
