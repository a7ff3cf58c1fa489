// The multiple-selection open dialog with the dialog's answer given by the
// test: files of one folder, folders, a single choice, a folder the path
// table does not know yet, and a cancel that leaves the caller's list alone.
#include <gtest/gtest.h>

#include "kernel/fourcc.h"
#include "media/media_support.h"
#include "media/open_dialog_multiple.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/file_dialog.h"
#include "tessel/object/object.h"

namespace {

std::vector<std::string> answer;
tessel::media::MultipleDialogRequest asked{};
// Stands in for the dialog: it notes what was asked for and hands over the prepared paths. An
// empty answer counts as a cancel.
bool answerRunner(const tessel::media::MultipleDialogRequest &r, std::vector<std::string> &chosen) {
    asked = r;
    chosen = answer;
    return !answer.empty();
}

class MultipleDialog : public ::testing::Test {
protected:
    // The runner is global to the process, so the one it replaces is kept and put back in
    // TearDown.
    void SetUp() override { previous = tessel::media::setMultipleDialogRunner(answerRunner); }
    void TearDown() override { tessel::media::setMultipleDialogRunner(previous); }
    // Copies the items by value so that they outlive the list, which is freed here. A cancel also
    // gives an empty vector, so the cancel test calls the dialog itself to see the return value.
    std::vector<t_dialogitem> choose(long flags) {
        t_linklist *list = nullptr;
        std::vector<t_dialogitem> items;
        if (open_dialog_multiple(&list, flags) != 0) return items;
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            items.push_back(*static_cast<t_dialogitem *>(linklist_getindex(list, i)));
        object_free(list);
        return items;
    }
    tessel::media::MultipleDialogRunner previous = nullptr;
};

} // namespace

TEST_F(MultipleDialog, ThreeFilesOfAFolderShareItsPathAndKeepTheirTypes) {
    tessel::test::MediaFolder dir("choose-files");
    // Every file holds just "x", so the different types expected below follow from the names, not
    // from the contents.
    for (const char *n : {"a.txt", "b.txt", "c.tesselpat"}) dir.write(n, "x");
    answer = {dir.file("a.txt"), dir.file("b.txt"), dir.file("c.tesselpat")};
    const std::vector<t_dialogitem> items = choose(0x12);
    EXPECT_FALSE(asked.folders);
    EXPECT_TRUE(asked.multiple);
    ASSERT_EQ(items.size(), 3u);
    // For a file, path is the identifier of its folder and name is the file alone.
    for (const t_dialogitem &i : items) EXPECT_EQ(i.path, dir.id());
    EXPECT_STREQ(items[1].name, "b.txt");
    EXPECT_EQ(items[0].type, tessel::kernel::fourcc("TEXT"));
    EXPECT_EQ(items[2].type, tessel::kernel::fourcc("JSON"));
}

TEST_F(MultipleDialog, FoldersComeBackAsThemselvesWithEmptyNamesNewOnesEntered) {
    tessel::test::MediaFolder one("choose-one"), two("choose-two");
    // A folder the path table has not seen yet gets an identifier of its own.
    std::filesystem::create_directory(two.folder().path() / "fresh");
    answer = {one.folder().path().string(), (two.folder().path() / "fresh").string()};
    const std::vector<t_dialogitem> items = choose(0x22);
    EXPECT_TRUE(asked.folders);
    ASSERT_EQ(items.size(), 2u);
    // For a folder, path is the identifier of the folder itself, which leaves nothing for the
    // name.
    EXPECT_EQ(items[0].path, one.id());
    EXPECT_STREQ(items[0].name, "");
    EXPECT_EQ(items[0].type, tessel::kernel::fourcc("fold"));
    EXPECT_NE(items[1].path, 0);
    // The new folder must not be entered under its parent's identifier.
    EXPECT_NE(items[1].path, two.id());
    char full[MAX_PATH_CHARS];
    // Turning the identifier back into a path shows that it really stands for the new folder.
    ASSERT_EQ(path_topathname(items[1].path, "", full), 0);
    EXPECT_NE(std::string(full).find("fresh"), std::string::npos);
}

TEST_F(MultipleDialog, ASingleChoiceKeepsOneItemAndACancelLeavesTheListAlone) {
    tessel::test::MediaFolder dir("choose-single");
    dir.write("only.txt", "x");
    // The runner gives two paths although one was asked for, so the limit of one item has to be
    // kept after the dialog returns.
    answer = {dir.file("only.txt"), dir.file("only.txt")};
    EXPECT_EQ(choose(0x10).size(), 1u);
    EXPECT_FALSE(asked.multiple);
    answer.clear();
    // A marker that is compared but never followed: a cancel must return -1 without writing to the
    // caller's pointer.
    t_linklist *untouched = reinterpret_cast<t_linklist *>(0x1234);
    EXPECT_EQ(open_dialog_multiple(&untouched, 0x12), -1);
    EXPECT_EQ(untouched, reinterpret_cast<t_linklist *>(0x1234));
    // A path the runtime cannot take is left out; the others stay.
    answer = {"", dir.file("only.txt")};
    // Of the two paths the empty one is dropped, and the call still succeeds with the other.
    EXPECT_EQ(choose(0x12).size(), 1u);
}
