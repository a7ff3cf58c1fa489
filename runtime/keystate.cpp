// The older key queries over the platform's keyboard state, the pointer
// moved on the screen, and the older cursor calls, which only say that they
// are not supported.
#include "tessel/runtime/keystate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/key_state.h"
#include "runtime/pointer.h"
#include "tessel/runtime/post.h"

using tessel::platform::keyboardState;

namespace tessel::runtime {

void movePointer(int32_t x, int32_t y) {
    // getInstance would create the message manager on the calling thread and make that the message
    // thread, so the check only asks whether one exists.
    if (juce::MessageManager::getInstanceWithoutCreating())
        juce::Desktop::getInstance().setMousePosition({int(x), int(y)});
}

} // namespace tessel::runtime

int32_t movecursor(int32_t packed) {
    // The high half is x and the low half y, each read as signed 16 bits so that points left of or
    // above the origin survive: 0x0064FFF6 gives x 100, y -10.
    auto x = int16_t(uint32_t(packed) >> 16), y = int16_t(uint32_t(packed) & 0xFFFF);
    tessel::runtime::movePointer(x, y);
    return 0;
}

void wind_setcursor(int16_t kind) {
    static const char *const names[] = {"arrowcursor", "waitcursor",   "editcursor",    "handcursor",
                                        "crosscursor", "pencilcursor", "blankcursor",   "fourgrowcursor",
                                        "twogrowcursor", "diaggrowcursor"};
    // Kinds count from 1, so 2 reports "waitcursor"; the range test keeps the index inside the ten
    // names, and other kinds post nothing.
    if (kind >= 1 && kind <= 10) post_bug("%s: not supported", names[kind - 1]);
}

int32_t IsKeyDown(int32_t keycode) {
    auto st = keyboardState();
    switch (keycode) {
    case KEYCODE_CTRL: return st.ctrl;
    case KEYCODE_SHIFT: return st.shift;
    case KEYCODE_CAPSLOCK: return st.capsLock;
    case KEYCODE_ALT: return st.alt;
    case KEYCODE_RIGHTBUTTON: return st.rightButton;
    // Keys outside these five read as up, even while held.
    default: return 0;
    }
}

int32_t CurrentOptionKeysDown(void) {
    // One snapshot serves all five tests, so the bits describe the same moment.
    auto st = keyboardState();
    return (st.ctrl ? KEYBIT_CTRL : 0) | (st.shift ? KEYBIT_SHIFT : 0) | (st.capsLock ? KEYBIT_CAPSLOCK : 0) |
           (st.alt ? KEYBIT_ALT : 0) | (st.rightButton ? KEYBIT_RIGHTBUTTON : 0);
}

// The command key is answered from the control key's state.
int32_t CmdKeyDown(void) { return keyboardState().ctrl; }
int32_t ShiftKeyDown(void) { return keyboardState().shift; }
int32_t OptionKeyDown(void) { return keyboardState().alt; }
// The older name of the right mouse button.
int32_t CtrlKeyDown(void) { return keyboardState().rightButton; }
int32_t AnyKeyDown(void) { return keyboardState().anyDown ? 1 : 0; }

int32_t ctrlperiod_isdown(void) { return tessel::platform::ctrlAndPeriodDown() ? 1 : 0; }
