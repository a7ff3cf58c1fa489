// key and keyup: key events from the application's dispatch, through the
// shared outlets of each class, to every instance.
#include <gtest/gtest.h>

#include "builtins_support.h"
#include "tessel/app/startup_folders.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// Feeds raw key events to the two application entry points and compares what comes out of the
// boxes, message by message. The first and last tests use a rigged box, whose output out() returns
// without the probe's name. The middle test wires its own probes, because only the full probeLog()
// shows which instance spoke first.
class Keys : public BuiltinRig {};

TEST_F(Keys, APressGoesOutRightToLeftWithTheModifiersRecoded) {
    ASSERT_TRUE(rig("key"));
    EXPECT_EQ(inlet_count(objectOf(tested)), 0) << "key boxes have no inlet";
    // An empty field silences its outlet: character 0 drops outlet 0 and keycode -1 drops outlet
    // 1. Modifiers are renumbered, so 1|2 leaves as 768 and 256|8|4 as 7168, which is 4096 + 2048
    // + 1024. Modifier 512 suppresses the whole event, yet the call still returns 1.
    struct Case {
        int32_t character, keycode, modifiers, keynum;
        Lines expected;
    } const cases[] = {
        {'a', 65, 1 | 2, 30, {"3: int 30", "2: int 768", "1: int 65", "0: int 97"}},
        {'b', 66, 256 | 8 | 4, 31, {"3: int 31", "2: int 7168", "1: int 66", "0: int 98"}},
        {0, 112, 0, 90, {"3: int 90", "2: int 0", "1: int 112"}}, // a function key: no character
        {'c', -1, 0, 32, {"3: int 32", "2: int 0", "0: int 99"}},
        {'d', 68, 512, 33, {}}, // an automatic repeat
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tessel_unicodekeydown(c.character, c.keycode, c.modifiers, c.keynum), 1);
        EXPECT_EQ(out(), c.expected) << c.character;
    }
    tessel_unicodekeyup('a', 65, 0, 30);
    EXPECT_TRUE(out().empty()) << "a key object hears no releases";
}

// For each outlet the instance made last reports first, hence "two3" before "one3".
TEST_F(Keys, EveryInstanceHearsEachOutletBeforeTheNextOutlet) {
    t_object *k1 = box("key"), *k2 = box("key");
    t_object *p1 = box("bprobe one 4 1"), *p2 = box("bprobe two 4 1");
    for (int i = 0; i < 4; ++i) {
        connect(k1, i, p1, i);
        connect(k2, i, p2, i);
    }
    tessel_unicodekeydown('x', 88, 0, 50);
    EXPECT_EQ(probeLog(), (Lines{"two3: int 50", "one3: int 50", "two2: int 0", "one2: int 0", "two1: int 88",
                                 "one1: int 88", "two0: int 120", "one0: int 120"}));
    probeLog().clear();
    remove(k2);
    tessel_unicodekeydown('y', 89, 0, 51);
    EXPECT_EQ(probeLog().size(), 4u) << "the other one still reports";
    remove(k1);
    // No key box is left here, so the call must work without listeners.
    EXPECT_EQ(tessel_unicodekeydown('z', 90, 0, 52), 1) << "the shared outlets stay";
}

TEST_F(Keys, KeyupReportsReleases) {
    ASSERT_TRUE(rig("keyup"));
    tessel_unicodekeyup('q', 81, 2, 40);
    EXPECT_EQ(out(), (Lines{"3: int 40", "2: int 512", "1: int 81", "0: int 113"}));
    char text[512] = "";
    object_method(objectOf(tested), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(3),
                  text);
    EXPECT_STREQ(text, "Platform-Independent Keyboard Code of Key Released");
}

} // namespace
