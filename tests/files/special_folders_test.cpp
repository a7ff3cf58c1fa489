/*
 * Checks how the special folders are named, found, made and removed. Most tests ask for a path id
 * and turn it back into a folder text to compare; an id of 0 means there is no such folder. The
 * user folder tests point HOME and XDG_CONFIG_HOME at a scratch tree before they ask. The
 * temporary folder tests work on the one real folder of this process, so they share its state and
 * must leave it usable for each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/special_folders_internal.h"
#include "app/startup_order.h"
#include "files_support.h"
#include "platform/executable.h"
#include "support/console_capture.h"
#include "tessel/app/preferences.h"
#include "tessel/files/special_folders.h"

using namespace tessel;

// Only the text from the last dot on is dropped, so archive.tar.gz keeps its ".tar", and a name
// without a dot is used whole.
TEST(SpecialFolders, TheTemporaryFolderIsNamedAfterTheExecutable) {
    struct Case {
        const char *executable, *folder;
    } cases[] = {
        {"VuvuzOvov.exe", "temp64-VuvuzOvov"},
        {"TesselRT", "temp64-TesselRT"},
        {"abcdefghijklmnopqrstuvwxy.exe", "temp64-abcdefghijklmnopqrs"}, // 25 characters: the first 19
        {"abcdefghijklmnopqrst", "temp64-abcdefghijklmnopqrst"},         // 20 characters stay
        {"archive.tar.gz", "temp64-archive.tar"},
    };
    for (const Case &c : cases) EXPECT_EQ(files::tempFolderName(c.executable), c.folder) << c.executable;
}

TEST(SpecialFolders, TheTemporaryFolderIsEmptiedOnlyByTheFirstRequestOfTheRun) {
    t_pathid prefs = 0;
    // Asked for first because the temporary folder is expected beside the preferences file, and
    // the expected path is built from that file's folder.
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    t_pathid temp = path_tempfolder();
    ASSERT_LT(temp, 0);
    std::string exe = platform::executablePath();
    // Takes the file name after the last slash. Without a slash, rfind gives npos, and adding 1
    // wraps to 0, which keeps the whole text.
    std::string expected = test::folderOf(prefs) + "/" + files::tempFolderName(exe.substr(exe.rfind('/') + 1));
    EXPECT_EQ(test::folderOf(temp), expected);
    // Start-up made the first request; what is put there now stays.
    std::string kept = expected + "/kept.txt";
    { std::ofstream(kept) << "x"; }
    // The same id must come back, and the file written above must survive this second request.
    EXPECT_EQ(path_tempfolder(), temp);
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::filesystem::remove(kept);
}

TEST(SpecialFolders, TheRunsTemporaryFolderGoesAtShutdownWithWhatIsInIt) {
    t_pathid temp = path_tempfolder();
    ASSERT_LT(temp, 0);
    // Taken as text before the shutdown step runs, so the path can still be checked once the
    // folder is gone.
    std::string folder = test::folderOf(temp);
    { std::ofstream(folder + "/left.txt") << "x"; }
    // The shutdown step that deletes the temporary files.
    for (const tessel::app::OrderStep &step : tessel::app::shutdownSteps())
        if (std::string(step.name) == "temporary files deleted") step.run();
    // Also catches a renamed step: if no name matches in the loop, nothing runs and the folder is
    // still there.
    EXPECT_FALSE(std::filesystem::exists(folder));
    // A later request of the same run makes it again.
    EXPECT_LT(path_tempfolder(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(SpecialFolders, UserFoldersFollowTheXdgFoldersAndTheProductFolderIsNeverMade) {
    test::Tree tree{"special-folders"};
    std::string home = tree.mkdir("home");
    tree.mkdir("home/.config");
    // $HOME in these lines must resolve to the scratch home set below. Table is created next but
    // Papers is not, so the test covers both an existing folder and a missing one.
    tree.put("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_DESKTOP_DIR=\"$HOME/Table\"\n");
    tree.mkdir("home/Table");
    test::ScopedEnv scopedHome("HOME", home);
    test::ScopedEnv scopedConfig("XDG_CONFIG_HOME", home + "/.config");
    EXPECT_EQ(test::folderOf(path_userprofilefolder()), home);
    EXPECT_EQ(test::folderOf(path_desktopfolder()), home + "/Table");
    // Documents is made when missing; the product folder in it is not.
    EXPECT_EQ(test::folderOf(path_userdocfolder()), home + "/Papers");
    // Papers exists by now, so the 0 comes from the missing product folder alone. The next check
    // shows that asking did not create it.
    EXPECT_EQ(path_usertesselfolder(), 0);
    EXPECT_FALSE(tree.exists("home/Papers/Tessel 7"));
    tree.mkdir("home/Papers/Tessel 7");
    // The same call succeeds as soon as the folder exists, so the earlier 0 must not be
    // remembered.
    EXPECT_EQ(test::folderOf(path_usertesselfolder()), home + "/Papers/Tessel 7");
    // The maker's folder lies in the configuration folder, and only when it exists.
    EXPECT_EQ(path_makerappdatafolder(), 0);
    tree.mkdir("home/.config/Hollowbrook");
    EXPECT_EQ(test::folderOf(path_makerappdatafolder()), home + "/.config/Hollowbrook");
}

TEST(SpecialFolders, AMissingDesktopIsToldToTheDebugger) {
    test::Tree tree{"special-folders-nodesk"};
    std::string home = tree.mkdir("home");
    test::ScopedEnv scopedHome("HOME", home);
    test::ScopedEnv scopedConfig("XDG_CONFIG_HOME", home + "/.config");
    // Starts capturing before the request, since the message is written during that call.
    test::DebugOutputCapture debug;
    EXPECT_EQ(path_desktopfolder(), 0);
    EXPECT_NE(debug.take().find("Tessel cannot find the Desktop directory!"), std::string::npos);
}

TEST(SpecialFolders, TheExecutableIsTheRunningProgram) {
    char text[MAX_PATH_CHARS];
    ASSERT_EQ(path_tfl_getapppath(text), 0);
    EXPECT_EQ(std::string(text), platform::executablePath());
    // A null buffer is refused with -1, not ignored.
    EXPECT_EQ(path_tfl_getapppath(nullptr), -1);
}
