// The engine's event flags, and the tables that turn the toolkit's, the
// runtime's and the keyboard's modifiers into them. Pure functions.
#pragma once

namespace tessel::media::web {

enum EngineFlag {
    kCapsLock = 1,
    kShift = 2,
    kControl = 4,
    kAlt = 8,
    kLeftButton = 16,
    kMiddleButton = 32,
    kRightButton = 64,
    kCommand = 128,
    kNumLock = 256,
    kKeypad = 512,
    kLeftHand = 1024,
    kRightHand = 2048
};

// The toolkit's modifier bits (shift 1, control 2, alt 4, left button 16,
// right button 32, middle button 64); other bits are dropped.
int engineFlagsFromToolkit(int toolkitModifiers);
// The runtime's modifier bits (command 1, shift 2, control 4, alt 8, left
// 16, right 32, middle 64, popup 128 as alt, caps lock 256).
int engineFlagsFromRuntime(long runtimeModifiers);

// What the keyboard holds while a key message arrives.
struct KeyboardState {
    bool shift = false, control = false, alt = false, numLockOn = false, capsLockOn = false;
    bool leftShift = false, rightShift = false, leftControl = false, rightControl = false;
    bool leftAlt = false, rightAlt = false;
};
// The flags of a key message of the system's virtual key code and its
// extended-key bit (bit 24 of the message's lParam).
int engineFlagsForKeyMessage(unsigned virtualKey, long lParam, const KeyboardState &keys);

// A wheel increment in engine units: ten per step, toward zero.
int engineWheelDelta(double increment);
// A coordinate in engine units: toward zero.
int enginePosition(double value);

} // namespace tessel::media::web
