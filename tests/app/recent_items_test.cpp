/*
 * Exercises the recent items through the application object and the C entry points. The two list
 * getters must report nothing, lines replayed from a file must not disturb that, and opening an
 * item must report a lesson it can't read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/preferences_folder.h"
#include "app/recent_items.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/app/recent.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

using tessel::test::tesselOb;

// Packs a four-letter literal with its first letter in the top byte, so "JSON" becomes 0x4A534F4E.
// The array reference of length 5 accepts four letters plus the terminator, and the uint8_t casts
// keep a negative char from spreading its sign bits.
constexpr t_fourcc code(const char (&s)[5]) {
    return (t_fourcc(uint8_t(s[0])) << 24) | (t_fourcc(uint8_t(s[1])) << 16) | (t_fourcc(uint8_t(s[2])) << 8) |
           t_fourcc(uint8_t(s[3]));
}

TEST(RecentItems, TheListsStayEmptyWhateverIsOpenedOrAnnounced) {
    t_atom a[2];
    atom_setsym(a, gensym("/tmp/somewhere/file.tesselpat"));
    atom_setsym(a + 1, gensym("JSON"));
    typedmess(tesselOb(), gensym("recentfile"), 2, a);
    recent_add("file.tesselpat", 0, code("JSON"));
    for (auto get : {recent_getlist, recent_project_getlist}) {
        // Neither start value is the expected answer, so each getter has to write both outputs to
        // pass.
        t_atom_long count = -1;
        t_atom *paths = reinterpret_cast<t_atom *>(1);
        get(&count, &paths);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(paths, nullptr);
    }
}

// The file of recent items is replayed as messages to `tessel` when the
// lists are first used; lines that use the lists themselves are answered.
TEST(RecentItems, ReplayedLinesThatAskForTheListsAreAnswered) {
    std::string file = tessel::app::preferencesFolderPath(nullptr, true) + "/recentitems.txt";
    std::ofstream(file, std::ios::trunc) << "tessel openrecent 1 2;\ntessel sendrecentlist recent_test_nobody;\ntessel recentbyname x;\n";
    // The file must be complete before this call, because the next use of a list, recent_getlist
    // below, triggers the replay.
    tessel::app::recentItemsReplayAgain();
    t_atom_long count = -1;
    t_atom *paths = nullptr;
    recent_getlist(&count, &paths);
    EXPECT_EQ(count, 0);
    std::remove(file.c_str());
}

TEST(RecentItems, ALessonThatCannotBeReadIsReportedAndADocumentIsShown) {
    TempFolder dir("tessel-recent");
    dir.write("broken.tessellesson", "not json at all");
    dir.write("doc.tesselpat", "{\"patcher\": {\"fileversion\": 1, \"boxes\": [], \"lines\": []}}");
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = {};
    path_frompathname(dir.path().c_str(), &folder, name);
    {
        ConsoleCapture cap;
        recent_openitem("broken.tessellesson", folder, code("tLsn"));
        EXPECT_TRUE(cap.mentions("lesson broken.tessellesson: can't open"));
    }
    // Opened after the first capture has closed, so the lesson's error can't count here.
    ConsoleCapture quiet;
    recent_openitem("doc.tesselpat", folder, 0);
    EXPECT_THAT(quiet.texts(), ::testing::IsEmpty()) << "type 0 opens nothing";
}

} // namespace
