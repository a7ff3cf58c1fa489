#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/about_box.h"
#include "app/app_messages_support.h"
#include "graphics/gui_support.h"
#include "platform/window_manager_atoms.h"
#include "tessel/app/about.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"

using tessel::test::runFor;

namespace {

class AboutBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char *display = getenv("DISPLAY");
        if (!display || !*display) return;
        tessel::platform::ensureWindowManagerAtoms();
        // The program's own toolkit start, held to its end: this suite's
        // hold then never shuts the toolkit down under later suites.
        tessel::test::haveDisplay();
        gui_ = new juce::ScopedJuceInitialiser_GUI;
    }
    static void TearDownTestSuite() {
        tessel::app::aboutClose();
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override {
        if (!gui_ || !juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *AboutBox::gui_ = nullptr;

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

// The clipboard's text once it is no longer the given one, or the given
// one after a generous wait (the click is delivered by the message loop).
std::string clipboardOnceChangedFrom(const std::string &old) {
    std::string now;
    for (int waited = 0; waited < 5000; waited += 10) {
        now = juce::SystemClipboard::getTextFromClipboard().toStdString();
        if (now != old) break;
        runFor(10);
    }
    return now;
}

TEST_F(AboutBox, OpensOnceFillsAnswersTheButtonAndIsBuiltAgainAfterClosing) {
    typedmess(static_cast<t_object *>(gensym("tessel")->s_thing), gensym("about"), 0, nullptr);
    runFor(50);
    juce::Component *first = tessel::app::aboutWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isOnDesktop());
    EXPECT_EQ(first->getName(), "About Tessel 7");
    // Filled: the version text is on one of its labels.
    char version[128];
    sysabout_versionstring(version, sizeof version);
    bool found = false;
    std::function<void(juce::Component *)> walk = [&](juce::Component *c) {
        if (auto *label = dynamic_cast<juce::Label *>(c))
            if (label->getText() == juce::String(version)) found = true;
        for (juce::Component *child : c->getChildren()) walk(child);
    };
    walk(first);
    EXPECT_TRUE(found);
    // A second request shows the same window.
    sysabout_show();
    EXPECT_EQ(tessel::app::aboutWindow(), first);
    // The button copies the support information. The display's clipboard
    // is shared with every program on it, other test programs too: a text
    // that is neither the marker put there first nor ours is another
    // writer's, and the click is tried again.
    juce::Button *copy = tessel::app::aboutCopyButton();
    ASSERT_NE(copy, nullptr);
    std::string expected;
    ASSERT_EQ(tessel::app::supportInformationText(&expected), KERNEL_ERR_NONE);
    std::string clip;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string marker = "about box test " + std::to_string(getpid()) + " " + std::to_string(attempt);
        juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(marker.c_str()));
        copy->triggerClick();
        clip = clipboardOnceChangedFrom(marker);
        if (clip == expected || clip == marker) break;
    }
    EXPECT_EQ(clip, expected);
    for (const char *key : {"\"version\"", "\"platform\"", "\"arch\"", "\"osversion\"", "\"eventinterval\"",
                            "\"overdrive\"", "\"packages\""})
        EXPECT_NE(clip.find(key), std::string::npos) << key;
    tessel::app::aboutClose();
    EXPECT_EQ(tessel::app::aboutWindow(), nullptr);
    sysabout_show();
    EXPECT_NE(tessel::app::aboutWindow(), nullptr);
    tessel::app::aboutClose();
}

} // namespace
