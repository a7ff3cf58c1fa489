// X11 queries on windows another program owns, over a connection of our
// own kept for the run.
#include "platform/native_window.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <mutex>

namespace tessel::platform {

namespace {

Display *display() {
    static Display *d = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { d = XOpenDisplay(nullptr); });
    return d;
}

Window asWindow(void *w) { return static_cast<Window>(reinterpret_cast<uintptr_t>(w)); }

} // namespace

void *nativeWindowParent(void *window) {
    Display *d = display();
    if (!d || !window) return nullptr;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, asWindow(window), &root, &parent, &children, &count)) return nullptr;
    if (children) XFree(children);
    return parent && parent != root ? reinterpret_cast<void *>(uintptr_t(parent)) : nullptr;
}

bool focusNativeParent(void *window) {
    void *parent = nativeWindowParent(window);
    Display *d = display();
    if (!parent || !d) return false;
    XSetInputFocus(d, asWindow(parent), RevertToParent, CurrentTime);
    XSync(d, False);
    return true;
}

} // namespace tessel::platform
