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

namespace {

using tessel::test::ConsoleCapture;

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

t_atom l(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom f(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
t_atom s(const char *v) {
    t_atom a;
    atom_setsym(&a, gensym(v));
    return a;
}

TEST(ListingMessages, PathsListEachListUnderItsTitle) {
    ConsoleCapture cap;
    sendToTessel("paths");
    std::vector<std::string> t = cap.texts();
    for (const char *title : {"-- startup paths:", "-- search paths:", "-- help paths:", "-- action paths:",
                              "-- current default paths:"})
        EXPECT_TRUE(cap.mentions(title)) << title;
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[0], "-- startup paths:");
}

TEST(ListingMessages, ExternsStartWithTheTitleAndListOnlyClassesFromFiles) {
    ConsoleCapture cap;
    sendToTessel("externs");
    std::vector<std::string> t = cap.texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "Installed external objects");
    for (size_t i = 1; i < t.size(); ++i) EXPECT_EQ(t[i][0], ' ') << t[i];
}

TEST(ListingMessages, SmallListingsPostTheirExactTexts) {
    gensym("listing_test_bound")->s_thing = nullptr;
    struct Case {
        const char *selector;
        std::vector<t_atom> atoms;
        std::string text;
    } cases[] = {
        {"test2floats", {f(1.5), f(2)}, "f1=1.500000, f2=2.000000"},
        {"test3floats", {f(1), f(2), f(3)}, "f1=1.000000, f2=2.000000, f3=3.000000"},
        {"test5floats", {f(1), f(2), f(3), f(4), f(5)}, "f1=1.000000, f2=2.000000, f3=3.000000, f4=4.000000, f5=5.000000"},
        {"printsymvalue", {s("listing_test_bound")}, "listing_test_bound value 0 (0)"},
        {"goto", {l(1), l(2), l(1904)}, "15180"},
    };
    for (Case &k : cases) {
        ConsoleCapture cap;
        sendToTessel(k.selector, k.atoms);
        ASSERT_EQ(cap.texts().size(), 1u) << k.selector;
        if (std::string(k.selector) == "goto") {
            // One day after the epoch, whatever the local offset from it.
            unsigned long long secs = std::stoull(cap.texts()[0], nullptr, 16);
            ConsoleCapture first;
            sendToTessel("goto", {l(1), l(1), l(1904)});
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
    sendToTessel("printproperty", {s("no_such_class_here"), s("anything")});
    sendToTessel("reportnonfactoryexternals");
    EXPECT_THAT(quiet.texts(), ::testing::IsEmpty());
}

// A date far outside the calendar still gives one line, never an overflow
// in the date arithmetic.
TEST(ListingMessages, GotoTakesAnyNumbers) {
    const t_atom_long big = 9223372036854775807LL;
    for (std::vector<t_atom> date : {std::vector<t_atom>{l(-2147483648LL), l(1), l(1)},
                                     std::vector<t_atom>{l(1), l(1), l(-2147483648LL)},
                                     std::vector<t_atom>{l(big), l(-big), l(big)},
                                     std::vector<t_atom>{l(big), l(big), l(big)},
                                     std::vector<t_atom>{l(-big), l(-big), l(-big)}}) {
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
    fs::create_directory_symlink(support.path(), support.file("sub/again"));
    char name[MAX_PATH_CHARS] = {};
    t_pathid folder = 0;
    ASSERT_EQ(path_frompathname(support.path().c_str(), &folder, name), 0);
    tessel::test::ScopedAppFolders folders(path_getapppath(), folder);
    ConsoleCapture cap;
    sendToTessel("reportnonfactoryexternals");
    size_t reports = 0;
    for (const std::string &t : cap.texts()) reports += t.find("own.tse64: non-factory external") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

} // namespace
