// The about box's window rectangle and version text; the window itself is
// opened as a patcher by the patcher window tests.
#include <gtest/gtest.h>

#include <string>

#include "app/about_box.h"
#include "tessel/app/about.h"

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
