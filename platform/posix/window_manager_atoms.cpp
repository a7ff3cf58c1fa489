// Creating the window-manager atoms the toolkit only looks up, so windows
// can be made on an X server that no window manager has prepared.
#include "platform/window_manager_atoms.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>

namespace tessel::platform {

// The connection that made the atoms; it stays open for the run (outside
// linkage, so the store that keeps it reachable is never optimised away).
extern Display *keptWindowManagerDisplay;
Display *keptWindowManagerDisplay = nullptr;

// Parses as no display at all, so Xlib answers at once without connecting.
constexpr const char *kNoDisplayName = "no-display";

void ensureWindowManagerAtoms() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char *named = std::getenv("DISPLAY");
        if (!named || !*named) {
            setenv("DISPLAY", kNoDisplayName, 1);
            return;
        }
        Display *display = XOpenDisplay(nullptr);
        if (!display) return;
        const char *names[] = {"WM_PROTOCOLS",     "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                               "_NET_WM_PING",     "WM_CHANGE_STATE", "WM_STATE",
                               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"};
        Atom atoms[sizeof names / sizeof names[0]];
        XInternAtoms(display, const_cast<char **>(names), int(sizeof names / sizeof names[0]), False, atoms);
        XSync(display, False);
        // The connection stays open: it keeps the server from resetting,
        // which would drop the atoms, before the toolkit connects.
        keptWindowManagerDisplay = display;
    });
}

} // namespace tessel::platform
