/*
 * Drives the Preferences window and the single inspector behind it by sending messages to the
 * global tessel object, then reads the results back from preferences, the data view, JUCE
 * components, registered tables or the console. The tests on the PreferencesWindow fixture share
 * one JUCE start and one toolbar definition, both set up once, and skip when there is no primary
 * display. Edits reach a row as a begin, value and end call on the value column, the same way a
 * table cell sends them. Preferences and the tessel object are global, so the tests that change
 * their settings put the old values back before they end.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/preferences_internal.h"
#include "app/preferences_window.h"
#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_record.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/single_inspector.h"
#include "files/files_support.h"
#include "graphics/gui_support.h"
#include "platform/document_opener.h"
#include "platform/window_manager_atoms.h"
#include "app/menu_support.h"
#include "app/window_toolbar_support.h"
#include "tessel/app/toolbar.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/memory.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "support/console_capture.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/sysmenu.h"
#include "uikit/font_panel.h"
#include "app/tessel_support.h"

using tessel::test::ConsoleCapture;
using tessel::test::ScopedAppFolders;
using tessel::test::Tree;
using tessel::test::runFor;

namespace {

using tessel::test::tesselOb;

// The Preferences window: the single inspector of tessel and its parts.
t_object *prefsInspector() { return tessel::inspector::singleInspectorOf(tesselOb()); }
// This helper and the two after it look the inspector up afresh on each call, so they follow a
// window that was closed and opened again. After a close the patcher and box lookups give null,
// which the tests use as the sign that the window is gone.
t_object *prefsPatcher() { return tessel::inspector::singleInspectorPatcher(prefsInspector()); }
t_inspector *prefsBox() { return tessel::inspector::inspectorOf(tessel::inspector::singleInspectorBox(prefsInspector())); }
void closePrefs() { tessel::inspector::singleInspectorClose(prefsInspector()); }

// The method answers by writing through the pointer it is given, not by its return value. s starts
// as null, so a method that writes nothing yields "(null)" and a readable mismatch; building a
// std::string from a null pointer would be undefined.
std::string symAnswer(const char *selector) {
    t_symbol *s = nullptr;
    object_method(tesselOb(), gensym(selector), &s);
    return s ? s->s_name : "(null)";
}

TEST(PreferencesWindowMethods, TheClassOfTesselAnswersTheInspector) {
    struct Case {
        const char *selector, *answer;
    } cases[] = {{"inspector_title", "Preferences"},
                 {"inspector_clueclass", "tessel"},
                 {"inspector_toolbarid", "preferenceswindow"},
                 {"inspector_getcommontabname", "Patching"}};
    for (const Case &c : cases) EXPECT_EQ(symAnswer(c.selector), c.answer) << c.selector;
    // The start values differ from every expected number. Had they been zero, the two zeros of the
    // expected rectangle would match even if the method wrote nothing.
    double r[4] = {-1, -1, -1, -1};
    object_method(tesselOb(), gensym("inspector_rect"), r, r + 1, r + 2, r + 3);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 640, 360}));
    // The three answers are names of attributes, not a font itself; whoever asks must then read
    // those attributes to get the values.
    t_symbol *font[3] = {};
    object_method(tesselOb(), gensym("inspector_fontattr"), font, font + 1, font + 2);
    EXPECT_EQ(font[0], gensym("default_fontname"));
    EXPECT_EQ(font[1], gensym("default_fontsize"));
    EXPECT_EQ(font[2], gensym("default_fontface"));
    // The answer here is the return value, so the method is fetched as a bare pointer and called
    // directly. The cast is unchecked: its parameter list and return type have to be kept in step
    // with the method by hand.
    method enable = object_method_direct_getmethod(tesselOb(), gensym("command_enable"));
    ASSERT_NE(enable, nullptr);
    auto ask = reinterpret_cast<t_atom_long (*)(t_object *, t_symbol *)>(enable);
    EXPECT_EQ(ask(tesselOb(), gensym("showprefsfolder")), 1);
    EXPECT_EQ(ask(tesselOb(), gensym("preferences")), 0);
}

// The desktop's opener replaced by a script that writes down what it got.
class RecordingOpener {
public:
    RecordingOpener() : tree_("prefs_opener") {
        // Quoting "$1" keeps a folder name with blanks as one argument, and printf '%s' adds no
        // newline, so the recorded text can be compared with the folder's path exactly.
        tree_.put("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + tree_.file("opened.txt") + "'\n");
        // The script needs execute permission to be started by its path, and writing a text file
        // does not normally give it.
        std::filesystem::permissions(tree_.path() / "opener.sh", std::filesystem::perms::owner_all);
        tessel::platform::setDesktopOpener(tree_.file("opener.sh"));
    }
    // Members are destroyed after this body runs, so the opener setting is changed while the
    // script still exists and never names a script whose tree has gone.
    ~RecordingOpener() { tessel::platform::setDesktopOpener(""); }
    std::string opened() const {
        // The script may still be running when the message returns, so this polls up to 100 times
        // at 20 ms, about two seconds in all. It waits for content and not just for the file,
        // because the shell creates the file before printf fills it. If nothing arrives in time
        // the result is an empty string.
        for (int i = 0; i < 100 && tree_.read("opened.txt").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return tree_.read("opened.txt");
    }

private:
    Tree tree_;
};

std::string preferencesFolderText() {
    t_pathid folder = 0;
    char text[MAX_PATH_CHARS] = "";
    // A return of 0 counts as success here. On any other result text keeps its initial empty
    // value, and that is what the caller gets.
    if (preferences_path(nullptr, 1, &folder) == 0) path_toabsolutesystempath(folder, "", text);
    return text;
}

TEST(PreferencesWindowMethods, ShowPrefsFolderHandsTheFolderToTheFileBrowser) {
    // The recorder has to be in place before the message is sent, and it must live until opened()
    // has read the file, because its tree holds both the script and the record.
    RecordingOpener opener;
    object_method(tesselOb(), gensym("showprefsfolder"));
    EXPECT_EQ(opener.opened(), preferencesFolderText());
}

// The global name inside the text is what openedAs looks for later, so the two must stay the same.
const char *kEditor = R"({"patcher": {"fileversion": 1, "globalpatchername": "pw_colors", "boxes": [], "lines": []}})";

// Finds an open patcher by its global name in a registered table. A missing table and a missing
// entry both give null, so a check that nothing was opened also holds when no table has been made
// yet.
t_object *openedAs(const char *globalName) {
    auto *table = static_cast<t_hashtab *>(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")));
    t_object *p = nullptr;
    if (!table || hashtab_lookup(table, gensym(globalName), &p) != KERNEL_ERR_NONE) return nullptr;
    return p;
}

// The atoms are taken by value so that a braced list can be passed and data() still gives the
// writable pointer typedmess is handed.
void editor(std::vector<t_atom> atoms) {
    typedmess(tesselOb(), gensym("editor"), int16_t(atoms.size()), atoms.data());
}

TEST(PreferenceEditors, TheFolderListsPatchersWithAnEllipsisAndOpensTheChosenOne) {
    // Four files go in and one item is expected out. The name with a leading dot, the file in the
    // subfolder and Audio Status are all left out, while Colors.tesselpat is listed as
    // "Colors...", with the dots in place of its extension.
    Tree tree("prefeditors_test");
    tree.put("app/preference-editors/Audio Status.tesselpat", kEditor);
    tree.put("app/preference-editors/Colors.tesselpat", kEditor);
    tree.put("app/preference-editors/.Hidden.tesselpat", kEditor);
    tree.put("app/preference-editors/more/Inner.tesselpat", kEditor);
    ScopedAppFolders folders(tree.id("app"), tree.id("app/resources"));
    t_jcommand *c = tessel::test::makeCommand("editor", "Editors", "tessel", "tessel", "listeditors");
    t_jmenu *menu = tessel::test::makeMenu("pw_editors", "Editors");
    object_method(tesselOb(), gensym("listeditors"), menu, c);
    EXPECT_EQ(tessel::test::menuItemTexts(menu), (std::vector<std::string>{"Colors..."}));
    // The id is copied out of the item before the menu is filled again. The second listing must
    // still show a single item, which proves that listing replaces the old items and does not
    // append to them.
    long first = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0))->id;
    object_method(tesselOb(), gensym("listeditors"), menu, c);
    EXPECT_EQ(tessel::test::menuItemTexts(menu), (std::vector<std::string>{"Colors..."}));
    long second = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0))->id;
    t_atom a[2];
    atom_setsym(a, gensym("Colors..."));
    {
        ConsoleCapture console;
        atom_setlong(a + 1, first); // an id of the listing before: only the message
        editor({a[0], a[1]});
        // The message carries the id in lower-case hexadecimal, so the expected text is built from
        // the real id: an id of 255 would read "cmd ff". A fixed text would not do, since the id
        // is only known at run time.
        char expected[64];
        std::snprintf(expected, sizeof expected, "prefeditors_fromcmd cmd %lx", first);
        EXPECT_TRUE(console.mentions(expected));
        EXPECT_EQ(openedAs("pw_colors"), nullptr);
    }
    {
        ConsoleCapture console;
        editor({a[0]}); // too few atoms: nothing at all
        atom_setsym(a + 1, gensym("nine"));
        editor({a[0], a[1]});
        // Both checks cover the two calls above together: neither the short message nor the one
        // with a symbol as id may get as far as the report for an outdated id, and the symbol must
        // bring its own complaint.
        EXPECT_FALSE(console.mentions("prefeditors_fromcmd"));
        EXPECT_TRUE(console.mentions("editor: the item id must be a number"));
    }
    // The id from the latest listing is the one that works. It is sent with the same item text as
    // the refused one, so the id alone makes the difference.
    atom_setlong(a + 1, second);
    editor({a[0], a[1]});
    t_object *opened = openedAs("pw_colors");
    ASSERT_NE(opened, nullptr);
    // Frees the patcher the editor message opened, so that "pw_colors" does not stay open for the
    // tests that follow.
    object_free(opened);
}

// Holds the toolkit for the whole suite and not for each test: gui_ is created before the first
// test and deleted after the last, so windows and single inspectors in different tests run on the
// same JUCE start.
class PreferencesWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tessel::platform::ensureWindowManagerAtoms();
        // The program's own toolkit start, held to its end: this suite's
        // hold then never shuts the toolkit down under later suites.
        tessel::test::haveDisplay();
        gui_ = new juce::ScopedJuceInitialiser_GUI;
        // The window's toolbar group, as the interface file defines it.
        static Tree interface("prefs_interface");
        // The group id "preferenceswindow" is the text tessel answers to inspector_toolbarid,
        // which links this toolbar to the window. "pw_nothing" is named in the toolbar but has no
        // entry among the commands. The tree is a function-level static, so its files stay until
        // the program ends.
        interface.put("tesselinterface.json", R"({"interface": {
          "commands": [{"message": "showprefsfolder", "label": "Show Preferences Folder", "target": "owner"}],
          "toolbars": [{"id": "pw_tools", "commands": ["showprefsfolder", "-", "pw_nothing"]}],
          "toolbargroups": [{"id": "preferenceswindow", "toptoolbar": "pw_tools"}]}})");
        jmenu_interface_fromfile("tesselinterface.json", interface.id());
    }
    static void TearDownTestSuite() {
        // The window goes first because its components need JUCE still running; the hold is
        // released only after that.
        closePrefs();
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *PreferencesWindow::gui_ = nullptr;

// A value typed or chosen in the value cell of a row, as the cell sends it:
// bracketed by the begin and end change of the value column.
void editValue(t_inspector *box, const char *name, const char *text) {
    t_attreditor *row = tessel::inspector::inspector_rowfor(box, gensym(name));
    // ASSERT_NE returns from this helper only. A missing row is recorded as a failure, but the
    // calling test goes on with its next checks.
    ASSERT_NE(row, nullptr) << name;
    t_jcolumn *value = jdataview_getnamedcolumn(box->dv, gensym("value"));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Starting from a zero count and a null pointer, the parser allocates the atoms itself, hence
    // the sysmem_freeptr at the end. As the text is parsed, "150" arrives as a number; a path with
    // blanks is not sent this way, and ATypedFolderKeepsItsBlanks builds its single symbol itself.
    atom_setparse(&ac, &av, text);
    tessel::dataview::sendBeginChange(box->dv, value, row);
    tessel::dataview::sendValue(box->dv, value, row, ac, av);
    tessel::dataview::sendEndChange(box->dv, value, row, false);
    sysmem_freeptr(av);
}

// Returns what the cell displays and not the stored value, so numbers are compared as text, such
// as "96". The text is limited to the 512 bytes of the buffer.
std::string cellText(t_inspector *box, const char *column, const char *name) {
    char text[512] = "";
    tessel::dataview::cellText(box->dv, gensym(column), tessel::inspector::inspector_rowfor(box, gensym(name)), text,
                               sizeof text);
    return text;
}

std::vector<std::string> sectionNames(t_inspector *box) {
    std::vector<std::string> out;
    // The index runs over all sections, but only those with at least one row contribute a name, so
    // an empty category does not show up in the result.
    for (t_atom_long i = 0, n = jdataview_getnumsections(box->dv); i < n; ++i)
        if (t_atom_long rows = jdataview_section_getnumrows(jdataview_getnthsection(box->dv, i)); rows > 0)
            out.emplace_back(jdataview_section_getname(jdataview_getnthsection(box->dv, i))->s_name);
    return out;
}

TEST_F(PreferencesWindow, OpensOnTesselShowsThePreferencesAnswersEditsAndCloses) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    // Another window stays open, as the program's own would: closing the
    // last one would quit.
    t_object *other = jpatcher_new_untitled();
    ASSERT_NE(other, nullptr);
    typedmess(tesselOb(), gensym("preferences"), 0, nullptr);
    ASSERT_NE(prefsPatcher(), nullptr);
    // The window is a locked patcher holding an inspector box on tessel,
    // whose views show its data view.
    t_object *patcher = prefsPatcher();
    EXPECT_EQ(object_classname(patcher), gensym("jpatcher"));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    t_inspector *box = prefsBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(jbox_get_varname(&box->box.b_ob), gensym("insp"));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // With ac and av zeroed the call supplies the array, which is freed below once read. Its
    // single atom holds the inspected object's address as an integer, hence the cast through
    // intptr_t in the comparison.
    ASSERT_EQ(object_attr_getvalueof(box, gensym("inspectees"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), t_atom_long(intptr_t(tesselOb())));
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getlong(box, gensym("boxtarget")), 0);
    t_object *view0 = jpatcher_get_firstview(patcher);
    ASSERT_NE(view0, nullptr);
    EXPECT_EQ(object_attr_getobj(view0, gensym("owner")), prefsInspector());
    EXPECT_EQ(object_attr_getsym(view0, gensym("toolbarid")), gensym("preferenceswindow"));
    auto *table = static_cast<juce::Component *>(jdataview_getcomponent(box->dv, view0));
    ASSERT_NE(table, nullptr);
    // The table's topmost parent is taken and cast, so this fails both when the table was never
    // put in a window and when it sits in something other than a document window.
    auto *window = dynamic_cast<juce::DocumentWindow *>(table->getTopLevelComponent());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_EQ(window->getName(), "Preferences");
    runFor(50);
    // 640 is the width tessel gives in its answer to inspector_rect, so the two numbers have to
    // change together.
    EXPECT_EQ(table->getWidth(), 640) << "the table fills the window's width";
    // The inspector was customised by the class of tessel; its rows look
    // their clues up in tessel's class; the common tab is "Patching".
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("name_width")), 336.0);
    EXPECT_EQ(object_attr_getsym(box, gensym("clueclass")), gensym("tessel"));
    EXPECT_EQ(object_attr_getlong(box, gensym("cluelookupattr")), 1);
    t_symbol *common = nullptr;
    object_method(prefsInspector(), gensym("getcommontabname"), &common);
    EXPECT_EQ(common, gensym("Patching"));

    // One section per category, in byte order.
    const std::vector<std::string> categories = sectionNames(box);
    // Only three names are looked for, so adding further categories does not break the test. The
    // sort check below compares std::string bytes, which puts "Files and Folders" before
    // "Patching" and "Patching" before "Scheduler".
    for (const char *c : {"Patching", "Scheduler", "Files and Folders"})
        EXPECT_NE(std::find(categories.begin(), categories.end(), c), categories.end()) << c;
    EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end()));
    EXPECT_EQ(tessel::inspector::inspector_rowfor(box, gensym("showpatcherstyle")), nullptr)
        << "invisible preferences are not shown";
    // Inside each category the rows come in the order the preferences were
    // defined (the file's order too), not in the class table's.
    {
        const std::vector<t_symbol *> &defined = tessel::app::preferenceDefinitionOrder();
        // Gives a preference's position in the definition order. A name not in that list gets the
        // list's size, a position after all the defined ones.
        auto place = [&defined](t_symbol *s) { return std::find(defined.begin(), defined.end(), s) - defined.begin(); };
        t_rowref *rows = jdataview_getallrows(box->dv);
        ASSERT_NE(rows, nullptr);
        std::vector<t_attreditor *> order;
        // The array ends with a null entry instead of coming with a count. The row pointers are
        // copied out because the array itself is the caller's to free.
        for (t_rowref *r = rows; *r; ++r) order.push_back(static_cast<t_attreditor *>(*r));
        sysmem_freeptr(rows);
        // Without a minimum number of rows the loop below could pass having compared nothing.
        ASSERT_GT(order.size(), 10u);
        for (size_t i = 1; i < order.size(); ++i) {
            // Only neighbours of the same category are compared, which is enough to order a whole
            // run. Rows at positions 3, 7, 12 pass; 3, 12, 7 fail at the second pair. Where one
            // category ends and the next begins, the position may drop.
            if (tessel::inspector::attreditor_getcategory(order[i - 1]) !=
                tessel::inspector::attreditor_getcategory(order[i]))
                continue;
            EXPECT_LT(place(order[i - 1]->name), place(order[i]->name))
                << order[i - 1]->name->s_name << " before " << order[i]->name->s_name;
        }
    }

    // An on/off row shows a check box and sets the preference.
    t_attreditor *toggle = tessel::inspector::inspector_rowfor(box, gensym("prioritizepatchlines"));
    ASSERT_NE(toggle, nullptr);
    t_atom_long kind = 0, options = 0;
    tessel::inspector::inspector_getrowcomponent(box, toggle, &kind, &options, nullptr);
    EXPECT_EQ(kind, 1);
    int8_t before = preferences_getchar("prioritizepatchlines");
    // The edit goes to the opposite of the current state and then back, so it is a real change
    // whichever way the preference started, and it ends as it was. Starting from 1, "0" is sent
    // and 0 expected, then "1" and 1.
    editValue(box, "prioritizepatchlines", before ? "0" : "1");
    EXPECT_EQ(preferences_getchar("prioritizepatchlines"), before ? 0 : 1);
    editValue(box, "prioritizepatchlines", before ? "1" : "0");
    EXPECT_EQ(preferences_getchar("prioritizepatchlines"), before);

    // A choice of a menu and a typed number.
    EXPECT_EQ(cellText(box, "value", "export_dpi"), "96");
    editValue(box, "export_dpi", "150");
    EXPECT_EQ(preferences_getlong("export_dpi"), 150);
    EXPECT_EQ(cellText(box, "value", "wiggletime"), "350");
    editValue(box, "wiggletime", "420");
    EXPECT_EQ(preferences_getlong("wiggletime"), 420);
    // Values set elsewhere show at once.
    preferences_setlong("wiggletime", 350);
    preferences_setlong("export_dpi", 96);
    EXPECT_EQ(cellText(box, "value", "wiggletime"), "350");
    EXPECT_EQ(cellText(box, "value", "export_dpi"), "96");

    // The window's toolbar button goes to the single inspector, which
    // forwards it to tessel.
    {
        RecordingOpener opener;
        juce::Button *show = tessel::test::toolbarButton(*window, "showprefsfolder");
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->isEnabled()) << "tessel enables the command";
        // triggerClick posts the click instead of carrying it out at once, so the message loop has
        // to run before the result is read. opened() only sleeps and would not deliver the click
        // by itself.
        show->triggerClick();
        runFor(50);
        EXPECT_EQ(opener.opened(), preferencesFolderText());
    }

    // Asking again brings the same window up; the close box closes it.
    typedmess(tesselOb(), gensym("preferences"), 0, nullptr);
    // The same box pointer means the open window was reused and no second one was built.
    EXPECT_EQ(prefsBox(), box);
    window->closeButtonPressed();
    // The pointers taken earlier are not used past the close; these checks ask the inspector
    // again.
    EXPECT_EQ(prefsPatcher(), nullptr);
    EXPECT_EQ(prefsBox(), nullptr);
    object_free(other);
}

TEST_F(PreferencesWindow, ATypedFolderKeepsItsBlanks) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    // Saved before the edit because the preference is global and outlives this test.
    t_symbol *folderBefore = preferences_getsym("defaultprojectsfolder");
    typedmess(tesselOb(), gensym("preferences"), 0, nullptr);
    t_inspector *box = prefsBox();
    ASSERT_NE(box, nullptr);
    // A text cell sends the typed text as one symbol.
    t_attreditor *row = tessel::inspector::inspector_rowfor(box, gensym("defaultprojectsfolder"));
    ASSERT_NE(row, nullptr);
    t_atom folder;
    // The path is one atom, and the count passed on below is 1. Broken at its blank it would be
    // two, and the preference could no longer equal the full path.
    atom_setsym(&folder, gensym("/tmp/My Projects"));
    t_jcolumn *value = jdataview_getnamedcolumn(box->dv, gensym("value"));
    tessel::dataview::sendBeginChange(box->dv, value, row);
    tessel::dataview::sendValue(box->dv, value, row, 1, &folder);
    tessel::dataview::sendEndChange(box->dv, value, row, false);
    EXPECT_EQ(preferences_getsym("defaultprojectsfolder"), gensym("/tmp/My Projects"));
    closePrefs();
    // A null saved symbol is replaced by the symbol of an empty string, so the setter gets a
    // symbol in either case.
    preferences_setsym("defaultprojectsfolder", folderBefore ? folderBefore : gensym(""));
}

// An inspected object of its own: three attributes that name its font.
struct FontHolder {
    // The object header has to come first: the same address is used as a FontHolder by the test
    // and as a t_object by the object calls.
    t_object ob;
    t_symbol *family;
    double size;
    t_atom_long face;
};

// Answers with attribute names, in the order family, size, face. The single inspector can then
// read and write the font through the object's own attributes, without knowing this struct.
void *holderFontattr(FontHolder *, t_symbol **name, t_symbol **size, t_symbol **face) {
    *name = gensym("family");
    *size = gensym("size");
    *face = gensym("face");
    return nullptr;
}

TEST_F(PreferencesWindow, EachObjectHasOneSingleInspectorThatGoesWithIt) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    // A static initialiser runs once, so the class is registered a single time even if the test is
    // repeated in the same process.
    static t_class *c = [] {
        t_class *k = class_new("pw_plainholder", nullptr, nullptr, int32_t(sizeof(FontHolder)), nullptr, 0);
        // With no getter or setter given, the attribute works on the field at this offset. The
        // type name must therefore match the field: float64 for the double, symbol for the
        // pointer, atom_long for the face.
        class_addattr(k, attr_offset_new("size", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, size))));
        class_addattr(k, attr_offset_new("family", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, family))));
        class_addattr(k, attr_offset_new("face", gensym("atom_long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, face))));
        class_addmethod(k, reinterpret_cast<method>(holderFontattr), "inspector_fontattr", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    t_object *other = jpatcher_new_untitled(); // the program's own window stays
    auto *x = static_cast<FontHolder *>(object_alloc(c));
    // object_alloc runs no constructor of this struct, so the fields are filled by hand before the
    // inspector is made and copies the font.
    x->family = gensym("Liberation Serif");
    x->size = 15.0;
    x->face = 1;
    auto *made = static_cast<t_object *>(object_new(gensym("nobox"), gensym("singleinspector"), x));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tessel::inspector::singleInspectorOf(&x->ob), made);
    EXPECT_EQ(object_new(gensym("nobox"), gensym("singleinspector"), x), made) << "one per object";
    EXPECT_NE(made, prefsInspector());
    // An object that answers nothing but its font attributes: the default
    // rectangle, no clue class of its own, the colours' common tab, no
    // forwarded command; its font copied into the single inspector.
    t_object *patcher = tessel::inspector::singleInspectorPatcher(made);
    ASSERT_NE(patcher, nullptr);
    t_inspector *box = tessel::inspector::inspectorOf(tessel::inspector::singleInspectorBox(made));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_attr_getsym(box, gensym("clueclass")), gensym("inspector"));
    t_symbol *common = nullptr;
    object_method(made, gensym("getcommontabname"), &common);
    EXPECT_EQ(common, gensym("Color"));
    // Starts at a value other than 0, so the 0 expected below can only come from the method
    // writing it.
    int32_t word = 7;
    object_method(made, gensym("updatecommand"), gensym("showprefsfolder"), &word);
    EXPECT_EQ(word, 0) << "the object takes no command";
    EXPECT_EQ(object_attr_getsym(made, gensym("fontname")), gensym("Liberation Serif"));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(made, gensym("fontsize")), 15.0);
    EXPECT_NE(tessel::inspector::inspector_rowfor(box, gensym("size")), nullptr);
    t_object *view = jpatcher_get_firstview(patcher);
    ASSERT_NE(view, nullptr);
    double r[4] = {0, 0, 0, 0};
    // The rectangle is x, y, width, height, so r[2] is the width. The whole array is kept for the
    // comparison after the window has been closed and reopened.
    object_attr_getdouble_array(view, gensym("rect"), 4, r);
    EXPECT_EQ(r[2], 300) << "the default width";
    auto *table = static_cast<juce::Component *>(jdataview_getcomponent(box->dv, view));
    ASSERT_NE(table, nullptr);
    // A value typed for the object changes it directly (no patcher, no
    // undo) and tells the single inspector's clients.
    editValue(box, "size", "12.5");
    EXPECT_DOUBLE_EQ(x->size, 12.5);
    // The font panel edits the window as its client: a font size chosen in
    // the chooser (the global object's "fontpanelfontsize") reaches the
    // object's own size attribute, and the object's changed family comes
    // back into the window's font.
    t_fontpanel *panel = tessel::uikit::fontpanel_get();
    ASSERT_NE(panel, nullptr);
    tessel::uikit::fontpanel_setclient(panel, made, true);
    ASSERT_EQ(panel->client, made) << "the single inspector is a font panel client window";
    ASSERT_EQ(panel->count, 1);
    EXPECT_EQ(panel->targets[0], made) << "its font target is itself";
    // The chooser's size belongs to the global object, so it is saved here and put back once the
    // panel has let go of the window.
    const double chosenBefore = object_attr_getfloat(tesselOb(), gensym("fontpanelfontsize"));
    // Setting the attribute on tessel is what stands for a choice in the panel. It passes through
    // the panel's client to the object, so the client must be set before this line.
    object_attr_setfloat(tesselOb(), gensym("fontpanelfontsize"), 18.0);
    EXPECT_DOUBLE_EQ(x->size, 18.0);
    EXPECT_EQ(x->family, gensym("Liberation Serif")) << "only the part chosen changes";
    // Goes through the attribute call and not x->family, because a plain assignment to the field
    // would tell nobody and the window's font would stay as it was.
    object_attr_setsym(x, gensym("family"), gensym("DejaVu Sans"));
    EXPECT_EQ(object_attr_getsym(made, gensym("fontname")), gensym("DejaVu Sans"));
    EXPECT_EQ(tessel::uikit::fontpanel_getselectionfont(panel).name, gensym("DejaVu Sans"));
    // A window that asks for fixed-width fonts gets a chooser of fixed-pitch
    // fonts only; the window also keeps a font colour.
    EXPECT_FALSE(tessel::uikit::fontpanel_getselectionfont(panel).fixedPitch);
    object_attr_setlong(made, gensym("fontpanel_isfixedwidth"), 1);
    EXPECT_TRUE(tessel::uikit::fontpanel_getselectionfont(panel).fixedPitch);
    object_attr_setlong(made, gensym("fontpanel_isfixedwidth"), 0);
    const double colour[4] = {0.2, 0.3, 0.4, 1.0};
    EXPECT_EQ(object_attr_setdouble_array(made, gensym("fontcolor"), 4, const_cast<double *>(colour)), KERNEL_ERR_NONE);
    double colourBack[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(made, gensym("fontcolor"), 4, colourBack);
    // The doubles are compared exactly, so the colour must be kept in double precision: 0.2 stored
    // as a float would come back as about 0.200000003 and fail.
    EXPECT_EQ(std::vector<double>(colourBack, colourBack + 4), std::vector<double>(colour, colour + 4));
    // The client is dropped before the chooser's size is restored; in the other order the restored
    // size would be applied to x as one more choice.
    tessel::uikit::fontpanel_setclient(panel, nullptr, false);
    object_attr_setfloat(tesselOb(), gensym("fontpanelfontsize"), chosenBefore);
    // Closed and asked for again, the window comes back where it was.
    tessel::inspector::singleInspectorClose(made);
    // Closing ends the window but not the inspector: asking again returns the same object with a
    // new patcher. The patcher, box and table are all fetched again for that reason.
    EXPECT_EQ(tessel::inspector::singleInspectorPatcher(made), nullptr);
    EXPECT_EQ(object_new(gensym("nobox"), gensym("singleinspector"), x), made);
    patcher = tessel::inspector::singleInspectorPatcher(made);
    ASSERT_NE(patcher, nullptr);
    double again[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(jpatcher_get_firstview(patcher), gensym("rect"), 4, again);
    EXPECT_EQ(std::vector<double>(again, again + 4), std::vector<double>(r, r + 4));
    box = tessel::inspector::inspectorOf(tessel::inspector::singleInspectorBox(made));
    ASSERT_NE(box, nullptr);
    table = static_cast<juce::Component *>(jdataview_getcomponent(box->dv, jpatcher_get_firstview(patcher)));
    ASSERT_NE(table, nullptr);
    // The object's end takes its inspector and window with it.
    juce::Component::SafePointer<juce::Component> alive(table->getTopLevelComponent());
    ASSERT_NE(alive.getComponent(), nullptr);
    object_free(x);
    EXPECT_EQ(tessel::inspector::singleInspectorOf(&x->ob), nullptr);
    EXPECT_EQ(alive.getComponent(), nullptr);
    object_free(other);
}

// A text attribute offered as a menu of choices, one of which reads as a
// number (a template may be named 2024): the menu cell and the ticked item.
struct ChoiceHolder {
    t_object ob;
    t_symbol *pick;
};

TEST_F(PreferencesWindow, AChoiceOfATextAttributeIsAMenuWithItsItemTicked) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    static t_class *c = [] {
        t_class *k = class_new("pw_choiceholder", nullptr, nullptr, int32_t(sizeof(ChoiceHolder)), nullptr, 0);
        class_addattr(k, attr_offset_new("pick", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(ChoiceHolder, pick))));
        class_attr_addattr_parse(k, "pick", "style", gensym("symbol"), 0, "enum");
        // The text is parsed into two choices, Plain and 2024, which gives the menu count of 2
        // checked below.
        class_attr_addattr_parse(k, "pick", "enumvals", gensym("atom"), 0, "Plain 2024");
        class_register(gensym("nobox"), k);
        return k;
    }();
    t_object *other = jpatcher_new_untitled();
    auto *x = static_cast<ChoiceHolder *>(object_alloc(c));
    // Plain is the first choice and the menu counts from zero, so the ticked item is expected at
    // index 0. The value is set before the inspector is made.
    x->pick = gensym("Plain");
    auto *made = static_cast<t_object *>(object_new(gensym("nobox"), gensym("singleinspector"), x));
    ASSERT_NE(made, nullptr);
    t_inspector *box = tessel::inspector::inspectorOf(tessel::inspector::singleInspectorBox(made));
    ASSERT_NE(box, nullptr);
    t_attreditor *row = tessel::inspector::inspector_rowfor(box, gensym("pick"));
    ASSERT_NE(row, nullptr);
    t_atom_long kind = 0, options = 0;
    tessel::inspector::inspector_getrowcomponent(box, row, &kind, &options, nullptr);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(options, 8);
    // The caller supplies the storage for the item values, here on the stack, while the enabled
    // array comes with the result and has to be freed separately.
    t_atom items[tessel::dataview::kMenuValueAtoms];
    tessel::dataview::CellMenu menu = tessel::dataview::cellMenu(box->dv, gensym("value"), row, items);
    EXPECT_EQ(menu.count, 2);
    EXPECT_EQ(menu.current, 0);
    sysmem_freeptr(menu.enabled);
    // Freeing the object also ends its inspector and window, so made is not freed on its own. The
    // untitled patcher goes last, so that the inspector's window is not the last one to close.
    object_free(x);
    object_free(other);
}

} // namespace
