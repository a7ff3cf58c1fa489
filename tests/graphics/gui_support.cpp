// A bare X server (the tests' Xvfb, no window manager) lacks atoms that
// window managers create and the toolkit reads once, when it first opens the
// display, and then uses unchecked in its window set-up. They are interned
// before anything in the test program can open the display, over a
// connection kept open: an X server without clients resets, and forgets
// every atom.
#include <cstdlib>

#include <X11/Xlib.h>

namespace tessel::test {

void internWindowManagerAtoms() {
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name) return;
    // Kept for the whole run, reachable, so leak checks do not count it.
    static Display *d = XOpenDisplay(nullptr);
    if (!d) return;
    const char *names[] = {"WM_PROTOCOLS",        "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW",
                           "_NET_WM_PING",        "WM_CHANGE_STATE",     "WM_STATE",
                           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                           "_NET_WM_STATE",       "_NET_WM_STATE_HIDDEN"};
    for (const char *n : names) XInternAtom(d, n, False);
    XSync(d, False);
}

namespace {
const bool interned = (internWindowManagerAtoms(), true);
}

} // namespace tessel::test
