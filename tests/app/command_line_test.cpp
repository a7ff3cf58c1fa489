/*
 * Tests how start-up arguments become opened files and how a second claim on an application's name
 * passes its arguments to the first. The command line tests install a recording opener and compare
 * "folder|name" texts. The hand-over tests go from the message bytes, through the key that
 * identifies an instance, to a live claim, delivery and release. The recorded list and the root
 * folder are globals, so a Folders object has to exist before paths are built or scanned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/instance_handover.h"
#include "files/path_table.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"

using namespace tessel::app;

namespace {

std::vector<std::string> opened;
std::string root; // the test's folder, left out of what is recorded

// Turns the folder id back into text and cuts the root off, so the file "one" in the test's folder
// a is recorded as "/a|one". A folder outside the root, such as "/", stays whole. The name
// refused.tsf is recorded too but answered with an error.
t_max_err recordOpen(const char *name, t_pathid folder) {
    std::string f;
    tessel::files::pathTableFolder(folder, &f);
    if (f.rfind(root, 0) == 0) f = f.substr(root.size());
    opened.push_back(f + "|" + name);
    return std::string(name) == "refused.tsf" ? -1 : 0;
}

// The constructor sets root, which at() and recordOpen both read, and installs the recorder; the
// destructor replaces the recorder with null.
struct Folders {
    tessel::test::TempFolder dir{"tessel-cmdline"};
    Folders() {
        for (const char *f : {"a", "base", "base/d", "base/sub"}) std::filesystem::create_directories(dir.path() / f);
        root = dir.path().string();
        setCommandLineOpener(recordOpen);
    }
    ~Folders() { setCommandLineOpener(nullptr); }
    std::string at(const char *p) const { return root + p; }
};

TEST(CommandLine, ArgumentsAreOpenedSkippedOrEndTheScan) {
    Folders f;
    // Relative names resolve against the folder given to openCommandLine, so c.json lands in
    // /base. "tfl_" followed by digits ends the scan, while tfl_x is an ordinary file name. Blanks
    // around an argument and a pair of quotes of either kind come off, and "sub/../d/e" is reduced
    // to the folder /base/d.
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> opened;
    } cases[] = {
        {{f.at("/a/b.tesselpat"), "c.json"}, {"/a|b.tesselpat", "/base|c.json"}},
        {{"-flag", "--x", f.at("/a/one")}, {"/a|one"}},
        {{f.at("/a/one"), "/sms", f.at("/a/two")}, {"/a|one"}},
        {{"/smsfoo"}, {"/|smsfoo"}}, // only exactly "/sms" ends the scan
        {{"tfl_12", f.at("/a/one")}, {}},
        {{"tfl_x", f.at("/a/one")}, {"/base|tfl_x", "/a|one"}},
        {{"  \"" + f.at("/a/with blank.tsf") + "\"  ", "'" + f.at("/a/q") + "'"}, {"/a|with blank.tsf", "/a|q"}},
        {{"", "   "}, {}},
        {{"sub/../d/e"}, {"/base/d|e"}},
    };
    for (const Case &c : cases) {
        opened.clear();
        openCommandLine(c.arguments, f.at("/base"));
        EXPECT_EQ(opened, c.opened) << (c.arguments.empty() ? "" : c.arguments[0]);
    }
}

TEST(CommandLine, PathsThatCannotBeOpenedAreReportedInTheDebuggerOutputOnly) {
    Folders f;
    tessel::test::ConsoleCapture console;
    tessel::test::DebugOutputCapture out;
    // The first path fails because the opener refuses it, the second because Folders makes no
    // /missing. A failure does not stop the scan, and the path that opens adds no line.
    openCommandLine({f.at("/a/refused.tsf"), f.at("/missing/x"), f.at("/a/fine")}, f.at("/base"));
    EXPECT_EQ(out.take(), "Tessel: unable to open " + f.at("/a/refused.tsf") + "\nTessel: unable to open " +
                              f.at("/missing/x") + "\n");
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

TEST(HandOver, MessagesKeepEveryArgumentWhole) {
    // The length 6 keeps the embedded zero; built from the literal alone, the string would end
    // after "nul". The empty argument has to come back as an entry of its own.
    HandedOver h{"/home/u", {"a b", "", "c\"d", std::string("nul\0in", 6)}};
    std::string bytes = encodeHandOver("/opt/TesselRT", h);
    auto back = decodeHandOver(bytes, "/opt/TesselRT");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->folder, "/home/u");
    EXPECT_EQ(back->arguments, h.arguments);
}

TEST(HandOver, MalformedOrForeignMessagesAreRefused) {
    std::string good = encodeHandOver("/opt/TesselRT", {"/f", {"x"}});
    // Changes one byte in a fresh copy, so a refusal can be put down to that byte.
    auto corrupt = [&](size_t at, char c) {
        std::string s = good;
        s[at] = c;
        return s;
    };
    std::string hugeCount = good;
    hugeCount[8] = char(0xff); // count of texts, first byte
    const std::string cases[] = {
        "",
        "TSHO",
        corrupt(0, 'X'),                                   // magic
        good.substr(0, good.size() - 1),                   // short
        good + "z",                                        // overlong
        hugeCount,                                         // too many texts
        corrupt(15, char(0x7f)),                           // a text longer than the message
        encodeHandOver("/other/TesselRT", {"/f", {"x"}}), // another application
    };
    for (const std::string &bad : cases) EXPECT_FALSE(decodeHandOver(bad, "/opt/TesselRT").has_value());
}

TEST(HandOver, TheInstanceIsKeyedOnTheDisplayWhateverItsScreen) {
    const std::string name = "/opt/TesselRT";
    const char *before = std::getenv("DISPLAY");
    // Copied because a later setenv may invalidate the pointer getenv returned.
    const std::string kept = before ? before : "";
    setenv("DISPLAY", ":7.1", 1);
    // With one argument the key takes the display from the environment, and ":7.1" has to give the
    // same key as ":7".
    EXPECT_EQ(instanceKeyPath(name), instanceKeyPath(name, ":7")) << "one display, another screen";
    EXPECT_NE(instanceKeyPath(name), instanceKeyPath(name, ":8")) << "another display";
    EXPECT_NE(instanceKeyPath(name, ":7"), instanceKeyPath("/opt/other/TesselRT", ":7")) << "another path";
    unsetenv("DISPLAY");
    EXPECT_EQ(instanceKeyPath(name), instanceKeyPath(name, "")) << "no display";
    EXPECT_NE(instanceKeyPath(name, ""), instanceKeyPath(name, ":7"));
    // If DISPLAY was not set at the start, the unsetenv above has already left it that way.
    if (before) setenv("DISPLAY", kept.c_str(), 1);
}

TEST(HandOver, ASecondClaimHandsItsArgumentsToTheFirst) {
    // The process id keeps test runs that overlap in time from claiming the same name.
    const std::string name = "/tmp/tessel-handover-test-" + std::to_string(getpid());
    ASSERT_EQ(claimInstance(name, {"/", {}}), InstanceRole::First);
    std::vector<HandedOver> got;
    std::mutex m;
    std::condition_variable cv;
    // One that arrives before anyone listens waits for delivery.
    InstanceRole early = InstanceRole::Failed;
    std::thread second([&] { early = claimInstance(name, {"/home/u", {"two words", "-x"}}); });
    // Joining before deliverHandOvers shows that the claim returns with nobody listening, and
    // makes this hand-over the first entry in got.
    second.join();
    EXPECT_EQ(early, InstanceRole::HandedOn);
    // The callback appends under the mutex and wakes the wait below. It captures got, m and cv by
    // reference, so they have to outlive the deliveries.
    deliverHandOvers([&](HandedOver h) {
        std::lock_guard<std::mutex> g(m);
        got.push_back(std::move(h));
        cv.notify_all();
    });
    InstanceRole late = InstanceRole::Failed;
    std::thread third([&] { late = claimInstance(name, {"/w", {"three"}}); });
    third.join();
    EXPECT_EQ(late, InstanceRole::HandedOn);
    {
        std::unique_lock<std::mutex> g(m);
        // The predicate is tested before sleeping, so deliveries that are already in are not
        // missed. After five seconds without both, the size check below fails instead of the test
        // hanging.
        cv.wait_for(g, std::chrono::seconds(5), [&] { return got.size() == 2; });
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].folder, "/home/u");
    EXPECT_EQ(got[0].arguments, (std::vector<std::string>{"two words", "-x"}));
    EXPECT_EQ(got[1].arguments, std::vector<std::string>{"three"});
    releaseInstance();
    // Released: the next claim runs on its own.
    EXPECT_EQ(claimInstance(name, {"/", {}}), InstanceRole::First);
    releaseInstance();
}

} // namespace
