// The desktop order of window objects, from the stacking list the windows
// keep (front-most first), and the walks over the toolkit's windows that
// other code iterates with.
#include <algorithm>

#include "patcherview/jwind.h"
#include "patcherview/top_level_window.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"

namespace tessel::patcherview {

namespace {

// The window objects in desktop order, front-most first.
std::vector<t_jwind *> desktopOrder() {
    std::vector<t_jwind *> out;
    // Toolkit windows that have no window object are left out, so positions in the result count
    // window objects only.
    for (TesselTopLevelWindow *w : TesselTopLevelWindow::stackingOrder())
        if (t_jwind *j = asJwind(w->windowObject())) out.push_back(j);
    return out;
}

// A step of -1 goes towards the front and +1 towards the back. With the order A, B, C, the
// neighbour of B at -1 is A, while A at -1 gives index -1 and so null. A window not in the
// stacking list also gives null.
t_jwind *neighbour(t_jwind *w, int step) {
    const std::vector<t_jwind *> order = desktopOrder();
    auto it = std::find(order.begin(), order.end(), w);
    if (it == order.end()) return nullptr;
    const auto index = std::ptrdiff_t(it - order.begin()) + step;
    return index >= 0 && index < std::ptrdiff_t(order.size()) ? order[size_t(index)] : nullptr;
}

} // namespace

t_jwind *jwindAbove(t_jwind *w) { return neighbour(w, -1); }
t_jwind *jwindBelow(t_jwind *w) { return neighbour(w, +1); }

t_jwind *jwind_gettopmost() {
    const std::vector<t_jwind *> order = desktopOrder();
    return order.empty() ? nullptr : order.front();
}

t_jwind *jwind_getbottommost() {
    const std::vector<t_jwind *> order = desktopOrder();
    return order.empty() ? nullptr : order.back();
}

void jwindBringToFront(t_jwind *w) {
    // While focus suppression is on, the order stays as it is.
    if (!w || !w->window || jwind_getfocussuppression()) return;
    w->window->toFront(true);
}

void jwindSendToBack(t_jwind *w) {
    if (!w) return;
    // The back-most window is looked up before another one is raised below, since raising changes
    // the order.
    t_jwind *bottom = jwind_getbottommost();
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    // If the active window is being sent back, the one behind it is raised first so that it takes
    // over. The back-most window has none behind it, and nothing is raised.
    if (app && object_attr_getobj(app, gensym("activewindow")) == &w->ob)
        if (t_jwind *behind = jwindBelow(w)) jwindBringToFront(behind);
    if (bottom && bottom != w && w->window && bottom->window) w->window->placeBehind(*bottom->window);
}

t_atom_long jwind_iterate(JwindIterator fn, void *argument) {
    if (!fn) return 0;
    const std::vector<t_jwind *> windows = windowObjectsInToolkitOrder();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        t_jwind *w = *it;
        // A call may close windows: only those still open are called.
        const std::vector<t_jwind *> now = windowObjectsInToolkitOrder();
        if (std::find(now.begin(), now.end(), w) == now.end() || !w->assoc) continue;
        // The first non-zero answer ends the walk and becomes the result; 0 means that no callback
        // stopped it.
        if (t_atom_long r = fn(w->assoc, argument, w)) return r;
    }
    return 0;
}

t_jwind *jwind_fromhwnd(void *nativehandle) {
    const std::vector<t_jwind *> windows = windowObjectsInToolkitOrder();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        t_jwind *w = *it;
        // A window that is not on the desktop has no peer, and so no native handle to compare.
        juce::ComponentPeer *peer = w->window ? w->window->getPeer() : nullptr;
        if (peer && peer->getNativeHandle() == nativehandle) return w;
    }
    return nullptr;
}

} // namespace tessel::patcherview
