/*
 * Sends the listing messages to the tessel object and checks the console lines they post. A
 * ConsoleCapture stands around each send, and the expectations read its texts, so a capture has to
 * exist before the message goes out. Fixed output is compared word for word, while listings that
 * depend on the installation are checked by title, form or line count.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/files_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "app/tessel_support.h"

#include "tests/support/atom_makers.h"

using tessel::test::F;
using tessel::test::L;
using tessel::test::S;

namespace {

using tessel::test::ConsoleCapture;

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

TEST(ListingMessages, PathsListEachListUnderItsTitle) {
    ConsoleCapture cap;
    sendToTessel("paths");
    std::vector<std::string> t = cap.texts();
    for (const char *title : {"-- startup paths:", "-- search paths:", "-- help paths:", "-- action paths:",
                              "-- current default paths:"})
        EXPECT_TRUE(cap.mentions(title)) << title;
    // Five titles posted once each make five lines, so a sixth shows that something is listed
    // beneath them.
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[0], "-- startup paths:");
}

TEST(ListingMessages, ExternsStartWithTheTitleAndListOnlyClassesFromFiles) {
    ConsoleCapture cap;
    sendToTessel("externs");
    std::vector<std::string> t = cap.texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "Installed external objects");
    // An empty line fails here without reading out of bounds, because index 0 of an empty
    // std::string is the null character.
    for (size_t i = 1; i < t.size(); ++i) EXPECT_EQ(t[i][0], ' ') << t[i];
}

TEST(ListingMessages, SmallListingsPostTheirExactTexts) {
    // A symbol is shared by everyone who asks for its name, so its binding is cleared first to
    // make the expected value 0.
    gensym("listing_test_bound")->s_thing = nullptr;
    struct Case {
        const char *selector;
        std::vector<t_atom> atoms;
        std::string text;
    } cases[] = {
        {"test2floats", {F(1.5), F(2)}, "f1=1.500000, f2=2.000000"},
        {"test3floats", {F(1), F(2), F(3)}, "f1=1.000000, f2=2.000000, f3=3.000000"},
        {"test5floats", {F(1), F(2), F(3), F(4), F(5)}, "f1=1.000000, f2=2.000000, f3=3.000000, f4=4.000000, f5=5.000000"},
        {"printsymvalue", {S("listing_test_bound")}, "listing_test_bound value 0 (0)"},
        {"goto", {L(1), L(2), L(1904)}, "15180"},
    };
    for (Case &k : cases) {
        ConsoleCapture cap;
        sendToTessel(k.selector, k.atoms);
        ASSERT_EQ(cap.texts().size(), 1u) << k.selector;
        // The text in the goto row is not compared, as the posted number shifts with the local
        // offset. It is hexadecimal: 15180 there is 86400, the seconds of one day. Subtracting the
        // number for January 1 from that for January 2 cancels the offset.
        if (std::string(k.selector) == "goto") {
            // One day after the epoch, whatever the local offset from it.
            unsigned long long secs = std::stoull(cap.texts()[0], nullptr, 16);
            ConsoleCapture first;
            sendToTessel("goto", {L(1), L(1), L(1904)});
            unsigned long long base = std::stoull(first.texts()[0], nullptr, 16);
            EXPECT_EQ(secs - base, 86400u);
        } else {
            EXPECT_EQ(cap.texts()[0], k.text);
        }
    }
    ConsoleCapture cap;
    sendToTessel("size");
    ASSERT_FALSE(cap.texts().empty());
    EXPECT_NE(cap.texts().back().find(" symbols in memory"), std::string::npos);
    ConsoleCapture quiet;
    // One capture covers both messages, so a line from either fails the check.
    sendToTessel("printproperty", {S("no_such_class_here"), S("anything")});
    sendToTessel("reportnonfactoryexternals");
    EXPECT_THAT(quiet.texts(), ::testing::IsEmpty());
}

// A date far outside the calendar still gives one line, never an overflow
// in the date arithmetic.
TEST(ListingMessages, GotoTakesAnyNumbers) {
    // This is the largest 64-bit value. Its negation still fits, since the smallest is one lower.
    const t_atom_long big = 9223372036854775807LL;
    for (std::vector<t_atom> date : {std::vector<t_atom>{L(-2147483648LL), L(1), L(1)},
                                     std::vector<t_atom>{L(1), L(1), L(-2147483648LL)},
                                     std::vector<t_atom>{L(big), L(-big), L(big)},
                                     std::vector<t_atom>{L(big), L(big), L(big)},
                                     std::vector<t_atom>{L(-big), L(-big), L(-big)}}) {
        ConsoleCapture cap;
        sendToTessel("goto", date);
        EXPECT_EQ(cap.texts().size(), 1u);
    }
}

// Links back into the support folder do not make the walk go round: each
// plug-in is reported once.
TEST(ListingMessages, NonFactoryPlugInsAreReportedOnceWhateverLinksTheFolderHolds) {
    namespace fs = std::filesystem;
    tessel::test::TempFolder support("tessel-support-loop");
    fs::create_directories(support.file("sub"));
    support.write("sub/own.tse64", "");
    fs::create_directory_symlink(support.path(), support.file("sub/up"));
    // With two links back to the top, a walk that followed them would have twice as many paths at
    // each level.
    fs::create_directory_symlink(support.path(), support.file("sub/again"));
    char name[MAX_PATH_CHARS] = {};
    t_pathid folder = 0;
    ASSERT_EQ(path_frompathname(support.path().c_str(), &folder, name), 0);
    // Declared after the temporary folder, this is destroyed before it. It needs a name, as an
    // unnamed temporary would be gone before the message is sent.
    tessel::test::ScopedAppFolders folders(path_getapppath(), folder);
    ConsoleCapture cap;
    sendToTessel("reportnonfactoryexternals");
    size_t reports = 0;
    // Each matching line adds 1 and other lines add 0, so unrelated output does not disturb the
    // count.
    for (const std::string &t : cap.texts()) reports += t.find("own.tse64: non-factory external") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

} // namespace
