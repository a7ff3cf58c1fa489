// The state of keys at this moment, whatever window has the focus: the
// kernel asks whether Ctrl and the period key are both down, start-up
// whether Alt, Ctrl and Shift are (safe mode).
#pragma once

namespace tessel::platform {

// False when no keyboard can be asked (no display).
bool ctrlAndPeriodDown();

// False when no keyboard can be asked (no display).
bool altCtrlShiftDown();

// Whether caps lock is on (its indicator); false without a display.
bool capsLockOn();

// The keyboard and pointer at this moment: held modifiers, the caps lock
// toggle, the right mouse button, and whether any key or button is down.
// All false when no keyboard can be asked.
struct KeyboardState {
    bool ctrl = false, shift = false, alt = false, capsLock = false, rightButton = false, anyDown = false;
    bool period = false;
};
KeyboardState keyboardState();

// Replace the queries, for tests; null restores the system's own.
using KeyStateQuery = bool (*)();
void setKeyStateQuery(KeyStateQuery query);
void setAltCtrlShiftQuery(KeyStateQuery query);
using KeyboardStateQuery = KeyboardState (*)();
void setKeyboardStateQuery(KeyboardStateQuery query);

} // namespace tessel::platform
