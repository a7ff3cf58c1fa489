// The about box's window rectangle and version text, and the box opened
// while its interface classes have not come; the window with them is opened
// as a patcher by the patcher window tests.
#include <gtest/gtest.h>

#include <string>

#include "app/about_box.h"
#include "graphics/gui_support.h"
#include "platform/window_manager_atoms.h"
#include "support/console_capture.h"
#include "tessel/app/about.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace {

TEST(AboutBoxGeometry, TheWindowIsCentredOnTheUsableArea) {
    struct Case {
        int x, y, w, h;
        tessel::app::AboutRect expected;
    } cases[] = {{0, 0, 1920, 1040, {714, 298, 492, 444}},
                 {1920, 30, 1280, 994, {2314, 305, 492, 444}},
                 {0, 0, 492, 444, {0, 0, 492, 444}}};
    for (const Case &c : cases) {
        tessel::app::AboutRect r = tessel::app::aboutRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, 492);
        EXPECT_EQ(r.height, 444);
    }
}

TEST(AboutBoxGeometry, TheVersionTextNamesTheReleaseTheBuildAndThePlatform) {
    char text[128];
    sysabout_versionstring(text, sizeof text);
    EXPECT_EQ(std::string(text),
              std::string("Version 7.3.5 (") + tessel::app::buildIdentifier() + ") (64-bit linux)");
    char tiny[8];
    sysabout_versionstring(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Version");
}

} // namespace

namespace {

TEST(AboutBox, OpensWithoutAnErrorWhileItsInterfaceClassesAreMissing) {
    TESSEL_REQUIRE_DISPLAY();
    tessel::platform::ensureWindowManagerAtoms();
    // Another window stays open, as the program's own would: closing the
    // last one would quit.
    t_object *other = jpatcher_new_untitled();
    ASSERT_NE(other, nullptr);
    for (const char *cls : {"comment", "textbutton"})
        ASSERT_EQ(class_findbyname(gensym("box"), gensym(cls)), nullptr) << cls << " is no class here yet";
    tessel::test::ConsoleCapture console;
    sysabout_show();
    tessel::test::runFor(50);
    ASSERT_NE(tessel::app::aboutPatcher(), nullptr) << "the window opens";
    for (const tessel::inspector::ConsoleEntry &e : console.entries())
        EXPECT_NE(e.kind, int32_t(POSTKIND_ERROR)) << "an error: " << e.text;
    tessel::app::aboutClose();
    object_free(other);
}

} // namespace
