/*
 * Replaces Xlib's process-wide error handler with one that returns without acting.
 */
#include "support/x_errors.h"

#include <X11/Xlib.h>

namespace tessel::test {

namespace {
int ignore(Display *, XErrorEvent *) { return 0; }
} // namespace

void ignoreXProtocolErrors() { XSetErrorHandler(ignore); }

} // namespace tessel::test
