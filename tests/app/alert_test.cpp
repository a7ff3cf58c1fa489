#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/alert.h"
#include "graphics/gui_support.h"
#include "platform/window_manager_atoms.h"
#include "support/console_capture.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/kernel/qelem.h"

using namespace tessel::app;

namespace {

std::vector<AlertRecord> shown;
int nextAnswer = 0;

struct Answering {
    Answering() {
        shown.clear();
        previous = setAlertAnswerer([](const AlertRecord &r) {
            shown.push_back(r);
            return nextAnswer;
        });
    }
    ~Answering() { setAlertAnswerer(previous); }
    AlertAnswerer previous;
};

std::vector<std::string> buttons(const AlertRecord &r) { return {r.buttons[0], r.buttons[1], r.buttons[2]}; }

// The first alert of a program: run in a program of its own, as other tests
// raise alerts before this one in some orders.
TEST(AlertDeathTest, ClosingTheFirstAlertWithoutAButtonGivesMinusOneThenTheLastButton) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child program's start-up clears the container temp folder named
    // after the program: it gets one of its own.
    tessel::test::TempFolder childTemp("alert-child-tmp");
    tessel::test::ScopedEnv tmp("TMPDIR", childTemp.path().string());
    EXPECT_EXIT(
        {
            Answering a;
            nextAnswer = 0;
            bool first = advise("first") == -1;
            nextAnswer = 2;
            bool second = advise("second") == 2;
            nextAnswer = 0;
            bool third = advise("third") == 2; // the close box keeps the last result
            std::fprintf(stderr, "first %d second %d third %d\n", first, second, third);
            // The exit skips the destructors, and this process made a
            // temp folder of its own when it ran the test's first lines.
            std::error_code ec;
            std::filesystem::remove_all(childTemp.path(), ec);
            std::_Exit(first && second && third ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "first 1 second 1 third 1");
}

TEST(Alert, EachFormShowsItsButtonsAndReturnsTheButtonPressed) {
    Answering a;
    struct Case {
        std::function<int16_t()> raise;
        std::vector<std::string> buttons;
        std::string message, explanation;
        int answer;
    } cases[] = {
        {[] { return advise("Delete %d files?", 3); }, {"Yes", "No", "Cancel"}, "Delete 3 files?", "", 3},
        {[] { return wind_advise(nullptr, "Save changes to %s?", "a.tesselpat"); },
         {"&Save", "Do&n't Save", "Cancel"}, "Save changes to a.tesselpat?", "", 1},
        {[] { return advise_explain("Quitting is not possible now", "Before you can quit, finish", "OK", "", ""); },
         {"OK", "", ""}, "Quitting is not possible now", "Before you can quit, finish", 1},
        {[] { return wind_advise_explain(nullptr, "m", "e", "A", "B", "C"); }, {"A", "B", "C"}, "m", "e", 2},
        {[] { return advise_dialog(nullptr, nullptr, nullptr, nullptr, nullptr, 1); }, {"", "", ""}, "", "", 1},
    };
    for (Case &c : cases) {
        nextAnswer = c.answer;
        EXPECT_EQ(c.raise(), c.answer);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(buttons(shown.back()), c.buttons);
        EXPECT_EQ(shown.back().message, c.message);
        EXPECT_EQ(shown.back().explanation, c.explanation);
        EXPECT_TRUE(shown.back().enabled[0]);
    }
    nextAnswer = 2;
    advise_dialog("m", nullptr, "A", "B", "C", 0);
    EXPECT_FALSE(shown.back().enabled[0]);
    EXPECT_TRUE(shown.back().enabled[1]);
}

TEST(Alert, NoCancelHidesTheThirdButtonOfTheNextAlertOnly) {
    Answering a;
    nextAnswer = 1;
    wind_nocancel();
    wind_advise(nullptr, "one");
    wind_advise(nullptr, "two");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(buttons(shown[0]), (std::vector<std::string>{"&Save", "Do&n't Save", ""}));
    EXPECT_EQ(buttons(shown[1]), (std::vector<std::string>{"&Save", "Do&n't Save", "Cancel"}));
}

TEST(Alert, LongTextsAreCutAtTheirFieldOnACharacterBoundary) {
    Answering a;
    nextAnswer = 1;
    std::string longText(600, 'm');
    advise_dialog(longText.c_str(), longText.c_str(), std::string(200, 'b').c_str(), "x", "y", 1);
    EXPECT_EQ(shown.back().message.size(), 511u);
    EXPECT_EQ(shown.back().explanation.size(), 511u);
    EXPECT_EQ(shown.back().buttons[0].size(), 127u);
    // "é" is two bytes: 255 of them cannot end inside one at byte 511.
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += "\xc3\xa9";
    advise_dialog(accents.c_str(), nullptr, "OK", nullptr, nullptr, 1);
    EXPECT_EQ(shown.back().message.size(), 510u);
    // The formatted message of advise is at most 255 characters.
    advise("%s", longText.c_str());
    EXPECT_EQ(shown.back().message.size(), 255u);
}

TEST(Alert, AnAlertFromAnotherThreadIsShownOnTheMainThreadOnceAndUnchanged) {
    Answering a;
    nextAnswer = 1;
    std::thread worker([] {
        ouchstring("%s", "50% done");
        ouchstring("%s", "dropped: one is still waiting");
    });
    worker.join();
    EXPECT_TRUE(shown.empty());
    for (int i = 0; i < 5; ++i) sched_queue_service();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "50% done");
    EXPECT_EQ(buttons(shown[0]), (std::vector<std::string>{"OK", "", ""}));
    // On the main thread it shows at once.
    ouchstring("now %d", 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].message, "now 1");
}

