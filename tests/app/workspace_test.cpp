/*
 * Checks how unsaved patcher data is stored by name, written to a workspace file, and taken over
 * from the files of finished runs. A file's name carries a process id, so tests pose as an earlier
 * run by writing one under an id that no process has. Stored data lives in the process and the
 * files in the preferences folder, and the fixture clears both after a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/preferences_folder.h"
#include "app/workspace.h"
#include "platform/process.h"
#include "support/console_capture.h"
#include "tessel/app/preferences.h"
#include "tessel/app/workspace.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

namespace fs = std::filesystem;

std::string folder() { return tessel::app::preferencesFolderPath(nullptr, true); }
std::string ownFile() { return folder() + "/" + tessel::app::workspaceFileName(tessel::platform::currentProcessId()); }
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void writeFile(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
// A process id that names no running process.
int endedProcess() {
    // Gives 0 when every id tried is in use; two tests take the highest free one and its neighbour
    // below.
    for (int pid = 999999; pid > 900000; --pid)
        if (!tessel::platform::processRunning(pid)) return pid;
    return 0;
}

class Workspace : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char *name : {"a", "b", "/dev/synth.atsd"}) workspace_removepatcherdata(name);
        std::error_code ec;
        // With the error code passed in, a folder that cannot be read gives an empty loop instead
        // of an exception.
        for (const auto &e : fs::directory_iterator(folder(), ec))
            if (e.path().filename().string().rfind("tesselworkspace-", 0) == 0) fs::remove(e.path(), ec);
    }
};

TEST_F(Workspace, StoredDataIsFoundByNameAndRemovingItLeavesAnEmptyFile) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("edits"), 3);
    ASSERT_EQ(workspace_storepatcherdata("a", d), KERNEL_ERR_NONE);
    // The lookup returns the very dictionary that was stored, not a copy. The test does not free
    // it after storing; removal is left to the workspace.
    EXPECT_EQ(workspace_lookuppatcherdata("a"), d);
    EXPECT_EQ(workspace_lookuppatcherdata("b"), nullptr);
    workspace_removepatcherdata("a");
    EXPECT_EQ(workspace_lookuppatcherdata("a"), nullptr);
    workspace_snapshot();
    // Writing works on the snapshot, so it is taken first and discarded only after the write.
    ASSERT_EQ(workspace_writefile(workspace_getsnapshot()), 0);
    workspace_discardsnapshot();
    std::string text = readFile(ownFile());
    EXPECT_EQ(text.find("tesselworkspacedata"), std::string::npos);
    EXPECT_NE(text.find('{'), std::string::npos);
}

// The prefix "tesselworkspacedata-" takes 20 of the 127 bytes, leaving 107 for the name. After 106
// x the two-byte é would end at 128, so the key stops at 126; after 105 x the three-byte € would
// also end at 128, so it stops at 125.
TEST_F(Workspace, KeysAreCutTo127Characters) {
    std::string longName(300, 'x');
    EXPECT_EQ(std::string(workspace_key(longName.c_str())->s_name).size(), 127u);
    EXPECT_STREQ(workspace_key("synth")->s_name, "tesselworkspacedata-synth");
    // A character that the limit would split is left out whole, so the key
    // stays valid text in the workspace file.
    std::string accented = std::string(106, 'x') + "\xc3\xa9\xc3\xa9";
    EXPECT_EQ(std::string(workspace_key(accented.c_str())->s_name), "tesselworkspacedata-" + std::string(106, 'x'));
    std::string wide = std::string(105, 'x') + "\xe2\x82\xac";
    EXPECT_EQ(std::string(workspace_key(wide.c_str())->s_name), "tesselworkspacedata-" + std::string(105, 'x'));
}

TEST_F(Workspace, AFinishedRunsFileGivesItsDeviceEditsToTheNextRunAndIsRemoved) {
    int pid = endedProcess();
    ASSERT_NE(pid, 0);
    std::string leftover = folder() + "/" + tessel::app::workspaceFileName(pid);
    writeFile(leftover, R"({"tesselworkspacedata-/dev/synth.atsd": {"patcher": {"boxes": []}}})");
    // With true, edits are taken over from the leftover file, which is then deleted, so a later
    // run does not get them a second time.
    tessel::app::workspaceRestorePrevious(true);
    EXPECT_NE(workspace_lookuppatcherdata("/dev/synth.atsd"), nullptr);
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(Workspace, FinishedRunsFilesHoldingNothingAreRemovedOlderOnesWithEditsKept) {
    int pid = endedProcess();
    std::string empty = folder() + "/" + tessel::app::workspaceFileName(pid);
    std::string edits = folder() + "/" + tessel::app::workspaceFileName(pid - 1);
    writeFile(edits, R"({"tesselworkspacedata-b": {"patcher": {}}})");
    writeFile(empty, "{\r\n}\r\n");
    // With false nothing is taken over: "b" stays unknown and its file remains, while the file
    // with an empty dictionary goes.
    tessel::app::workspaceRestorePrevious(false);
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(edits));
    EXPECT_EQ(workspace_lookuppatcherdata("b"), nullptr);
}

TEST_F(Workspace, WithoutRestoringWindowsAFinishedRunsFileIsRemovedUnread) {
    std::string leftover = folder() + "/" + tessel::app::workspaceFileName(endedProcess());
    writeFile(leftover, R"({"tesselworkspacedata-b": {"patcher": {}}})");
    // The preference outweighs the true passed below. It is set back to 1 before the checks, so a
    // failing one cannot leave it off for later tests.
    preferences_setchar("restorewindows", 0);
    tessel::app::workspaceRestorePrevious(true);
    preferences_setchar("restorewindows", 1);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(workspace_lookuppatcherdata("b"), nullptr);
}

TEST_F(Workspace, AFileThatDoesNotParseIsReportedKeptBesideAndReplacedByAnEmptyOne) {
    std::string name = tessel::app::workspaceFileName(endedProcess());
    writeFile(folder() + "/" + name, "{\"tesselworkspacedata-a\": {");
    tessel::test::ConsoleCapture console;
    // Takes a bare file name, resolved in the preferences folder, unlike the full paths given to
    // writeFile.
    EXPECT_FALSE(tessel::app::workspaceReadFile(name.c_str()));
    EXPECT_TRUE(console.mentions(name + " could not be read"));
    EXPECT_EQ(readFile(folder() + "/" + name + ".bak"), "{\"tesselworkspacedata-a\": {");
    t_dictionary *replaced = nullptr;
    // Reading the replacement succeeds, so it is valid text with no entries. The dictionary
    // belongs to the caller, who frees it.
    ASSERT_EQ(preferences_readdictionary(name.c_str(), &replaced), KERNEL_ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(replaced), 0);
    object_free(replaced);
    EXPECT_EQ(workspace_lookuppatcherdata("a"), nullptr);
}

} // namespace
