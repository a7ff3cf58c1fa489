/*
 * Checks how a program finds, opens and loads a container file named after its own executable, and
 * how its folder becomes the default search folder. The fixture removes the file around its tests,
 * and closes the container again afterwards, because the open container belongs to the whole
 * process. Some tests put a real container, plain text or an empty file in place before opening
 * it; another opens with no file there. Console capture tells a silent outcome from a reported
 * one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_collective.h"
#include "app/startup_state.h"
#include "support/console_capture.h"
#include "tessel/app/main.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::app;
namespace fs = std::filesystem;

namespace {

// Packs four characters into one integer with the first in the highest byte: 'T', 'E', 'X', 'T'
// gives 0x54455854.
constexpr t_fourcc kText = ('T' << 24) | ('E' << 16) | ('X' << 8) | 'T';

// A container of the test program's own name, beside the program, for the
// length of one test.
class AppContainer : public ::testing::Test {
protected:
    fs::path file = fs::path(applicationFolder()) / "app_tests.tsf";

    // Clears a file left behind by a run that ended before its TearDown.
    void SetUp() override { fs::remove(file); }
    void TearDown() override {
        closeApplicationContainer();
        fs::remove(file);
    }

    void writeContainer() {
        t_xpcoll *x = nullptr;
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_EQ(xpcoll_create("app_tests.tsf", applicationFolderId(), &x), 0);
        t_handle h = sysmem_newhandle(6);
        std::memcpy(*h, "member", 6);
        EXPECT_NE(xpcoll_addhandle(x, h, "member.txt", kText, 0, 0, XPCENTRY_FLAG_COPYTOTEMP, 0), nullptr);
        sysmem_freehandle(h);
        ASSERT_EQ(xpcoll_finishwrite(x), 0);
        object_free(x);
    }
};

TEST_F(AppContainer, IsNamedAfterTheExecutableWithTheContainerSuffix) {
    char name[MAX_PATH_CHARS];
    main_get_appcollectivename(name);
    EXPECT_STREQ(name, "app_tests.tsf");
    EXPECT_EQ(main_appcollective_exists(), 0);
    EXPECT_FALSE(standalone()); // decided once, without the file
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // next check.
    std::ofstream(file) << "x";
    EXPECT_EQ(main_appcollective_exists(), 1);
    EXPECT_FALSE(standalone()); // the decision stands for the run
}

TEST_F(AppContainer, OpensWithItsMarkedMembersCopiedOut) {
    writeContainer();
    tessel::test::ConsoleCapture cap;
    open_app_collective();
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    ASSERT_NE(applicationContainer(), nullptr);
    t_xpcentry *e = xpcoll_findentry(applicationContainer(), gensym("member.txt"));
    EXPECT_NE(e, nullptr);
}

TEST_F(AppContainer, AnUnreadableContainerIsReportedOnceAndLeftClosed) {
    struct Case {
        const char *bytes;
        const char *text;
    } cases[] = {
        {"not a container, only text", "app_tests.tsf: error -1 making directory"},
        {"", "app_tests.tsf: error -1 making directory"},
    };
    for (const Case &c : cases) {
        // Opening for output truncates, so the second case leaves a file of zero bytes, which is
        // still reported, unlike an absent one.
        std::ofstream(file, std::ios::binary) << c.bytes;
        tessel::test::ConsoleCapture cap;
        open_app_collective();
        EXPECT_EQ(cap.texts(), std::vector<std::string>{c.text}) << c.bytes;
        EXPECT_EQ(applicationContainer(), nullptr);
        open_app_collective_load(); // nothing to load: nothing happens
    }
}

TEST_F(AppContainer, WithoutTheFileNothingOpensAndTheLoadDoesNothing) {
    tessel::test::ConsoleCapture cap;
    open_app_collective();
    open_app_collective_load();
    EXPECT_EQ(applicationContainer(), nullptr);
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
}

TEST(AppFolder, BecomesTheOnlyDefaultFolder) {
    t_pathid before = path_getdefault();
    useApplicationFolderAsDefault();
    EXPECT_EQ(path_getdefault(), applicationFolderId());
    EXPECT_LT(applicationFolderId(), 0);
    // Folder ids are negative, so a value of zero or more means there was no default to put back
    // and the list is freed instead.
    if (before < 0) path_setdefaultlist(before);
    else path_freedefaultlist();
}

} // namespace
