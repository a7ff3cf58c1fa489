// The modifier tables of media/web/engine_event_flags.h.
#include "media/web/engine_event_flags.h"

namespace tessel::media::web {

namespace {

// Turns the modifier bits of three sources into one set of engine flags, and scales wheel steps
// and coordinates. The two mask sources share mapFlagBits and differ in their tables, while a key
// message starts from the keyboard's state and adds where the key sits.
struct FlagBit {
    long from;
    int to;
};

int mapFlagBits(long value, const FlagBit *table, int n) {
    int out = 0;
    for (int i = 0; i < n; ++i)
        if (value & table[i].from) out |= table[i].to;
    return out;
}

} // namespace

int engineFlagsFromToolkit(int m) {
    // The right and middle buttons trade values on the way: 33 (shift and right button) becomes 2
    // | 64 = 66.
    static const FlagBit table[] = {{1, kShift},        {2, kControl},      {4, kAlt},
                                {16, kLeftButton},  {64, kMiddleButton}, {32, kRightButton}};
    return mapFlagBits(m, table, int(sizeof table / sizeof *table));
}

int engineFlagsFromRuntime(long m) {
    static const FlagBit table[] = {{1, kCommand},      {2, kShift},         {4, kControl}, {8, kAlt},
                                {16, kLeftButton},  {32, kRightButton},  {64, kMiddleButton},
                                {128, kAlt},        {256, kCapsLock}};
    return mapFlagBits(m, table, int(sizeof table / sizeof *table));
}

int engineFlagsForKeyMessage(unsigned vk, long lParam, const KeyboardState &k) {
    int flags = 0;
    if (k.shift) flags |= kShift;
    if (k.control) flags |= kControl;
    if (k.alt) flags |= kAlt;
    if (k.numLockOn) flags |= kNumLock;
    if (k.capsLockOn) flags |= kCapsLock;
    const bool extended = (lParam >> 24) & 1;
    auto side = [&](bool left, bool right) {
        if (left) flags |= kLeftHand;
        else if (right) flags |= kRightHand;
    };
    // The extended bit reads opposite ways: Enter (13) is the keypad's when it is set, the arrows,
    // Home, Insert and the like when it is clear.
    if (vk == 13) {
        if (extended) flags |= kKeypad;
    } else if ((vk >= 33 && vk <= 40) || vk == 45 || vk == 46) {
        if (!extended) flags |= kKeypad;
    } else if (vk == 12 || (vk >= 96 && vk <= 107) || (vk >= 109 && vk <= 111) || vk == 144) {
        flags |= kKeypad;
    } else if (vk == 16) {
        side(k.leftShift, k.rightShift);
    } else if (vk == 17) {
        side(k.leftControl, k.rightControl);
    } else if (vk == 18) {
        side(k.leftAlt, k.rightAlt);
    } else if (vk == 91) {
        flags |= kLeftHand;
    } else if (vk == 92) {
        flags |= kRightHand;
    }
    return flags;
}

// An increment of -0.25 makes -2.5, which the cast cuts to -2.
int engineWheelDelta(double increment) { return int(increment * 10.0); }

int enginePosition(double value) { return int(value); }

} // namespace tessel::media::web
