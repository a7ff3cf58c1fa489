/*
 * Checks the history of texts a user entered, by category: its numbering, its search, and its way
 * to and from a file in the preferences folder. The history lives in memory for the whole process
 * and is loaded from the file on first use after userHistoryReset. Tests therefore write the file
 * first and then read through entries, or save, reset and read again to stand for a later run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/preferences_folder.h"
#include "app/user_history.h"
#include "support/console_capture.h"
#include "tessel/app/userhistory.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

namespace {

namespace fs = std::filesystem;

std::string historyFile() { return tessel::app::preferencesFolderPath(nullptr, true) + "/userhistory.tesselpref"; }

void writeHistory(const std::string &text) {
    // The stream is a temporary, so it is closed at the end of the statement and the file is
    // complete before anything loads it.
    std::ofstream(historyFile(), std::ios::binary | std::ios::trunc) << text;
}
std::string historyText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Found {
    std::string text;
    int64_t number;
    // Comparing the vectors in EXPECT_EQ needs this operator.
    bool operator==(const Found &) const = default;
};
std::vector<Found> entries(const char *category, const char *text) {
    t_atom_long n = 0;
    t_userhistory_entry *e = nullptr;
    // The call allocates the array and the caller frees it. With no match the count stays 0 and
    // the result is an empty vector.
    userhistory_getentries(gensym(category), gensym(text), &n, &e);
    std::vector<Found> out;
    for (t_atom_long i = 0; i < n; ++i) out.push_back({e[i].text->s_name, e[i].number});
    if (e) sysmem_freeptr(e);
    return out;
}

class UserHistory : public ::testing::Test {
protected:
    // The files go before the reset, so the next use finds nothing to load. The .bak goes too,
    // since a damaged file leaves one behind.
    void SetUp() override {
        fs::remove(historyFile());
        fs::remove(historyFile() + ".bak");
        tessel::app::userHistoryReset();
    }
    void TearDown() override { SetUp(); }
};

// The numbers count additions: metro gets 1, tro 2, and metro again 3, which replaces its first
// entry. The search for "tro" finds both, as "metro" contains it, but not "TRO".
TEST_F(UserHistory, ATextUsedAgainMovesToTheFrontWithAHigherNumber) {
    userhistory_add(gensym("newobj"), gensym("metro"), gensym("object"), nullptr);
    userhistory_add(gensym("newobj"), gensym("tro"), gensym("object"), nullptr);
    userhistory_add(gensym("newobj"), gensym("metro"), gensym("object"), nullptr);
    EXPECT_EQ(entries("newobj", ""), (std::vector<Found>{{"metro", 3}, {"tro", 2}}));
    // Substring search, case-sensitive.
    userhistory_add(gensym("newobj"), gensym("TRO"), gensym("object"), nullptr);
    EXPECT_EQ(entries("newobj", "tro"), (std::vector<Found>{{"metro", 3}, {"tro", 2}}));
    EXPECT_TRUE(entries("newobj", "zzz").empty());
    EXPECT_TRUE(entries("message", "").empty());
}

// The dates 90, 80 and 70 are not used as numbers. Three entries are numbered down from 3 in file
// order, so the first is the newest and the next addition gets 4.
TEST_F(UserHistory, AFileLoadsInOrderWithFreshNumbersAndTheNextEntryFollows) {
    writeHistory(R"({"newobj": [
        {"kind": "object", "date": 90, "text": "line"},
        {"kind": "object", "othertext": "x", "date": 80, "text": "metro"},
        {"kind": "object", "date": 70, "text": "print"}]})");
    EXPECT_EQ(entries("newobj", ""), (std::vector<Found>{{"line", 3}, {"metro", 2}, {"print", 1}}));
    userhistory_add(gensym("newobj"), gensym("toggle"), gensym("object"), nullptr);
    EXPECT_EQ(entries("newobj", "toggle"), (std::vector<Found>{{"toggle", 4}}));
}

// An entry the file holds without a text is skipped, but it counts: the
// next entry is still newer than every loaded one.
TEST_F(UserHistory, AnEntryWithoutTextIsSkippedAndTheNextEntryIsStillTheNewest) {
    writeHistory(R"({"newobj": [
        {"kind": "object", "date": 90, "text": "line"},
        {"kind": "object", "date": 80},
        {"kind": "object", "date": 70, "text": "print"}]})");
    // The middle entry uses up number 2. Were it not counted, the numbers could collide with that
    // of the next addition.
    EXPECT_EQ(entries("newobj", ""), (std::vector<Found>{{"line", 3}, {"print", 1}}));
    userhistory_add(gensym("newobj"), gensym("toggle"), gensym("object"), nullptr);
    EXPECT_EQ(entries("newobj", ""), (std::vector<Found>{{"toggle", 4}, {"line", 3}, {"print", 1}}));
}

TEST_F(UserHistory, SavingWritesTheKeysInOrderAndLeavesOutAMissingOtherText) {
    // An empty symbol counts as no other text, just like null.
    userhistory_add(gensym("newobj"), gensym("metro"), gensym("object"), gensym(""));
    userhistory_add(gensym("newobj"), gensym("line"), gensym("object"), gensym("ramp"));
    ASSERT_EQ(userhistory_save(), KERNEL_ERR_NONE);
    std::string text = historyText(historyFile());
    size_t line = text.find("\"line\""), metro = text.find("\"metro\"");
    ASSERT_NE(line, std::string::npos);
    ASSERT_NE(metro, std::string::npos);
    EXPECT_LT(line, metro); // most recent first
    // The first and the last occurrence being the same place means that the key appears no more
    // than once.
    EXPECT_EQ(text.find("othertext"), text.rfind("othertext")); // only the entry that has one
    EXPECT_LT(text.find("\"kind\""), text.find("\"date\""));
    // Read back in a later run.
    tessel::app::userHistoryReset();
    EXPECT_EQ(entries("newobj", ""), (std::vector<Found>{{"line", 2}, {"metro", 1}}));
}

TEST_F(UserHistory, AFileThatDoesNotParseIsKeptBesideAndReplacedByAnEmptyOne) {
    writeHistory("{\"newobj\": [ {\"text\": ");
    // Loading happens inside entries, so the capture has to be in place before that call to see
    // the message.
    tessel::test::ConsoleCapture console;
    EXPECT_TRUE(entries("newobj", "").empty());
    EXPECT_TRUE(console.mentions("userhistory.tesselpref could not be read"));
    EXPECT_EQ(historyText(historyFile() + ".bak"), "{\"newobj\": [ {\"text\": ");
    std::string replaced = historyText(historyFile());
    EXPECT_NE(replaced.find('{'), std::string::npos);
    // Recording goes on, and the next save is a whole file.
    userhistory_add(gensym("newobj"), gensym("metro"), gensym("object"), nullptr);
    ASSERT_EQ(userhistory_save(), KERNEL_ERR_NONE);
    tessel::app::userHistoryReset();
    // After the reset this comes from the saved file: metro is its only entry and starts again at
    // 1.
    EXPECT_EQ(entries("newobj", ""), (std::vector<Found>{{"metro", 1}}));
}

} // namespace
