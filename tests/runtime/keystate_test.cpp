// The older key queries read the keyboard state of the moment under their
// older codes and bits; the older cursor calls say they are not supported.
#include <gtest/gtest.h>

#include "platform/key_state.h"
#include "support/console_capture.h"
#include "tessel/runtime/keystate.h"

using tessel::platform::KeyboardState;

namespace {

KeyboardState current;
KeyboardState fake() { return current; }

struct FakeKeyboard {
    FakeKeyboard() { tessel::platform::setKeyboardStateQuery(fake); }
    ~FakeKeyboard() { tessel::platform::setKeyboardStateQuery(nullptr); }
};

} // namespace

TEST(KeyState, OlderCodesAndBitsFollowTheKeyboard) {
    FakeKeyboard keyboard;
    struct Case {
        KeyboardState state;
        int32_t bits;
        int32_t down[5]; // IsKeyDown of 0x37 to 0x3B
        int32_t cmd, shift, option, ctrl, any;
    } cases[] = {
        {{}, 0, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
        {{.ctrl = true, .anyDown = true}, 256, {1, 0, 0, 0, 0}, 1, 0, 0, 0, 1},
        {{.shift = true, .alt = true, .anyDown = true}, 512 | 2048, {0, 1, 0, 1, 0}, 0, 1, 1, 0, 1},
        {{.capsLock = true}, 1024, {0, 0, 1, 0, 0}, 0, 0, 0, 0, 0},
        // The right mouse button with no key held.
        {{.rightButton = true, .anyDown = true}, 4096, {0, 0, 0, 0, 1}, 0, 0, 0, 1, 1},
    };
    for (const Case &c : cases) {
        current = c.state;
        EXPECT_EQ(CurrentOptionKeysDown(), c.bits);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(IsKeyDown(0x37 + k) != 0, c.down[k] != 0) << k;
        EXPECT_EQ(IsKeyDown(0x40), 0);
        EXPECT_EQ(CmdKeyDown() != 0, c.cmd != 0);
        EXPECT_EQ(ShiftKeyDown() != 0, c.shift != 0);
        EXPECT_EQ(OptionKeyDown() != 0, c.option != 0);
        EXPECT_EQ(CtrlKeyDown() != 0, c.ctrl != 0);
        EXPECT_EQ(AnyKeyDown(), c.any);
    }
}

TEST(KeyState, CursorKindsOneToTenReportTheirNames) {
    tessel::test::ConsoleCapture console;
    wind_setcursor(0);
    wind_setcursor(1);
    wind_setcursor(10);
    wind_setcursor(11);
    auto texts = console.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "arrowcursor: not supported");
    EXPECT_EQ(texts[1], "diaggrowcursor: not supported");
}
