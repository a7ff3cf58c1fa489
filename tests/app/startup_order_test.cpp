/*
 * Checks the start-up and shutdown step tables and the state that start-up leaves in the test
 * process. Some tests inspect what is already in place by the time they run, while others take one
 * step out of the table by index and run it again under a controlled key state or environment.
 * Messages are read through captures that must exist before the call they watch. Key query, safe
 * mode and PATH are shared by the whole process, so the tests that change them set them again at
 * their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/audio_engine.h"
#include "app/startup_order.h"
#include "kernel/systimer_state.h"
#include "app/startup_state.h"
#include "platform/debug_output.h"
#include "platform/key_state.h"
#include "support/console_capture.h"
#include "support/scoped_env.h"
#include "tessel/app/main.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/event_context.h"

using namespace tessel::app;
using tessel::kernel::systimerStarted;

namespace {

TEST(StartupOrder, StepsAreNumberedWithoutGapsAndNamed) {
    struct Case {
        std::span<const OrderStep> steps;
        // Adding or removing a step means changing this total as well, since the table's length is
        // compared with it exactly.
        size_t count;
    } cases[] = {{startupSteps(), 60}, {shutdownSteps(), 20}};
    for (const Case &c : cases) {
        ASSERT_EQ(c.steps.size(), c.count);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(c.steps[i].number, int(i + 1));
            EXPECT_NE(std::string(c.steps[i].name), "");
        }
    }
    // The constant counts from 1 like the step numbers, so its entry sits one index lower.
    EXPECT_EQ(startupSteps()[kStandaloneLastStep - 1].number, kStandaloneLastStep);
}

TEST(StartupOrder, AfterStartupTheMainThreadAndHooksAreInPlace) {
    EXPECT_TRUE(systhread_ismainthread());
    // This symbol's s_thing holds plain text, not an object, hence the cast before the comparison.
    EXPECT_STREQ(static_cast<const char *>(gensym("__#appname#__")->s_thing), "Tessel");
    // Not standalone in a test: the start-up context was ended at the last step.
    t_eventcontext *ec = eventcontext_get();
    EXPECT_TRUE(ec == nullptr || ec->kind != EVENTCONTEXT_CLASS_STARTUP);
}

TEST(StartupOrder, AMissingAudioEngineLeavesOneMessageAndTheRestOfStartUp) {
    // Test programs link the runtime statically: the engine, which links the
    // shared library, is not on their run path, so start-up went on without.
    EXPECT_FALSE(audioEngineLoaded());
    tessel::test::ConsoleCapture cap;
    // The load is tried a second time so that its message falls inside the capture, which did not
    // exist during start-up.
    loadAudioEngine();
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"unable to load TesselAudio.dll!"});
    EXPECT_NE(gensym("tessel")->s_thing, nullptr); // later steps ran
    EXPECT_TRUE(systimerStarted());
}

TEST(StartupOrder, SafeModeIsSetOnlyWhileAltCtrlShiftAreHeld) {
    const OrderStep &step = startupSteps()[0];
    tessel::test::DebugOutputCapture out;
    // A stub answers for the keyboard, so the result does not depend on keys held during the run.
    tessel::platform::setAltCtrlShiftQuery([] { return false; });
    step.run();
    EXPECT_FALSE(safeMode());
    tessel::platform::setAltCtrlShiftQuery([] { return true; });
    step.run();
    EXPECT_TRUE(safeMode());
    // Both runs wrote to this capture, so the exact match also shows that the run without the keys
    // printed nothing.
    EXPECT_EQ(out.take(), "Tessel: safemode enabled\n");
    tessel::platform::setAltCtrlShiftQuery(nullptr);
    // The second run left the flag on, and it would stay on for later tests.
    setSafeMode(false);
}

TEST(StartupState, NamesComeFromTheExecutable) {
    std::string path = main_get_appfilename();
    EXPECT_EQ(path, applicationPath());
    // The expected name is that of the test executable; renaming the program breaks this check and
    // the command line check below.
    EXPECT_EQ(applicationFileName(), "app_tests");
    EXPECT_EQ(applicationFolder() + "/" + applicationFileName(), path);
    EXPECT_EQ(supportFolder(), applicationFolder() + "/resources/support");
    EXPECT_STREQ(main_get_appdisplayname(), "Tessel");
    EXPECT_NE(std::string(main_get_commandline()).find("app_tests"), std::string::npos);
    EXPECT_NE(main_get_instance(), nullptr);
    EXPECT_EQ(main_get_frame(), nullptr);
}

TEST(StartupState, PathAlwaysBeginsWithTheSupportFolder) {
    const char *saved = getenv("PATH");
    // The text is copied at once because later setenv calls may invalidate the pointer from
    // getenv.
    std::string old = saved ? saved : "";
    struct Case {
        const char *before; // null: unset
        std::string after;
    } cases[] = {
        {nullptr, supportFolder()},
        {"", supportFolder()},
        {"/usr/bin:/bin", supportFolder() + ":/usr/bin:/bin"},
    };
    for (const Case &c : cases) {
        if (c.before) setenv("PATH", c.before, 1);
        else unsetenv("PATH");
        prependSupportFolderToPath();
        // Unset and empty both give the folder alone, with no colon after it; an empty PATH entry
        // would mean the current directory.
        EXPECT_EQ(std::string(getenv("PATH")), c.after);
    }
    setenv("PATH", old.c_str(), 1);
}

TEST(StartupState, CommandLineTextJoinsTheArgumentsWithBlanks) {
    setCommandLineText({"a b", "c"});
    // Blanks inside an argument are not quoted, so "a b" and "c" can't be told from three
    // arguments in the result.
    EXPECT_EQ(commandLineText(), "a b c");
    setCommandLineText({});
    EXPECT_EQ(commandLineText(), "");
}

} // namespace

TEST(StartupOrder, TheLocaleTraceGivesTheLanguageCodeAndTheLocalesName) {
    // Index 57 is step number 58. The name is asserted next, so a shifted table stops the test
    // before the wrong step runs.
    const OrderStep &step = startupSteps()[57];
    ASSERT_STREQ(step.name, "locale trace");
    struct Case {
        const char *all, *messages, *lang;
        const char *line;
    } cases[] = {
        {"", "", "de_DE.UTF-8", "code: de, name de_DE.UTF-8\n"},
        {"", "fr_CA", "de_DE.UTF-8", "code: fr, name fr_CA\n"},
        {"pt_BR.UTF-8", "fr_CA", "de_DE", "code: pt, name pt_BR.UTF-8\n"},
        {"", "", "", "code: en, name C\n"},
        {"", "", "C.UTF-8", "code: en, name C.UTF-8\n"},
    };
    for (const Case &c : cases) {
        // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as not
        // given. With "", "fr_CA" and "de_DE.UTF-8" the trace names fr_CA.
        tessel::test::ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        tessel::test::DebugOutputCapture debug;
        step.run();
        // The line is searched for within the output, as the step may print more than this.
        EXPECT_NE(debug.take().find(c.line), std::string::npos) << c.line;
    }
}
