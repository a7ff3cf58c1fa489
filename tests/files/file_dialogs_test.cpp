#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/file_dialog_window.h"
#include "files/file_dialogs_internal.h"
#include "files/fourcc.h"
#include "files_support.h"
#include "tessel/app/preferences.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::files;
using tessel::test::Tree;

namespace {

// Types of these tests' own: one described with two suffixes, one without
// description sharing a suffix, one with no suffix at all.
const t_fourcc kDescribed = fourcc("Tq1a"), kPlain = fourcc("Tq2a"), kBare = fourcc("Tq3a");

// The static's initialiser runs once per process, so every test may call this without registering
// a suffix twice. The order of the calls shows in the results: .qone comes before .qtwo in the
// entry for Tq1a.
void registerTypes() {
    static bool done = [] {
        file_type_table_init();
        // Only this call gives Tq1a a description. The next one passes null for the same type, and
        // the tests rely on "Quiz doc" surviving it.
        fileformat_registertype(gensym(".qone"), gensym("Tq1a"), 0, gensym("Quiz doc"), nullptr);
        fileformat_registertype(gensym(".qtwo"), gensym("Tq1a"), 0, nullptr, nullptr);
        fileformat_registertype(gensym(".qtwo"), gensym("Tq2a"), 0, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

TEST(DialogFilters, ListAllFilesAllDocumentsAndOneEntryPerTypeWithSuffixes) {
    registerTypes();
    // The type without a suffix stands in the middle on purpose: it gets no entry, so kPlain,
    // third in this array, must still be found at its own place in the list.
    const t_fourcc types[] = {kDescribed, kBare, kPlain};
    auto open = dialogFilters(types, 3, true);
    ASSERT_EQ(open.size(), 4u);
    EXPECT_EQ(open[0].description, "All Files (*.*)");
    EXPECT_EQ(open[0].pattern, "*.*");
    EXPECT_EQ(open[1].description, "All Documents (*.qone, *.qtwo, *.qtwo)"); // a shared suffix twice
    EXPECT_EQ(open[1].pattern, "*.qone;*.qtwo;*.qtwo");
    EXPECT_EQ(open[2].description, "Quiz doc (*.qone, *.qtwo)");
    EXPECT_EQ(open[2].pattern, "*.qone;*.qtwo");
    EXPECT_EQ(open[3].description, "Tq2a Files (*.qtwo)");
    EXPECT_EQ(dialogFilters(types, 3, false).size(), 3u);
    EXPECT_EQ(dialogFilters(types, 1, true).size(), 2u); // one type: no All Documents

    // Entries count from 1. With All Files shown the list is All Files 1, All Documents 2, Quiz
    // doc 3, Tq2a 4; without it each number drops by one, so kPlain moves from 4 to 3. No selected
    // type (0) starts on All Documents if there is one, and kBare, which has no entry, falls back
    // to 1.
    struct Case {
        int16_t n;
        t_fourcc selected;
        bool all;
        int entry;
    } cases[] = {{3, 0, true, 2}, {3, kPlain, true, 4}, {3, kPlain, false, 3}, {3, kBare, false, 1}, {1, 0, true, 1}};
    for (const Case &c : cases) EXPECT_EQ(initialFilter(types, c.n, c.selected, c.all), c.entry) << c.n << c.all;
}

TEST(DialogFilters, ChangingTheFilterRenamesTheSaveName) {
    const std::vector<DialogFilter> filters = {{"All Files (*.*)", "*.*"},
                                               {"Patcher (*.tesselpat)", "*.tesselpat;*.tesselhelp"},
                                               {"Text (*.txt)", "*.txt;*.pat"}};
    // The selected entry counts from 1, and the expected result is a bare file name without its
    // folder. A replaced name takes the first suffix of the entry, so entry 3 gives .txt and not
    // .pat. An extension that the filters or defext know is replaced, while an unknown one is kept
    // and added to. Entry 9 lies outside the list and changes nothing.
    struct Case {
        const char *path;
        int selected;
        const char *defext;
        const char *shown; // "" = unchanged
    } cases[] = {
        {"/d/untitled.tesselpat", 1, "tesselpat", ""},         // All Files: name stays
        {"/d/untitled.tesselpat", 2, "tesselpat", ""},         // already matches
        {"/d/untitled.tesselpat", 3, "tesselpat", "untitled.txt"},
        {"/d/untitled.txt", 2, "tesselpat", "untitled.tesselpat"},
        {"/d/notes.odd", 3, "", "notes.odd.txt"}, // an unknown extension stays on the name
        {"/d/plain", 2, "", "plain.tesselpat"},
        {"/d/plain", 9, "", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(renameForFilter(c.path, filters, c.selected, c.defext), c.shown) << c.path;
}

TEST(TypeLists, FlagsAddTheirTypesInTableOrder) {
    // typelist_make is not told how large the array is, so the array must hold the longest list
    // asked for here: the flags 127 fill exactly these 15 places.
    t_fourcc types[15];
    int16_t n = 0;
    typelist_make(types, TYPELIST_DOCUMENTS | TYPELIST_CONTAINERS, &n);
    ASSERT_EQ(n, 9);
    EXPECT_EQ(types[0], fourcc("JSON"));
    EXPECT_EQ(types[8], fourcc("ts@c"));
    typelist_make(types, 127, &n);
    EXPECT_EQ(n, 15);
    EXPECT_EQ(types[0], fourcc("ts64"));
}

// The chosen path the stand-in dialog answers with ("" cancels), and what it was asked.
std::string answer;
DialogRequest asked;
// An empty `answer` reports a cancel. The request is recorded before that, so `asked` is up to
// date for cancelled dialogs too.
bool answering(const DialogRequest &r, std::string &chosen) {
    asked = r;
    chosen = answer;
    return !answer.empty();
}

// The runner and the suppression value belong to the whole process, so the fixture saves both and
// puts them back, which keeps one test's settings from reaching the next.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypes();
        previous = setDialogRunner(answering);
        // Read before the reset below; the other way round TearDown would restore 0 instead of the
        // earlier value.
        suppressed = dialogSuppression();
        setDialogSuppression(0);
    }
    void TearDown() override {
        setDialogRunner(previous);
        setDialogSuppression(suppressed);
    }
    DialogRunner previous = nullptr;
    t_atom_long suppressed = 0;
    Tree tree{"dialogs_test"};
};

TEST_F(Dialogs, AKeyRemembersTheChosenFolderForTheNextDialog) {
    tree.put("docs/a.qone", "x");
    const t_fourcc types[] = {kDescribed};
    answer = (tree.path() / "docs" / "a.qone").string();
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    t_fourcc type = 0;
    // A key counts for one dialog only, which is why it is set again before the save dialog below
    // and left out before the last one.
    dialog_setkey(fourcc("tqk1"));
    open_promptset("Pick one");
    ASSERT_EQ(open_dialog(name, &path, &type, types, 1), 0);
    EXPECT_STREQ(name, "a.qone");
    EXPECT_EQ(path, tree.id("docs"));
    EXPECT_EQ(type, kDescribed);
    EXPECT_EQ(asked.title, "Pick one");
    EXPECT_EQ(dialogpath_get(fourcc("tqk1")), tree.id("docs"));

    dialog_setkey(fourcc("tqk1"));
    answer = (tree.path() / "new.qtwo").string();
    char save[MAX_PATH_CHARS] = "draft.qone";
    t_fourcc saveType = kDescribed;
    ASSERT_EQ(saveasdialog_extended(save, &path, &saveType, types, 1), 0);
    // The folder remembered by the open dialog comes back as the starting folder. mkdir serves
    // here to get the path text of "docs", which already exists.
    EXPECT_EQ(asked.initialFolder, tree.mkdir("docs"));
    EXPECT_EQ(asked.defaultExtension, "qone");
    // One type makes a list of All Files 1 and Quiz doc 2, so the dialog starts on the type passed
    // in.
    EXPECT_EQ(asked.initialFilter, 2);
    EXPECT_STREQ(save, "new.qtwo");
    EXPECT_EQ(path, tree.id());
    // Without the key the next dialog starts nowhere in particular.
    answer = "";
    ASSERT_EQ(saveasdialog_extended(save, &path, &saveType, types, 1), 1);
    EXPECT_EQ(asked.initialFolder, "");
    EXPECT_STREQ(save, "new.qtwo"); // a cancel leaves the outputs
}

TEST_F(Dialogs, SuppressionAnswersCancelWithoutShowingAnything) {
    setDialogSuppression(1);
    asked = DialogRequest{};
    // A path that would count as a choice: if the runner were reached in spite of the suppression,
    // the calls would not report a cancel and `asked` would be filled.
    answer = "/nowhere";
    char name[MAX_PATH_CHARS] = "";
    // A value other than 0, so that the check below can tell an untouched output from a cleared
    // one.
    t_pathid path = 5;
    EXPECT_EQ(open_dialog(name, &path, nullptr, nullptr, 0), 1);
    EXPECT_EQ(saveas_dialog(name, &path, nullptr), 1);
    EXPECT_EQ(getfolder(&path), 1);
    EXPECT_EQ(path, 5);
    EXPECT_TRUE(asked.filters.empty());
    setDialogSuppression(0);
    answer = "";
    // A cancel in the dialog itself differs from a suppressed one: getfolder returns -1 and sets
    // the path to 0, where suppression returned 1 and left 5.
    EXPECT_EQ(getfolder(&path), -1);
    EXPECT_EQ(path, 0);
}

TEST_F(Dialogs, SetDialogPathCutsTheKeyToFourCharacters) {
    std::string folder = tree.mkdir("kept");
    dialogpath_setbyname("abcdefg", folder.c_str());
    EXPECT_EQ(dialogpath_get(fourcc("abcd")), tree.id("kept"));
    // A key shorter than four characters is filled up with spaces, so the empty name is stored
    // under four of them.
    dialogpath_setbyname("", folder.c_str());
    EXPECT_EQ(dialogpath_get(fourcc("    ")), tree.id("kept"));
    dialogpath_setbyname("gone", (tree.path() / "missing").string().c_str());
    EXPECT_EQ(dialogpath_get(fourcc("gone")), 0);
}

TEST_F(Dialogs, RememberedFoldersAreWrittenAsSetDialogPathLines) {
    std::string folder = tree.mkdir("saved");
    dialogpath_setbyname("tqsv", folder.c_str());
    dialogpaths_save();
    t_pathid prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    char full[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_toabsolutesystempath(prefs, "tesseldialogpaths.txt", full), 0);
    std::ifstream in(full, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searched for rather than compared with the whole text, because the file may also hold lines
    // for keys that other tests set in the same process.
    EXPECT_NE(text.find("tessel setdialogpath tqsv " + folder + ";"), std::string::npos) << text;
}

TEST_F(Dialogs, TheBinaryFlagFollowsTheChosenType) {
    answer = (tree.path() / "out.txt").string();
    char name[MAX_PATH_CHARS] = "out";
    t_pathid path = 0;
    // Starts at 1 so that the 0 expected for a .txt file can only come from the call.
    int16_t binary = 1;
    ASSERT_EQ(saveas_dialog(name, &path, &binary), 0);
    EXPECT_EQ(binary, 0);
}

} // namespace

namespace {

// The dialog the program shows, driven while it is open: what the callback
// does runs inside the dialog's modal loop.
struct OpenDialog {
    std::vector<std::string> offered;
    int shownAtFirst = 0;
    std::string nameAtFirst, nameAfterPlain, nameAfterAllFiles;
};

// Gives null when nothing is modal or when the modal component is some other window, so callers
// must test the result.
FileDialogComponent *shownFileDialog() {
    auto *window = dynamic_cast<juce::DialogWindow *>(juce::Component::getCurrentlyModalComponent());
    return window ? dynamic_cast<FileDialogComponent *>(window->getContentComponent()) : nullptr;
}

std::string shownName(FileDialogComponent &d) { return d.browser().getSelectedFile(0).getFileName().toStdString(); }

} // namespace

TEST_F(Dialogs, TheSaveDialogShownOffersEveryFilterAndItsNameFollowsTheChosenOne) {
    // The message manager is tested first, and without creating one, so the desktop is not asked
    // for its displays in a program that has none.
    if (!juce::MessageManager::getInstanceWithoutCreating() ||
        !juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        GTEST_SKIP() << "no display";
    tree.put("docs/keep.txt", "x");
    setDialogRunner(nullptr); // the program's own dialog
    // Static because the callback captures nothing and still has to write here. It is cleared for
    // each run, since a static would keep the lists of a repeated test.
    static OpenDialog seen;
    seen = {};
    // Queued before the dialog opens: the save call below blocks in its modal loop, and that loop
    // delivers this callback. Queued after the call, it would come too late to close the dialog.
    juce::MessageManager::callAsync([] {
        FileDialogComponent *d = shownFileDialog();
        if (!d) return;
        juce::ComboBox &list = d->filterList();
        for (int i = 0; i < list.getNumItems(); ++i) seen.offered.push_back(list.getItemText(i).toStdString());
        seen.shownAtFirst = d->selectedFilter();
        seen.nameAtFirst = shownName(*d);
        // The synchronous notification makes the dialog rename the file before the next line reads
        // the name. Ids count from 1, so 1 is All Files, 2 Quiz doc and 3 Tq2a.
        list.setSelectedId(3, juce::sendNotificationSync); // Tq2a Files (*.qtwo)
        seen.nameAfterPlain = shownName(*d);
        list.setSelectedId(1, juce::sendNotificationSync); // All Files (*.*)
        seen.nameAfterAllFiles = shownName(*d);
        // A picture of the window is written only when the variable names a folder, and before the
        // button closes the dialog.
        if (const char *logs = std::getenv("TESSEL_TEST_LOGS")) {
            juce::Component *w = d->getTopLevelComponent();
            juce::PNGImageFormat png;
            juce::FileOutputStream out(juce::File(logs).getChildFile("file_dialog.png"));
            if (out.openedOk()) png.writeImageToStream(w->createComponentSnapshot(w->getLocalBounds()), out);
        }
        d->confirmButton().triggerClick();
    });
    const t_fourcc types[] = {kDescribed, kPlain};
    t_fourcc type = kDescribed;
    char name[MAX_PATH_CHARS] = "untitled.qone";
    saveas_promptset("Save the quiz");
    saveasdialog_pathset(tree.id("docs"), 1);
    const int16_t result = saveasdialog_extended(name, nullptr, &type, types, 2);
    // Clears the prompt before the first assertion that could leave the test, so a later save
    // dialog does not inherit it.
    saveas_promptset(nullptr);
    ASSERT_EQ(seen.offered, (std::vector<std::string>{"All Files (*.*)", "Quiz doc (*.qone, *.qtwo)", "Tq2a Files (*.qtwo)"}))
        << "the whole list, All Files first";
    EXPECT_EQ(seen.shownAtFirst, 2) << "starting on the type asked for";
    EXPECT_EQ(seen.nameAtFirst, "untitled.qone");
    EXPECT_EQ(seen.nameAfterPlain, "untitled.qtwo") << "the name takes the chosen entry's suffix";
    EXPECT_EQ(seen.nameAfterAllFiles, "untitled.qtwo") << "All Files leaves it as it is";
    EXPECT_EQ(result, 0) << "saved";
    EXPECT_STREQ(name, "untitled.qtwo");
}
