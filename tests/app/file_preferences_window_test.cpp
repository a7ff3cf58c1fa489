/*
 * Drives the File Preferences window through its layers: messages to the viewer object, commands
 * to the controller, and clicks, typing and drops on the real window. The fixture resets the path
 * slots, puts a folder into slot 5 and makes a new controller for each test; the tests then
 * compare the viewer's cells with the slots and the search list. Slots live outside the window, so
 * they survive its closing and have to be reset between tests. Tests that need real components
 * skip themselves when there is no display, while the others work through the viewer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <string>

#include "app/file_preferences_window.h"
#include "app/file_preferences_window_view.h"
#include "files/files_support.h"
#include "files/path_lists_internal.h"
#include "files/path_slots_internal.h"
#include "graphics/gui_support.h"
#include "app/window_toolbar_support.h"
#include "tessel/app/jmenu.h"
#include "platform/window_manager_atoms.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::test::runFor;
using namespace tessel::app;
using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

namespace {

// Goes from folder text to path entry to path id, and gives 0 when the folder cannot be turned
// into an entry.
t_pathid idOf(const std::string &folder) {
    t_pathentry e;
    if (pathentry_fromfolder(&e, folder.c_str()) != 0) return 0;
    return path_id_ensure(&e);
}
bool listed(const std::string &folder) { return tessel::files::searchListNode(idOf(folder)) != nullptr; }

// The row travels as a pointer-sized value and the answers come back through two out parameters.
// Both start at -1, so a viewer that writes nothing cannot be mistaken for one that answers 0.
t_atom_long editor(t_object *viewer, const char *selector, t_atom_long row, t_atom_long *options = nullptr) {
    t_atom_long kind = -1, opts = -1;
    object_method(viewer, gensym(selector), reinterpret_cast<void *>(row), &kind, &opts);
    if (options) *options = opts;
    return kind;
}

// The message takes a row, an atom count and the atoms; the count is always 1 here and is widened
// to pointer size like the row.
void setValue(t_object *viewer, const char *selector, t_atom_long row, t_atom value) {
    object_method(viewer, gensym(selector), reinterpret_cast<void *>(row), reinterpret_cast<void *>(t_atom_long(1)),
                  &value);
}

class FilePreferencesWindow : public ::testing::Test {
protected:
    // Order matters: the window manager atoms and the program's own toolkit hold come before this
    // suite's hold, and the interface file is read last.
    static void SetUpTestSuite() {
        tessel::platform::ensureWindowManagerAtoms();
        // The program's own toolkit start, held to its end: this suite's
        // hold then never shuts the toolkit down under later suites.
        tessel::test::haveDisplay();
        gui_ = new juce::ScopedJuceInitialiser_GUI;
        // The window's toolbar group, as the interface file defines it.
        static tessel::test::Tree interface("fp_interface");
        // The toolbar group's id ties these commands to the window. Their target is "owner", so a
        // click ends up at the controller, which the last test checks as the view's owner.
        interface.put("tesselinterface.json", R"({"interface": {
          "commands": [{"message": "addpath", "label": "Add Path", "target": "owner"},
                       {"message": "removepath", "label": "Remove Path", "target": "owner"},
                       {"message": "listpaths", "label": "List Paths", "target": "owner"},
                       {"message": "revealinfinder", "label": "Show in Folder", "target": "owner"}],
          "toolbars": [{"id": "fp_tools", "commands": ["addpath", "removepath", "-", "listpaths", "revealinfinder"]}],
          "toolbargroups": [{"id": "filepreferenceswindow", "toptoolbar": "fp_tools"}]}})");
        jmenu_interface_fromfile("tesselinterface.json", interface.id());
    }
    static void TearDownTestSuite() {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override {
        // Slots are global, so what an earlier suite left in them would change the row counts the
        // tests expect. With slot 5 as the last one filled, the viewer shows five rows.
        tessel::files::resetPathSlots();
        std::filesystem::create_directories(folder.path() / "a" / "sub");
        std::filesystem::create_directories(folder.path() / "b");
        a = (folder.path() / "a").string();
        b = (folder.path() / "b").string();
        // Slot 5, the first the user may edit.
        path_setprefstring(PATHPREF_SLOT, 5, gensym(a.c_str()), 0, gensym("mine"));
        controller = filePreferencesNew();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        // The controller goes first, then both folders leave the search list whether or not the
        // test put them there. A test that lists any other folder has to remove it itself.
        object_free(controller);
        for (const std::string &f : {a, b}) searchpath_removebyname(f.c_str());
        tessel::files::resetPathSlots();
    }
    // Asked for anew at each use, because the viewer exists only while the window is open: after
    // closing, this is null.
    t_object *viewer() const { return filePreferencesViewer(controller); }

    TempFolder folder{"file-preferences"};
    std::string a, b;
    t_object *controller = nullptr;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *FilePreferencesWindow::gui_ = nullptr;

} // namespace

TEST_F(FilePreferencesWindow, TheViewerAnswersCellsAndEditorsPerSlot) {
    filepreferences_show(controller);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewerRows(viewer()), 5);
    EXPECT_EQ(viewerCellText(viewer(), "slot", 5), "5");
    EXPECT_EQ(viewerCellText(viewer(), "name", 5), "mine");
    EXPECT_EQ(viewerCellText(viewer(), "path", 5), a);
    EXPECT_EQ(viewerCellText(viewer(), "path", 2), "<none>");
    EXPECT_EQ(viewerCellText(viewer(), "other", 5), "");

    // Rows count from 1 and match the slot numbers. The name and path cells answer kind 0 in
    // read-only slots and 2 in slot 5, while the subfolders cell answers 1 for both sorts of slot.
    struct Case {
        const char *selector;
        t_atom_long row, kind, options;
    } cases[] = {
        {"name_rowcomponent", 4, 0, 0},  {"path_rowcomponent", 1, 0, 0},      // read-only slots
        {"name_rowcomponent", 5, 2, 1},  {"path_rowcomponent", 5, 2, 25},
        {"recursive_rowcomponent", 1, 1, 0}, {"recursive_rowcomponent", 5, 1, 0},
    };
    for (const Case &c : cases) {
        t_atom_long options = -1;
        EXPECT_EQ(editor(viewer(), c.selector, c.row, &options), c.kind) << c.selector << " " << c.row;
        EXPECT_EQ(options, c.options) << c.selector << " " << c.row;
    }

    // Edits: a folder typed into the path cell joins the search list; the
    // subfolders flag rebuilds it; read-only slots and wrong values change
    // nothing.
    t_atom v;
    atom_setsym(&v, gensym(b.c_str()));
    // The new folder replaces the old one: b enters the search list and a leaves it in the same
    // step.
    setValue(viewer(), "path_setvalue", 5, v);
    EXPECT_TRUE(listed(b));
    EXPECT_FALSE(listed(a));
    setValue(viewer(), "path_setvalue", 2, v);
    EXPECT_EQ(viewerCellText(viewer(), "path", 2), "<none>");
    // Capturing starts here, so the two messages checked below can come only from the edits of the
    // wrong type.
    ConsoleCapture console;
    atom_setlong(&v, 7);
    // A number sent to the name cell is refused with a message, and the old name "mine" stays.
    setValue(viewer(), "name_setvalue", 5, v);
    EXPECT_TRUE(console.contains("name_setvalue: expected a text"));
    EXPECT_EQ(viewerCellText(viewer(), "name", 5), "mine");
    atom_setsym(&v, gensym("x"));
    setValue(viewer(), "recursive_setvalue", 5, v);
    EXPECT_TRUE(console.contains("recursive_setvalue: expected a number"));
}

TEST_F(FilePreferencesWindow, CommandsAddAndRemoveSlotsAsTheSelectionAllows) {
    filepreferences_show(controller);
    // Nothing is selected yet: adding needs no selection, removing does.
    EXPECT_TRUE(filePreferencesEnabled(controller, "addpath"));
    EXPECT_FALSE(filePreferencesEnabled(controller, "removepath"));
    viewerSelect(viewer(), 3);
    EXPECT_FALSE(filePreferencesEnabled(controller, "removepath")); // read-only
    EXPECT_TRUE(filePreferencesEnabled(controller, "revealinfinder"));

    EXPECT_TRUE(filePreferencesCommand(controller, "addpath"));
    // The new slot follows the last one, so 5 rows become 6, and its default name carries the slot
    // number.
    EXPECT_EQ(viewerRows(viewer()), 6);
    EXPECT_EQ(viewerCellText(viewer(), "name", 6), "userpath_6");
    // Removing the last slot removes its row; removing another empties it.
    viewerSelect(viewer(), 6);
    EXPECT_TRUE(filePreferencesCommand(controller, "removepath"));
    EXPECT_EQ(viewerRows(viewer()), 5);
    // Slot 6 comes back so that slot 5 is no longer the last one; removing it then has to empty
    // the slot instead of dropping the row.
    filePreferencesCommand(controller, "addpath");
    t_atom v;
    atom_setsym(&v, gensym(b.c_str()));
    setValue(viewer(), "path_setvalue", 5, v);
    ASSERT_TRUE(listed(b));
    viewerSelect(viewer(), 5);
    EXPECT_TRUE(filePreferencesCommand(controller, "removepath"));
    EXPECT_EQ(viewerRows(viewer()), 6);
    // The path is cleared and its folder leaves the search list, but the slot keeps its name.
    EXPECT_EQ(viewerCellText(viewer(), "path", 5), "<none>");
    EXPECT_EQ(viewerCellText(viewer(), "name", 5), "mine");
    EXPECT_FALSE(listed(b));
    // Without a "workspace" class revealing does nothing, quietly.
    ConsoleCapture console;
    EXPECT_TRUE(filePreferencesCommand(controller, "revealinfinder"));
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

// A menu update asks through a 32-bit slot and reads the returned answer;
// the controller must answer that way and write no further than the slot.
TEST_F(FilePreferencesWindow, MenuUpdatesReadTheAnswerAndTheSlotStaysInBounds) {
    filepreferences_show(controller);
    // Fetches the bare function so that it can be called with exactly the types a menu update
    // uses, a 32-bit slot and a returned long.
    method m = object_method_direct_getmethod(controller, gensym("updatecommand"));
    ASSERT_NE(m, nullptr);
    using UpdateFn = long (*)(t_object *, t_symbol *, int32_t *);
    // The guard sits directly behind the slot, so a 64-bit write through the slot's address would
    // overwrite it. The slot starts at -7, which is neither of the two valid answers.
    struct {
        int32_t slot = -7;
        int32_t guard = 0x5a5a5a5a;
    } ask;
    EXPECT_EQ(reinterpret_cast<UpdateFn>(m)(controller, gensym("addpath"), &ask.slot), 1);
    EXPECT_EQ(ask.slot, 1);
    // The answer has to be stored even when it is 0: the slot still holds 1 from the call before.
    EXPECT_EQ(reinterpret_cast<UpdateFn>(m)(controller, gensym("removepath"), &ask.slot), 0); // nothing selected
    EXPECT_EQ(ask.slot, 0);
    EXPECT_EQ(ask.guard, 0x5a5a5a5a);
    filePreferencesClose(controller);
}

TEST_F(FilePreferencesWindow, TheWindowOpensShowsTheSlotsAnswersClicksAndCloses) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    filepreferences_show(controller);
    FilePreferencesView *view = filePreferencesView(controller);
    ASSERT_NE(view, nullptr);
    // The view is nested inside the patcher window, so the window is reached from the view as its
    // top-level component.
    auto *window = dynamic_cast<juce::DocumentWindow *>(view->getTopLevelComponent());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getName(), "File Preferences");
    // Gives the message loop 50 ms, so the table can lay itself out before its rows and cells are
    // read.
    runFor(50);
    EXPECT_EQ(view->table().getNumRows(), 5);
    EXPECT_EQ(view->table().getHeader().getColumnName(FilePreferencesView::kRecursive), "Subfolders");
    // Read-only slots draw their texts; slot 5 has editors.
    EXPECT_EQ(view->cellComponent("name", 4), nullptr);
    auto *name = dynamic_cast<juce::Label *>(view->cellComponent("name", 5));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), "mine");

    // A click on the Subfolders box of slot 5 adds the folder's subfolders.
    auto *toggle = dynamic_cast<juce::ToggleButton *>(view->cellComponent("recursive", 5));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->getToggleState());
    // triggerClick only posts the click, so the message loop has to run before the slot's flags
    // are read.
    toggle->triggerClick();
    runFor(100);
    t_atom_long flags = 0;
    pathslot_getflags(nullptr, 5, &flags);
    EXPECT_EQ(flags, 1);
    // The set-up made a/sub but did not list it; it gets here through the flag alone.
    EXPECT_TRUE(listed(a + "/sub"));

    // Typing a folder into the path cell takes it at once.
    auto *path = dynamic_cast<juce::Label *>(view->cellComponent("path", 5));
    ASSERT_NE(path, nullptr);
    path->showEditor();
    ASSERT_NE(path->getCurrentTextEditor(), nullptr);
    path->getCurrentTextEditor()->setText(juce::String::fromUTF8(b.c_str()), false);
    // Passing false keeps the typed text: closing the editor this way commits it, while true would
    // throw it away.
    path->hideEditor(false);
    EXPECT_TRUE(listed(b));
    EXPECT_FALSE(listed(a));

    // A folder dropped on the path cell of slot 5 becomes its folder; a
    // file, or a drop on a read-only row, is not taken.
    auto &table = view->table();
    // The table counts rows from 0, so row 4 is slot 5, and row 1 further down is slot 2.
    auto pathCell = table.getCellPosition(FilePreferencesView::kPath, 4, true);
    // Drops are given in the view's coordinates, so the centre of the cell is converted from the
    // table's.
    auto drop = view->getLocalPoint(&table, pathCell.getCentre());
    EXPECT_FALSE(view->isInterestedInFileDrag({juce::String::fromUTF8((folder.path() / "b" / "x.txt").c_str())}));
    // The folder has to exist on disk before it is offered; the x.txt path above names no folder
    // and is refused.
    std::filesystem::create_directories(folder.path() / "c");
    std::string c = (folder.path() / "c").string();
    auto readOnly = view->getLocalPoint(&table, table.getCellPosition(FilePreferencesView::kPath, 1, true).getCentre());
    // Calls the drop directly, without asking for interest first, so it has to be the row under
    // the pointer that turns it down.
    view->filesDropped({juce::String::fromUTF8(c.c_str())}, readOnly.x, readOnly.y);
    EXPECT_FALSE(listed(c));
    ASSERT_TRUE(view->isInterestedInFileDrag({juce::String::fromUTF8(c.c_str())}));
    view->filesDropped({juce::String::fromUTF8(c.c_str())}, drop.x, drop.y);
    EXPECT_TRUE(listed(c));
    EXPECT_FALSE(listed(b));
    EXPECT_EQ(viewerCellText(viewer(), "path", 5), c);
    // TearDown removes a and b but does not know c, which would otherwise stay in the search list
    // for later tests.
    searchpath_removebyname(c.c_str());

    // The window's toolbar carries the controller's commands; Add Path
    // adds a row.
    juce::Button *add = tessel::test::toolbarButton(*window, "addpath");
    ASSERT_NE(add, nullptr);
    for (const char *command : {"removepath", "listpaths", "revealinfinder"})
        EXPECT_NE(tessel::test::toolbarButton(*window, command), nullptr) << command;
    EXPECT_TRUE(add->isEnabled());
    add->triggerClick();
    // The click is posted, so the sixth row appears only after the loop has run.
    runFor(100);
    EXPECT_EQ(view->table().getNumRows(), 6);
    // Selecting a read-only row leaves Remove Path greyed; the selection
    // tells the toolbar at once.
    juce::Button *remove = tessel::test::toolbarButton(*window, "removepath");
    // No runFor follows the selection: the button's state has to change within the call itself.
    // Row 1 is slot 2, which is read-only, and row 5 is the slot just added.
    view->table().selectRow(1);
    EXPECT_FALSE(remove->isEnabled());
    view->table().selectRow(5);
    EXPECT_TRUE(remove->isEnabled());
    // Remove Path clears the last slot, whose row goes.
    remove->triggerClick();
    runFor(100);
    EXPECT_EQ(view->table().getNumRows(), 5);
    EXPECT_FALSE(remove->isEnabled()) << "no row is selected any more";
    // Puts slot 6 back, so that the reopened window has something to show beyond the five rows of
    // the set-up.
    add->triggerClick();
    runFor(100);
    EXPECT_EQ(view->table().getNumRows(), 6);

    // The close box closes the window; showing it again builds a new one.
    // Another patcher window stays open meanwhile, as the program's own
    // would: closing the last one would quit.
    t_object *other = jpatcher_new_untitled();
    ASSERT_NE(other, nullptr);
    // The window and its view are gone after this, so the pointers taken above are not used again
    // and the view is asked for anew.
    window->closeButtonPressed();
    EXPECT_FALSE(filePreferencesIsOpen(controller));
    EXPECT_EQ(filePreferencesView(controller), nullptr);
    filepreferences_show(controller);
    ASSERT_NE(filePreferencesView(controller), nullptr);
    // Six rows in a new window show that the slots, and not the closed window, hold the data.
    EXPECT_EQ(filePreferencesView(controller)->table().getNumRows(), 6);
    filePreferencesClose(controller);
    object_free(other);
}

TEST_F(FilePreferencesWindow, TheSubfoldersBoxOfAReadOnlySlotKeepsShowingItsFlag) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    filepreferences_show(controller);
    FilePreferencesView *view = filePreferencesView(controller);
    ASSERT_NE(view, nullptr);
    runFor(50);
    t_atom_long before = 0;
    // The flag is read from the slot and not assumed, since the test holds whether it is set or
    // clear.
    pathslot_getflags(nullptr, 1, &before);
    auto *toggle = dynamic_cast<juce::ToggleButton *>(view->cellComponent("recursive", 1));
    ASSERT_NE(toggle, nullptr);
    ASSERT_EQ(toggle->getToggleState(), before != 0);
    // A toggle button can flip its own picture on a click even if the slot refuses the change, so
    // both the slot and the box are checked afterwards.
    toggle->triggerClick();
    runFor(50);
    t_atom_long after = 0;
    pathslot_getflags(nullptr, 1, &after);
    EXPECT_EQ(after, before);
    // The cell is asked for its component again, so the check is on what the table shows now, even
    // if it replaced the component.
    toggle = dynamic_cast<juce::ToggleButton *>(view->cellComponent("recursive", 1));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getToggleState(), before != 0);
    filePreferencesClose(controller);
}

TEST_F(FilePreferencesWindow, SlotsFilledByMessageShowInTheOpenWindow) {
    filepreferences_show(controller);
    ASSERT_EQ(viewerRows(viewer()), 5);
    t_atom av[3];
    // The message carries the slot number, the folder and the name. Filling slot 7 takes the rows
    // from 5 straight to 7, with slot 6 as an empty row between.
    atom_setlong(&av[0], 7);
    atom_setsym(&av[1], gensym(b.c_str()));
    atom_setsym(&av[2], gensym("seven"));
    // Sent to the tessel object and not to the controller, so the open window has to learn of the
    // change by itself.
    typedmess(static_cast<t_object *>(gensym("tessel")->s_thing), gensym("setsearchpath_nonrecursive"), 3, av);
    EXPECT_EQ(viewerRows(viewer()), 7);
    EXPECT_EQ(viewerCellText(viewer(), "name", 7), "seven");
    EXPECT_TRUE(listed(b));
    // The view can be null while the viewer still answers, so the table is checked only if there
    // is one.
    if (FilePreferencesView *view = filePreferencesView(controller)) {
        EXPECT_EQ(view->table().getNumRows(), 7);
    }
}

TEST_F(FilePreferencesWindow, TheWindowIsALockedPatcherHoldingTheViewerBox) {
    filepreferences_show(controller);
    t_object *box = viewer();
    ASSERT_NE(box, nullptr);
    // The viewer is a box in a patcher, so the path from box to patcher to view below uses the
    // ordinary patcher calls.
    EXPECT_EQ(object_classname(box), gensym("fpviewer"));
    t_object *patcher = jbox_get_patcher(box);
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_classname(patcher), gensym("jpatcher"));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    EXPECT_EQ(jpatcher_get_firstobject(patcher), box) << "the one box";
    // First box is the viewer and nothing follows it, which together prove it is alone in the
    // patcher.
    EXPECT_EQ(jbox_get_nextobject(box), nullptr);
    t_object *view = jpatcher_get_firstview(patcher);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(object_attr_getobj(view, gensym("owner")), controller) << "the view's commands reach the controller";
    if (FilePreferencesView *table = filePreferencesView(controller)) {
        // On a display the table stands inside the box's component.
        EXPECT_NE(table->getParentComponent(), nullptr);
            }
    filePreferencesClose(controller);
    // Closing has to take the viewer box away with the patcher, so the controller must not hand
    // out the old pointer.
    EXPECT_EQ(viewer(), nullptr);
}

