// Key state from the X server's keymap, asked over a connection of our own;
// without a display (headless) no key is ever down.
#include "platform/key_state.h"
#include "platform/clock.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace tessel::platform {

namespace {

std::atomic<KeyStateQuery> override_{nullptr};
std::atomic<KeyStateQuery> safeModeOverride{nullptr};
std::atomic<KeyboardStateQuery> stateOverride{nullptr};

struct Keyboard {
    Display *display = nullptr;
    KeyCode ctrlL = 0, ctrlR = 0, period = 0;
    KeyCode altL = 0, altR = 0, shiftL = 0, shiftR = 0;
};

std::mutex keyboardMutex;

Keyboard *keyboard() {
    static Keyboard *kb = [] {
        auto *k = new Keyboard; // kept for the whole run
        const char *name = std::getenv("DISPLAY");
        if (name && *name) k->display = XOpenDisplay(name);
        if (k->display) {
            k->ctrlL = XKeysymToKeycode(k->display, XK_Control_L);
            k->ctrlR = XKeysymToKeycode(k->display, XK_Control_R);
            k->period = XKeysymToKeycode(k->display, XK_period);
            k->altL = XKeysymToKeycode(k->display, XK_Alt_L);
            k->altR = XKeysymToKeycode(k->display, XK_Alt_R);
            k->shiftL = XKeysymToKeycode(k->display, XK_Shift_L);
            k->shiftR = XKeysymToKeycode(k->display, XK_Shift_R);
        }
        return k;
    }();
    return kb;
}

bool isDown(const char keys[32], KeyCode code) { return code && (keys[code / 8] & (1 << (code % 8))); }

// Asking the server is a round trip, and the queue pass asks several hundred
// times a second: an answer is kept for 20 ms, far shorter than keys are held.
constexpr int64_t kKeepNs = 20 * 1000000;
int64_t askedAt = 0;
bool lastAnswer = false;

bool systemQuery() {
    std::lock_guard<std::mutex> g(keyboardMutex);
    Keyboard *k = keyboard();
    if (!k->display || !k->period) return false;
    int64_t now = monotonicNs();
    if (askedAt && now - askedAt < kKeepNs) return lastAnswer;
    char keys[32];
    XQueryKeymap(k->display, keys);
    askedAt = now;
    lastAnswer = (isDown(keys, k->ctrlL) || isDown(keys, k->ctrlR)) && isDown(keys, k->period);
    return lastAnswer;
}

// Asked once, at start-up: no answer is kept.
bool systemAltCtrlShift() {
    std::lock_guard<std::mutex> g(keyboardMutex);
    Keyboard *k = keyboard();
    if (!k->display) return false;
    char keys[32];
    XQueryKeymap(k->display, keys);
    return (isDown(keys, k->altL) || isDown(keys, k->altR)) && (isDown(keys, k->ctrlL) || isDown(keys, k->ctrlR)) &&
           (isDown(keys, k->shiftL) || isDown(keys, k->shiftR));
}

bool anyBit(const char keys[32]) {
    for (int i = 0; i < 32; ++i)
        if (keys[i]) return true;
    return false;
}

KeyboardState systemKeyboardState() {
    KeyboardState st;
    bool caps = capsLockOn();
    std::lock_guard<std::mutex> g(keyboardMutex);
    Keyboard *k = keyboard();
    if (!k->display) return st;
    char keys[32];
    XQueryKeymap(k->display, keys);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(k->display, DefaultRootWindow(k->display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    st.ctrl = isDown(keys, k->ctrlL) || isDown(keys, k->ctrlR);
    st.shift = isDown(keys, k->shiftL) || isDown(keys, k->shiftR);
    st.alt = isDown(keys, k->altL) || isDown(keys, k->altR);
    st.period = isDown(keys, k->period);
    st.capsLock = caps;
    st.rightButton = (mask & Button3Mask) != 0;
    st.anyDown = anyBit(keys) || (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask));
    return st;
}

} // namespace

KeyboardState keyboardState() {
    if (KeyboardStateQuery q = stateOverride.load(std::memory_order_acquire)) return q();
    return systemKeyboardState();
}

void setKeyboardStateQuery(KeyboardStateQuery query) { stateOverride.store(query, std::memory_order_release); }

bool capsLockOn() {
    std::lock_guard<std::mutex> g(keyboardMutex);
    Keyboard *k = keyboard();
    if (!k->display) return false;
    unsigned state = 0;
    if (XkbGetIndicatorState(k->display, XkbUseCoreKbd, &state) != Success) return false;
    return (state & 1u) != 0; // the first indicator is caps lock
}

bool altCtrlShiftDown() {
    if (KeyStateQuery q = safeModeOverride.load(std::memory_order_acquire)) return q();
    return systemAltCtrlShift();
}

void setAltCtrlShiftQuery(KeyStateQuery query) { safeModeOverride.store(query, std::memory_order_release); }

bool ctrlAndPeriodDown() {
    if (KeyStateQuery q = override_.load(std::memory_order_acquire)) return q();
    return systemQuery();
}

void setKeyStateQuery(KeyStateQuery query) { override_.store(query, std::memory_order_release); }

} // namespace tessel::platform
