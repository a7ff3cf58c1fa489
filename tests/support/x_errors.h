// Test programs are not standalone toolkit applications, so the toolkit
// leaves Xlib's default error handler in place, and that handler ends the
// process. On a display shared by test programs running side by side, a
// window can vanish between a lookup and the next request; the application
// shrugs that off, and so must its tests.
#pragma once

namespace tessel::test {

// Installs an X error handler that ignores protocol errors, as the
// application's toolkit does. Safe to call without a display.
void ignoreXProtocolErrors();

} // namespace tessel::test
