/*
 * Drives the preference calls against real files: it finds or makes folders, builds a text of
 * messages and closes it to disk, and reads such a file back so that its lines act on the running
 * application. Most tests create a PrivateConfigFolder first and then ask for the preferences
 * folder with creation on, since the files they write go there and textpreferences_read looks
 * there when given folder 0. Results are judged from outside, by bytes on disk, console text and
 * option getters. The options outlive a single test, so a test that switches one on reads a
 * further file to switch it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_options.h"
#include "files/path_table.h"
#include "prefs_environment.h"
#include "runtime/box_colors.h"
#include "support/console_capture.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the "\r\n" endings as they are on disk. A file that cannot be opened gives an
// empty string, so a missing file shows up as a failed comparison.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are on disk before the caller reads the file.
void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string folderOf(t_pathid id) {
    std::string f;
    tessel::files::pathTableFolder(id, &f);
    return f;
}

// A null name and an empty one mean the same folder, while a given name gets " Files" appended, so
// "Cache" becomes "Cache Files". Folder ids are negative, which is why 0 serves as the unset
// value.
TEST(PreferencesFolder, IsTheNamedFilesFolderInTheMakersFolder) {
    tessel::test::PrivateConfigFolder config;
    t_pathid id = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &id), 0);
    EXPECT_LT(id, 0);
    EXPECT_EQ(folderOf(id), config.prefs());
    t_pathid again = 0;
    // Creation is off here, so this succeeds because the call above made the folder. The equal id
    // shows that asking twice does not give one folder two ids.
    ASSERT_EQ(preferences_path("", 0, &again), 0);
    EXPECT_EQ(again, id);
    ASSERT_EQ(preferences_path("Cache", 1, &id), 0);
    EXPECT_EQ(folderOf(id), config.maker() + "/Cache Files");
    EXPECT_TRUE(fs::is_directory(config.maker() + "/Cache Files"));
}

TEST(PreferencesFolder, AMissingFolderIsMadeOnlyWhenAskedButTheMakersFolderAlways) {
    tessel::test::PrivateConfigFolder config;
    // Folder ids are negative, so 77 cannot be a result; finding it unchanged shows that a failed
    // call leaves the output alone.
    t_pathid id = 77;
    EXPECT_EQ(preferences_path("Plugin", 0, &id), -1);
    EXPECT_EQ(id, 77);
    EXPECT_TRUE(fs::is_directory(config.maker()));
    EXPECT_FALSE(fs::exists(config.maker() + "/Plugin Files"));
    // Names with a separator and the two dot names are refused even though creation is asked for.
    for (const char *bad : {"a/b", "..", "."}) EXPECT_EQ(preferences_path(bad, 1, &id), -1) << bad;
    EXPECT_EQ(id, 77);
}

// The same name is tried three times: without creation it fails, with creation it is made, and
// without creation again it is found under the id it was given.
TEST(PreferencesFolder, SubfoldersAreFoundOrMadeOnRequest) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0, sub = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    EXPECT_EQ(preferences_subpath("Swatches", prefs, 0, &sub), -1);
    ASSERT_EQ(preferences_subpath("Swatches", prefs, 1, &sub), 0);
    EXPECT_EQ(folderOf(sub), config.prefs() + "/Swatches");
    t_pathid found = 0;
    ASSERT_EQ(preferences_subpath("Swatches", prefs, 0, &found), 0);
    EXPECT_EQ(found, sub);
    // This name would climb out of the parent folder, so it is refused despite the creation flag.
    EXPECT_EQ(preferences_subpath("../x", prefs, 1, &found), -1);
}

// Covers the ways to add a line: the plain, rectangle and option calls put "tessel" in front, the
// option call also inserts "setoption", and the raw call writes its atoms with no prefix.
TEST(TextPreferences, MessagesAreWrittenOnePerLine) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    t_binbuf *b = textpreferences_open();
    textpreferences_add(b, "slllll", gensym("boxcolor"), 3, 255, 0, 0, 0);
    // The x in the format takes no argument and adds nothing to the line.
    textpreferences_add(b, "sx", gensym("alone"));
    // Rectangle values are cut to 16 bits: 70000 - 65536 = 4464 is what reaches the file, while -5
    // fits and stays as it is.
    textpreferences_addrect(b, "window_rect", 70000, -5, 10, 20);
    textpreferences_addoption(b, "sl", gensym("overdrive"), 1);
    textpreferences_addraw(b, "ssf", gensym("max"), gensym("midi"), 0.5);
    ASSERT_EQ(textpreferences_close(b, "out.txt", prefs), 0);
    EXPECT_EQ(readFile(config.prefs() + "/out.txt"),
              "tessel boxcolor 3 255 0 0 0;\r\n"
              "tessel alone;\r\n"
              "tessel window_rect 4464 -5 10 20;\r\n"
              "tessel setoption overdrive 1;\r\n"
              "max midi 0.5;\r\n");
}

TEST(TextPreferences, ClosingReplacesALongerFileWholeAndKeepsItOnFailure) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    std::string path = config.prefs() + "/f.txt";
    // The old text is far longer than the 15 bytes that replace it, so writing over it in place
    // without truncating would leave a tail of x behind.
    writeFile(path, std::string(500, 'x'));
    t_binbuf *b = textpreferences_open();
    textpreferences_add(b, "s", gensym("short"));
    ASSERT_EQ(textpreferences_close(b, "f.txt", prefs), 0);
    EXPECT_EQ(readFile(path), "tessel short;\r\n");
    // A write that fails half way keeps the old file whole and leaves no
    // staged copy behind.
    {
        // The 200-character name cannot fit in 64 bytes, so the write breaks off part way. The
        // inner block ends the limit's life before the checks that follow.
        tessel::test::FileSizeLimit limit(64);
        b = textpreferences_open();
        textpreferences_add(b, "s", gensym(std::string(200, 'y').c_str()));
        EXPECT_NE(textpreferences_close(b, "f.txt", prefs), 0);
    }
    EXPECT_EQ(readFile(path), "tessel short;\r\n");
    // Counts the directory entries: f.txt alone may be left.
    EXPECT_EQ(std::distance(fs::directory_iterator(config.prefs()), fs::directory_iterator()), 1);
    // A folder that went away: an error, and the buffer is still freed.
    fs::create_directories(config.root().file("gone"));
    // The id is taken while the folder still exists and stays usable as a number after the
    // removal, so the failure comes from closing the file and not from looking up the id.
    t_pathid gone = tessel::files::pathTableAdd(config.root().file("gone"));
    fs::remove(config.root().file("gone"));
    b = textpreferences_open();
    textpreferences_add(b, "s", gensym("lost"));
    EXPECT_NE(textpreferences_close(b, "f.txt", gone), 0);
    EXPECT_EQ(readFile(path), "tessel short;\r\n");
}

// The middle line names an object that does not exist; it is reported on the console and must not
// stop the line after it.
TEST(TextPreferences, ReadingReplaysTheMessagesLineByLine) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    writeFile(config.prefs() + "/opts.txt",
              "tessel setoption cantclosetoplevelpatchers 1;\r\n"
              "nobody_bound_here hello;\r\n"
              "tessel setoption searchformissingfiles 0;\r\n");
    tessel::test::ConsoleCapture cap;
    EXPECT_EQ(textpreferences_read("opts.txt", 0, 0), 0);
    EXPECT_TRUE(tessel::app::cantCloseTopLevelPatchers());
    // The getter has the opposite sense of the option: searchformissingfiles 0 makes containerOnly
    // true.
    EXPECT_TRUE(tessel::app::containerOnly()); // the line after the bad one still ran
    EXPECT_TRUE(cap.contains("nobody_bound_here: no such object"));
    // Reset, by a file of the same kind.
    writeFile(config.prefs() + "/opts.txt",
              "tessel setoption cantclosetoplevelpatchers 0;\r\ntessel setoption searchformissingfiles 1;\r\n");
    EXPECT_EQ(textpreferences_read("opts.txt", 0, 0), 0);
    EXPECT_FALSE(tessel::app::cantCloseTopLevelPatchers());
    EXPECT_FALSE(tessel::app::containerOnly());
}

// Each odd line sits between two good ones. The first sets containerOnly to false and the last
// sets it to true, so a true value afterwards proves that reading went on past the odd line and is
// not left over from the previous case.
TEST(TextPreferences, MalformedRunOptionLinesAreReportedAndTheRestRun) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    struct Case {
        const char *line;
        const char *report; // null: the line is silent
    } cases[] = {
        {"tessel setoptoin cantclosetoplevelpatchers 1;", "doesn't understand \"setoptoin\""},
        {"nobody_bound_here setoption cantclosetoplevelpatchers 1;", "nobody_bound_here: no such object"},
        {"tessel setoption no_such_option 1;", nullptr}, // unknown options are ignored
        {"tessel setoption;", nullptr},                  // no name: no option
        {"tessel setoption 12 1;", nullptr},             // a number names no option
    };
    for (const Case &c : cases) {
        writeFile(config.prefs() + "/opts.txt", std::string("tessel setoption searchformissingfiles 1;\r\n") + c.line +
                                                    "\r\ntessel setoption searchformissingfiles 0;\r\n");
        // A fresh capture for each case keeps an earlier report from spoiling the check that a
        // silent line printed nothing.
        tessel::test::ConsoleCapture cap;
        EXPECT_EQ(textpreferences_read("opts.txt", 0, 0), 0);
        EXPECT_TRUE(tessel::app::containerOnly()) << c.line; // the line after it ran
        EXPECT_FALSE(tessel::app::cantCloseTopLevelPatchers()) << c.line;
        if (c.report) EXPECT_TRUE(cap.mentions(c.report)) << c.line;
        else EXPECT_THAT(cap.texts(), ::testing::IsEmpty()) << c.line;
    }
    // The loop leaves searchformissingfiles at 0, so it is put back to 1 for the tests that
    // follow.
    writeFile(config.prefs() + "/opts.txt", "tessel setoption searchformissingfiles 1;\r\n");
    textpreferences_read("opts.txt", 0, 0);
}

TEST(TextPreferences, ReadingLeavesTheDefaultFolderAsItWas) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    writeFile(config.prefs() + "/opts.txt", "tessel setoption noloadbangdisable 0;\r\n");
    t_pathid before = path_getdefault();
    fs::create_directories(config.root().file("elsewhere"));
    t_pathid elsewhere = tessel::files::pathTableAdd(config.root().file("elsewhere"));
    // Reading is tried once with a default folder set and once with none, where path_getdefault
    // must still give 0 afterwards.
    for (t_pathid folder : {elsewhere, t_pathid(0)}) {
        if (folder) path_setdefaultlist(folder);
        else path_freedefaultlist();
        EXPECT_EQ(textpreferences_read("opts.txt", 0, 0), 0);
        EXPECT_EQ(path_getdefault(), folder);
    }
    // The last pass left no default folder, so there is something to put back just when a real,
    // negative id was saved.
    if (before < 0) path_setdefaultlist(before);
}

TEST(TextPreferences, ReadingRefusesOtherFoldersMissingFilesAndOtherFileKinds) {
    tessel::test::PrivateConfigFolder config;
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    writeFile(config.prefs() + "/opts.txt", "tessel setoption cantclosetoplevelpatchers 1;\r\n");
    writeFile(config.prefs() + "/other.txt", "max setoption cantclosetoplevelpatchers 1;\r\n");
    tessel::test::ConsoleCapture cap;
    // Even the preferences folder's own id is refused, though it names the very folder that 0
    // stands for.
    EXPECT_EQ(textpreferences_read("opts.txt", prefs, 0), -1); // only folder 0 is read
    EXPECT_EQ(textpreferences_read("missing.txt", 0, 0), -1);
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    // The file begins with "max" instead of "tessel". The call still returns 0, but the line is
    // not run, so the option below stays off.
    EXPECT_EQ(textpreferences_read("other.txt", 0, 0), 0); // found, but no message file
    EXPECT_FALSE(tessel::app::cantCloseTopLevelPatchers());
    EXPECT_EQ(textpreferences_read("missing.txt", 0, 1), -1);
    EXPECT_TRUE(cap.contains("textprefernces_default: not longer supported"));
    EXPECT_EQ(textpreferences_default(), -1);
}

} // namespace

namespace {

// Saves one palette entry, overwrites it in memory, and reads the file to get it back. The last
// argument of boxcolorMessage decides whether the change is also written to disk.
TEST(BoxColourFile, ASavedColourIsWrittenAndReadBackAtTheNextStart) {
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    const std::string file = folderOf(prefs) + "/tesselboxcolors.txt";
    // Removed first, so that the text found below must come from this save.
    std::remove(file.c_str());
    t_rgbcolor before{};
    box_getcolor(nullptr, 5, &before);
    tessel::runtime::boxcolorMessage(5, 10, 20, 30, true);
    std::string text = readFile(file);
    EXPECT_NE(text.find("tessel boxcolor 5 10 20 30 0;"), std::string::npos) << text;
    // What start-up reads gives the saved palette back.
    tessel::runtime::boxcolorMessage(5, 99, 99, 99, false);
    EXPECT_EQ(tessel::runtime::boxcolorsRead(), 0);
    // The message takes 8-bit parts and t_rgbcolor holds 16-bit ones with the value in the high
    // byte: 10 is 0x0a and becomes 0x0a00.
    t_rgbcolor saved{0x0a00, 0x1400, 0x1e00};
    // Looks the colour up by value: getting 5 means that the reading replaced the 99s in that
    // slot.
    EXPECT_EQ(boxcolor_rgb2index(&saved), 5);
    tessel::runtime::boxcolorSet(5, before, false);
    std::remove(file.c_str());
}

} // namespace