TEST(Alert, TheDialogOfACallerOnAnotherThreadRunsOnTheMainThread) {
    const char *display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    tessel::platform::ensureWindowManagerAtoms(); // as the program's entry does
    // The program's own toolkit start, held to its end, so that this test
    // never shuts the toolkit down under later suites.
    if (!tessel::test::haveDisplay()) GTEST_SKIP() << "no display";
    AlertAnswerer testMains = setAlertAnswerer(nullptr); // the dialog's own road
    std::atomic<int> answer{-2};
    std::thread worker([&] { answer = advise("from a worker"); });
    // The main thread presses the second button of the dialog it shows: a
    // call that posts itself again until the dialog is up.
    static bool shownOnMain;
    shownOnMain = false;
    static std::function<void()> press;
    press = [] {
        if (juce::Component *modal = juce::Component::getCurrentlyModalComponent()) {
            shownOnMain = juce::MessageManager::getInstance()->isThisTheMessageThread();
            modal->exitModalState(2);
        } else {
            juce::MessageManager::callAsync([] { press(); });
        }
    };
    juce::MessageManager::callAsync([] { press(); });
    for (int i = 0; i < 500 && answer == -2; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    worker.join();
    setAlertAnswerer(testMains);
    EXPECT_TRUE(shownOnMain);
    EXPECT_EQ(answer, 2);
}

TEST(Alert, WithoutADisplayAnAlertIsLoggedAndAnsweredAsClosed) {
    const char *display = getenv("DISPLAY");
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    {
        Answering a;
        nextAnswer = 3;
        advise("set the last answer");
    }
    AlertAnswerer testMains = setAlertAnswerer(nullptr); // the dialog's own road
    tessel::test::ConsoleCapture cap;
    tessel::test::DebugOutputCapture out;
    EXPECT_EQ(advise_explain("No display", "nobody to ask", "Yes", "No", ""), 3);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"No display", "nobody to ask"}));
    EXPECT_EQ(cap.entries()[0].kind, 1);
    EXPECT_EQ(out.take(), "alert closed without a button: [Yes / No]\n");
    EXPECT_FALSE(alertShowing());
    setAlertAnswerer(testMains);
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

} // namespace
