/*
 * Checks how a JSON interface file becomes colours, commands, menus and command groups, and what
 * the menu items then show and send. A suite fixture writes one large JSON text to a temporary
 * folder and loads it once; the tests find the results by symbol in registries that outlive a
 * single test, so names carry prefixes such as it_ and ie_ to keep them apart. Chosen items send
 * their messages to a recorder object bound to a symbol, which turns them into lines of text to
 * compare. Menus are shared as well, so a new test must not count on fresh labels, check marks or
 * enabled states.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/menu_registry.h"
#include "app/translations.h"
#include "runtime/sysmenu_internal.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"

using tessel::test::ConsoleCapture;
using tessel::test::DebugOutputCapture;
using tessel::test::TempFolder;

namespace {

// A receiver that records each message as "selector arg arg ...".
struct Recorder {
    // The object header is the sole member: a recorder keeps nothing of its own, and what it hears
    // goes to the shared log below.
    t_object ob;
};
// Shared by every name the recorder is bound to, so lines come in the order the messages were
// sent, whatever their target. A test that compares the log clears it first, itself or through the
// fixture's SetUp.
std::vector<std::string> received;
// What the recorder says when a menu asks whether a command is available: 1 enables the item, 0
// greys it, -1 leaves it as it stands. It is put back to -1 after use, or later menu updates would
// change items.
long updateAnswer = -1;

// Symbols are written by name and other atoms as whole numbers, so openrecent with the atoms
// standin, 7 and 0 is logged as "openrecent standin 7 0".
void *record(Recorder *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    std::string line = s->s_name;
    for (t_atom_long i = 0; i < argc; ++i) {
        line += ' ';
        if (argv[i].a_type == ATOMTYPE_SYM)
            line += argv[i].a_w.w_sym->s_name;
        else
            line += std::to_string(atom_getlong(&argv[i]));
    }
    received.push_back(line);
    return nullptr;
}

// The asker has to hand over a zeroed word; any other value turns the answer into -2, which no
// test sets, so a stale scratch word can't pass for a real answer.
long answerUpdate(Recorder *, t_symbol *, int32_t *scratch) { return *scratch == 0 ? updateAnswer : -2; }
// The recorder gives itself as its window, so code that asks an owner for one gets a non-null
// object without a real window being made.
void *answerWindow(Recorder *x) { return x; }

// Class and object are function statics, made on the first call and reused after it: every name
// passed in ends up bound to the same object. The name's former binding is overwritten without
// being kept, so a caller that borrows a name in real use, such as tessel, has to save and restore
// it.
t_object *recorderBoundTo(const char *name) {
    static t_class *c = [] {
        t_class *k = class_new("interface_test_recorder", nullptr, nullptr, int32_t(sizeof(Recorder)), nullptr, 0);
        // One function serves all these selectors, since the symbol it receives tells them apart.
        // A message with no entry here, such as ie_undoit, still reaches the log by way of
        // "anything".
        for (const char *sel : {"anything", "list", "optionsdirty", "togglegrid", "doit", "undoit", "openrecent", "pick"})
            class_addmethod(k, reinterpret_cast<method>(record), sel, ATOMTYPE_GIMME, 0);
        // These two take plain C arguments, not a list of atoms, hence ATOMTYPE_CANT where the
        // recording methods have ATOMTYPE_GIMME.
        class_addmethod(k, reinterpret_cast<method>(answerUpdate), "updatecommand", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(answerWindow), "getwind", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    static t_object *x = static_cast<t_object *>(object_alloc(c));
    gensym(name)->s_thing = x;
    return x;
}

// Turns a disk folder into the id the loader takes. A folder that can't be resolved gives 0.
t_pathid folderId(const std::filesystem::path &p) {
    t_pathentry e;
    if (pathentry_fromfolder(&e, p.string().c_str()) != 0) return 0;
    return path_id_ensure(&e);
}

// Several entries are wrong on purpose: a colour without an id, a colour of two numbers, a string
// among the commands, a command given twice, a number in a group. The order matters too: it_later
// is defined after it_file, which names it, so that reference counts as undefined although the
// menu exists in the end. Tests reach the items of it_file by index, so an entry added in its
// middle shifts the numbers they use.
const char *kInterface = R"({"interface": {
  "colors": [
    {"id": "it_red", "oncolor": [255, 0, 0]},
    {"id": "it_half", "oncolor": [1.0, 0.5, 0.0, 0.5], "offcolor": [0, 0, 255]},
    {"id": "it_solid", "oncolor": [0, 255, 0], "offcolor": [0, 0, 255], "flags": 1},
    {"id": "it_offonly", "offcolor": [255, 255, 255]},
    {"id": "it_two", "oncolor": [255, 255]},
    {"oncolor": [1, 2, 3]}
  ],
  "commands": [
    {"message": "it_new", "label": "New", "shortcut": "n"},
    {"message": "it_winlabel", "label_windows": "Windows Only"},
    {"message": "it_bothlabels", "label": "Plain", "label_windows": "Windows"},
    {"message": "it_fkey", "label": "Fkey", "shortcut": "shift alt F5"},
    {"message": "copy", "label": "Copy", "shortcut": "c"},
    {"message": "it_dup", "label": "First"},
    {"message": "it_dup", "label": "Second"},
    {"message": "togglegrid", "label": "Grid", "flags": 1, "target": "it_recv"},
    {"message": "doit", "label": "Do It", "invmsg": "undoit", "invlabel": "Undo It", "target": "it_recv"},
    {"message": "it_owned", "label": "Owned", "target": "it_nobody"},
    {"message": "it_attrs", "label": "Attrs", "attributes": [{"name": "zoom", "type": "index"}, 5]},
    {"message": "it_attrsnot", "label": "Not", "attributes": {"name": "zoom"}},
    {"message": "openrecent", "label": "Recent", "enummsg": "fill", "enumtarget": "it_nobody_enum", "target": "it_recv"},
    "not a dictionary"
  ],
  "menus": [
    {"id": "it_sub", "label": "Sub", "commands": ["it_fkey"]},
    {"id": "it_file", "label": "File", "navkey": "F",
     "commands": ["it_new", "-", "it_winlabel", "it_sub", "it_later", "it_missing", "copy", "togglegrid", "doit"]},
    {"id": "it_variant", "label": "Variant", "commands": ["it_new"], "commands_runtime": ["it_fkey"]},
    {"id": "it_later", "label": "Later", "commands": ["openrecent"]}
  ],
  "menubar": {"id": "it_bar", "menus_runtime": ["it_file", "it_nomenu"]},
  "commandgroups": [{"id": "it_group", "commands": ["it_new", 3]}, {"commands": ["it_new"]}]
}})";

// Loads the file once for the whole suite.
class InterfaceFile : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture. The folder is static because a later test
    // loads from it again by its id, after this function has returned.
    static void SetUpTestSuite() {
        static TempFolder folder("interface_test");
        folder.write("tesselinterface.json", kInterface);
        folder.write("notes.bin", std::string("\x01\x02\x03", 3));
        // The capture has to be in place before the load, since undefined references are reported
        // while the menus are being built.
        ConsoleCapture console;
        loadResult = jmenu_interface_fromfile("tesselinterface.json", folderId(folder.path()));
        // Both reports are needed for true: it_missing is defined nowhere, it_later only further
        // down the file. The result is kept for a later test because the capture ends with this
        // function.
        undefinedPosted = console.mentions("jmenu: it_later: reference to undefined command or submenu") &&
                          console.mentions("jmenu: it_missing: reference to undefined command or submenu");
        dir = folderId(folder.path());
    }
    // Tests outside the fixture use the same recorder and log, so the log is emptied before each
    // test here.
    void SetUp() override {
        recorderBoundTo("it_recv");
        received.clear();
    }
    // Static because the test framework makes a new fixture object for each test, while the load
    // happens once for them together.
    static long loadResult;
    static bool undefinedPosted;
    static t_pathid dir;
};
// Starts at a value the tests don't expect from the loader, so a set-up that never got as far as
// the load can't look like a success.
long InterfaceFile::loadResult = -99;
bool InterfaceFile::undefinedPosted = false;
t_pathid InterfaceFile::dir = 0;

// Reads the native menu, not the item record, so the result is what a user would see, with the &
// mark and the shortcut after a tab. Positions count from 1 and separators take one, while the
// item list counts from 0: "Windows Only" is at index 2 and position 3.
std::string itemText(t_jmenu *menu, int16_t position) {
    char text[1536] = "";
    sysmenu_gettext(menu->native, position, text);
    return text;
}

TEST_F(InterfaceFile, LoadsAndReportsMissingOrForeignFiles) {
    EXPECT_EQ(loadResult, 0);
    EXPECT_EQ(jmenu_interface_fromfile("absent.json", dir), -1);
    EXPECT_EQ(jmenu_interface_fromfile("notes.bin", dir), -1); // a foreign type builds nothing: not a success
}

// A file that cannot be used says so on the console and builds nothing,
// leaving what earlier files built as it was.
TEST(InterfaceFileErrors, AnUnusableFileIsReportedAndChangesNothing) {
    TempFolder folder("interface_errors_test");
    t_pathid dir = folderId(folder.path());
    folder.write("good.json", R"({"interface": {"commands": [{"message": "ie_kept", "label": "Kept"}]}})");
    ASSERT_EQ(jmenu_interface_fromfile("good.json", dir), 0);
    // The pointer is kept for the cases below. Defining a command again makes a new object, so an
    // equal pointer later shows that it was not replaced, and the label check shows that it was
    // not edited in place.
    t_jcommand *kept = jcommand_lookup(gensym("ie_kept"));
    ASSERT_NE(kept, nullptr);
    // Two kinds of failure with two reports: text that can't be taken as a dictionary at all, and
    // a good dictionary whose "interface" is absent or of another type. The cut file holds a whole
    // ie_kept command before it breaks off, which shows that nothing is built from the readable
    // part. A top-level list is valid JSON but still counts as unreadable.
    struct Case {
        const char *file, *content, *said;
    } cases[] = {
        {"cut.json", R"({"interface": {"commands": [{"message": "ie_kept", "label": "Cut"}, )", "cannot be read"},
        {"empty.json", "", "cannot be read"},
        {"list.json", R"([{"interface": {}}])", "cannot be read"},
        {"number.json", R"({"interface": 5})", "no \"interface\" dictionary"},
        {"other.json", R"({"menus": []})", "no \"interface\" dictionary"},
    };
    for (const Case &c : cases) {
        folder.write(c.file, c.content);
        // A new capture for each case, so a report from the case before can't satisfy this one.
        ConsoleCapture console;
        EXPECT_NE(jmenu_interface_fromfile(c.file, dir), 0) << c.file;
        EXPECT_TRUE(console.mentions(std::string(c.file) + ": ") && console.mentions(c.said)) << c.file;
        EXPECT_EQ(jcommand_lookup(gensym("ie_kept")), kept) << c.file;
        EXPECT_EQ(kept->label, gensym("Kept")) << c.file;
    }
}

// Sections are arrays; one given as a lone dictionary is skipped.
TEST(InterfaceFileErrors, SectionsThatAreNotArraysAreSkipped) {
    TempFolder folder("interface_sections_test");
    // The menus section is a proper array and serves as the control: ie_listed must exist, so the
    // three missing names come from skipped sections and not from a load that stopped.
    folder.write("bare.json", R"({"interface": {
      "colors": {"id": "ie_bare_colour", "oncolor": [255, 0, 0]},
      "commands": {"message": "ie_bare_command"},
      "commandgroups": {"id": "ie_bare_group", "commands": ["x"]},
      "menus": [{"id": "ie_listed"}]}})");
    ASSERT_EQ(jmenu_interface_fromfile("bare.json", folderId(folder.path())), 0);
    EXPECT_EQ(jcolor_getcolor(gensym("ie_bare_colour"), nullptr, nullptr), -1);
    EXPECT_EQ(jcommand_lookup(gensym("ie_bare_command")), nullptr);
    EXPECT_EQ(jcommandgroup_lookup(gensym("ie_bare_group")), nullptr);
    EXPECT_NE(jmenu_lookup(gensym("ie_listed")), nullptr);
}

// A relabelled item keeps its navigation mark as a mark: the text shown is
// the one a freshly made item would show.
TEST(InterfaceFileErrors, RelabelledItemsKeepTheirNavigationMark) {
    TempFolder folder("interface_navkey_test");
    folder.write("nav.json", R"({"interface": {
      "commands": [{"message": "ie_doit", "label": "Do It", "invmsg": "ie_undoit", "invlabel": "Undo It",
                    "navkey": "I", "shortcut": "d", "target": "it_recv"}],
      "menus": [{"id": "ie_navmenu", "label": "Nav", "commands": ["ie_doit"]}]}})");
    ASSERT_EQ(jmenu_interface_fromfile("nav.json", folderId(folder.path())), 0);
    t_jmenu *menu = jmenu_lookup(gensym("ie_navmenu"));
    ASSERT_NE(menu, nullptr);
    auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0));
    ASSERT_NE(item, nullptr);
    recorderBoundTo("it_recv");
    received.clear();
    EXPECT_EQ(itemText(menu, item->position), "Do &It\tCtrl+d");
    ASSERT_EQ(jmenu_command_invert(gensym("ie_doit"), 1), 0);
    EXPECT_EQ(itemText(menu, item->position), "Undo &It\tCtrl+d");
    EXPECT_EQ(jmenu_process(item->id, nullptr), 0); // the inverted text still reads as "Undo It"
    ASSERT_EQ(jmenu_command_settext(gensym("ie_doit"), "Redo It"), 0);
    EXPECT_EQ(itemText(menu, item->position), "Redo &It\tCtrl+d");
    // An update drops both the set text and the inversion and goes back to the command's own
    // label.
    jmenu_update(menu, nullptr);
    EXPECT_EQ(itemText(menu, item->position), "Do &It\tCtrl+d");
    // One line only: relabelling sends nothing, and the question an update puts to the recorder is
    // answered without being logged.
    EXPECT_EQ(received, (std::vector<std::string>{"ie_undoit " + std::to_string(item->id)}));
}

TEST_F(InterfaceFile, ColoursConvertNumbersAndHonourTheSolidFlag) {
    // Whole numbers count on a 0 to 255 scale and fractions are taken as they are, so 255 becomes
    // 1 and 0.5 stays 0.5. Three numbers mean alpha 1. With no offcolor the on colour serves for
    // both; with no usable oncolor it is opaque black. For it_solid the flag means the off colour
    // is not written, so the 9s put in beforehand are expected back.
    struct Case {
        const char *id;
        t_jrgba on, off;
    } cases[] = {{"it_red", {1, 0, 0, 1}, {1, 0, 0, 1}},
                 {"it_half", {1, 0.5, 0, 0.5}, {0, 0, 1, 1}},
                 {"it_solid", {0, 1, 0, 1}, {9, 9, 9, 9}},
                 {"it_offonly", {0, 0, 0, 1}, {1, 1, 1, 1}},
                 {"it_two", {0, 0, 0, 1}, {0, 0, 0, 1}}};
    for (const Case &c : cases) {
        // 9 lies outside the 0 to 1 range of a colour part, so a part the call did not write can
        // be told from one it set to 0 or 1.
        t_jrgba on{9, 9, 9, 9}, off{9, 9, 9, 9};
        ASSERT_EQ(jcolor_getcolor(gensym(c.id), &on, &off), 0) << c.id;
        EXPECT_DOUBLE_EQ(on.red, c.on.red) << c.id;
        EXPECT_DOUBLE_EQ(on.green, c.on.green) << c.id;
        EXPECT_DOUBLE_EQ(on.alpha, c.on.alpha) << c.id;
        EXPECT_DOUBLE_EQ(off.blue, c.off.blue) << c.id;
        EXPECT_DOUBLE_EQ(off.red, c.off.red) << c.id;
    }
    t_jrgba untouched{7, 7, 7, 7};
    EXPECT_EQ(jcolor_getcolor(gensym("it_nocolour"), &untouched, nullptr), -1);
    EXPECT_EQ(untouched.red, 7);
}

TEST_F(InterfaceFile, CommandsTakeDefaultsAndWindowsFallbacks) {
    t_jcommand *n = jcommand_lookup(gensym("it_new"));
    ASSERT_NE(n, nullptr);
    // The entry names no target, and tessel is the one it gets.
    EXPECT_EQ(n->target, gensym("tessel"));
    // label_windows is used only where there is no plain label: it_winlabel shows it, while
    // it_bothlabels keeps "Plain".
    EXPECT_STREQ(jcommand_lookup(gensym("it_winlabel"))->label->s_name, "Windows Only");
    EXPECT_STREQ(jcommand_lookup(gensym("it_bothlabels"))->label->s_name, "Plain");
    EXPECT_STREQ(jcommand_lookup(gensym("it_dup"))->label->s_name, "Second");
    EXPECT_EQ(jcommand_lookup(gensym("it_none")), nullptr);
    // The standard edit command copy has a fixed id, while it_new gets one from the range counted
    // up above 4352.
    EXPECT_EQ(jcommand_lookup(gensym("copy"))->id, 4100);
    EXPECT_GT(n->id, 4352);
    // Typed attributes are read from an array only.
    EXPECT_NE(object_attr_get(jcommand_lookup(gensym("it_attrs")), gensym("zoom")), nullptr);
    EXPECT_EQ(object_attr_get(jcommand_lookup(gensym("it_attrsnot")), gensym("zoom")), nullptr);
}

TEST(Shortcuts, ParseIntoKindKeyAndModifiersAndShowAsMenuText) {
    // Ctrl is implied for a character key and appears in the text but not in the modifiers; a
    // function key and del show without it. A function key stores JSHORTCUT_FUNCTION as its key
    // and its number apart, so F5 has fkey 5. A lone F is a letter, while Fx and F0 give no
    // shortcut. In "Shift x" the capitalised word is not taken as a modifier, yet x still becomes
    // the key.
    struct Case {
        const char *text;
        int16_t kind;
        int32_t key;
        int16_t fkey, mods;
        const char *shown;
    } cases[] = {
        {"n", JSHORTCUT_CHAR, 'n', 0, 0, "\tCtrl+n"},
        {"shift n", JSHORTCUT_CHAR, 'n', 0, JSHORTCUT_SHIFT, "\tCtrl+Shift+n"},
        {"shift alt F5", JSHORTCUT_FKEY, JSHORTCUT_FUNCTION, 5, JSHORTCUT_SHIFT | JSHORTCUT_ALT, "\tShift+Alt+F5"},
        {"opt F12", JSHORTCUT_FKEY, JSHORTCUT_FUNCTION, 12, JSHORTCUT_ALT, "\tAlt+F12"},
        {"F", JSHORTCUT_CHAR, 'F', 0, 0, "\tCtrl+F"},
        {"Fx", JSHORTCUT_NONE, 0, 0, 0, ""},
        {"F0", JSHORTCUT_NONE, 0, 0, 0, ""},
        {"del", JSHORTCUT_CHAR, JSHORTCUT_DELETE, 0, 0, "\tDel"},
        {"Shift x", JSHORTCUT_CHAR, 'x', 0, 0, "\tCtrl+x"}, // tests are case-sensitive
    };
    for (const Case &c : cases) {
        t_jshortcut s{};
        jcommand_parseshortcut(gensym(c.text), &s);
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.key, c.key) << c.text;
        EXPECT_EQ(s.fkey, c.fkey) << c.text;
        EXPECT_EQ(s.modifiers, c.mods) << c.text;
        char shown[64];
        jcommand_shortcuttext(&s, shown, sizeof shown);
        EXPECT_STREQ(shown, c.shown) << c.text;
    }
}

TEST(CommandIds, StandardEditCommandsKeepTheirIdsAndOthersCountUp) {
    t_jcommand *paste = jcommand_new(gensym("paste"), gensym("Paste"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(jcommand_newid(paste), 4101);
    t_jcommand *other = jcommand_new(gensym("it_counted"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    // The counter is shared with every command made earlier in the run, so only its lower bound
    // and its step can be checked. Asking twice for the same command gives two ids: the call hands
    // out a new number and does not look up the old one.
    long first = jcommand_newid(other);
    EXPECT_GT(first, 4352);
    EXPECT_EQ(jcommand_newid(other), first + 1);
}

TEST(CommandIds, DuplicateNamesAreNotedAndTheNewerWins) {
    // The note goes to the debug output, not to the console, so this test needs the other kind of
    // capture, set up before the second command is made.
    DebugOutputCapture debug;
    t_jcommand *a = jcommand_new(gensym("it_twice"), gensym("A"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jcommand *b = jcommand_new(gensym("it_twice"), gensym("B"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(jcommand_lookup(gensym("it_twice")), b);
    EXPECT_NE(debug.take().find("jcommand_new: duplicate command for it_twice"), std::string::npos);
}

// The group a later one of the same id replaces stays for the run, as a
// replaced command does: a plug-in may still hold it, and it is not lost.
TEST(CommandGroups, AGroupDefinedAgainReplacesTheFirstWhichStaysKept) {
    t_atom names[2];
    atom_setsym(names, gensym("cut"));
    atom_setsym(names + 1, gensym("copy"));
    t_jcommandgroup *first = jcommandgroup_new(gensym("it_group_twice"), 2, names);
    // Passing names + 1 with a count of 1 gives the second group just copy, so cut can be found
    // only if the lookup still reached the first group.
    t_jcommandgroup *second = jcommandgroup_new(gensym("it_group_twice"), 1, names + 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(jcommandgroup_lookup(gensym("it_group_twice")), second);
    EXPECT_FALSE(jcommandgroup_contains(gensym("it_group_twice"), gensym("cut")));
    EXPECT_TRUE(jcommandgroup_contains(gensym("it_group_twice"), gensym("copy")));
    EXPECT_EQ(first->commands[0], gensym("cut")); // still whole
}

TEST_F(InterfaceFile, MenusShowLabelsShortcutsSubmenusAndTheirDefault) {
    t_jmenu *file = jmenu_lookup(gensym("it_file"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(undefinedPosted);
    // The file states no default command; the menu takes it_new, its first entry.
    EXPECT_EQ(file->defaultcommand, gensym("it_new"));
    char title[256] = "";
    sysmenu_gettitle(file->native, title);
    EXPECT_STREQ(title, "&File");
    // it_new, separator, it_winlabel, it_sub, copy, togglegrid, doit
    ASSERT_EQ(linklist_getsize(file->items), 7);
    EXPECT_EQ(itemText(file, 1), "New\tCtrl+n");
    EXPECT_EQ(itemText(file, 3), "Windows Only");
    auto *sub = static_cast<t_jmenuitem *>(linklist_getindex(file->items, 3));
    EXPECT_EQ(sub->kind, JMENUITEM_SUBMENU);
    // The submenu item points at the registered menu itself, not at a copy, which works because
    // it_sub is defined before it_file.
    EXPECT_EQ(sub->submenu, jmenu_lookup(gensym("it_sub")));
    EXPECT_EQ(itemText(jmenu_lookup(gensym("it_sub")), 1), "Fkey\tShift+Alt+F5");
    auto *copy = static_cast<t_jmenuitem *>(linklist_getindex(file->items, 4));
    EXPECT_EQ(copy->id, 4100);
    EXPECT_EQ(jmenuitem_lookup_byid(4100), copy);
    EXPECT_EQ(jmenu_finditem(file, 4100), copy);
    // Where both lists are given, commands_runtime is used in place of commands: the one item is
    // it_fkey, and it_new is not added to it.
    t_jmenu *variant = jmenu_lookup(gensym("it_variant"));
    ASSERT_EQ(linklist_getsize(variant->items), 1);
    EXPECT_EQ(static_cast<t_jmenuitem *>(linklist_getindex(variant->items, 0))->command, jcommand_lookup(gensym("it_fkey")));
}

TEST_F(InterfaceFile, AnEnumeratingCommandWithoutATargetGetsAStandin) {
    // Nothing here binds an object to it_nobody_enum, so there is no one to fill the menu, and a
    // single placeholder item takes the place of the list. It can still be chosen and sends its
    // text, its id and a 0 to the command's target.
    t_jmenu *later = jmenu_lookup(gensym("it_later"));
    ASSERT_EQ(linklist_getsize(later->items), 1);
    EXPECT_EQ(itemText(later, 1), "standin");
    auto *standin = static_cast<t_jmenuitem *>(linklist_getindex(later->items, 0));
    EXPECT_EQ(standin->dynamic & JMENUITEM_DYNAMIC, JMENUITEM_DYNAMIC);
    EXPECT_EQ(jmenu_process(standin->id, nullptr), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "openrecent standin " + std::to_string(standin->id) + " 0");
}

TEST_F(InterfaceFile, ChoosingItemsSendsTheirMessages) {
    t_jmenu *file = jmenu_lookup(gensym("it_file"));
    auto item = [&](long i) { return static_cast<t_jmenuitem *>(linklist_getindex(file->items, i)); };
    t_jmenuitem *grid = item(5), *doit = item(6);
    // A toggle sends the inverse of its check mark, then optionsdirty to tessel.
    t_object *previousTessel = static_cast<t_object *>(gensym("tessel")->s_thing);
    // The same recorder now answers for tessel too, so the optionsdirty that follows a toggle
    // lands in the same log and its place after the togglegrid line can be checked. The former
    // binding comes back before the plain commands are tried.
    gensym("tessel")->s_thing = recorderBoundTo("it_recv");
    // The check mark is set by hand, so the result doesn't depend on what other tests left: ticked
    // sends togglegrid 0, unticked sends togglegrid 1.
    sysmenu_checkitem(file->native, grid->position, 1);
    EXPECT_EQ(jmenu_process(grid->id, nullptr), 0);
    sysmenu_checkitem(file->native, grid->position, 0);
    EXPECT_EQ(jmenu_process(grid->id, nullptr), 0);
    gensym("tessel")->s_thing = previousTessel;
    // A plain command sends its id; the inverted label sends invmsg.
    EXPECT_EQ(jmenu_process(doit->id, nullptr), 0);
    ASSERT_EQ(jmenu_command_invert(gensym("doit"), 1), 0);
    EXPECT_EQ(itemText(file, doit->position), "Undo It");
    EXPECT_EQ(jmenu_process(doit->id, nullptr), 0);
    std::string id = std::to_string(doit->id);
    EXPECT_EQ(received, (std::vector<std::string>{"togglegrid 0", "optionsdirty", "togglegrid 1", "optionsdirty",
                                                  "doit " + id, "undoit " + id}));
    // The next update shows the label again.
    jmenu_update(file, nullptr);
    EXPECT_EQ(itemText(file, doit->position), "Do It");
    // Two ways to fail with -1: an id that belongs to no menu item, and a command whose target
    // symbol has no object bound to it.
    EXPECT_EQ(jmenu_process(1, nullptr), -1);
    EXPECT_EQ(jcommand_invoke(jcommand_lookup(gensym("it_owned")), nullptr, 0, nullptr), -1);
}

TEST_F(InterfaceFile, StateEnableAndTextReachEveryItemOfACommand) {
    t_jmenu *file = jmenu_lookup(gensym("it_file"));
    auto *grid = static_cast<t_jmenuitem *>(linklist_getindex(file->items, 5));
    long state = -1;
    EXPECT_EQ(jmenu_command_setstate(gensym("togglegrid"), 1), 0);
    EXPECT_EQ(jmenu_command_getstate(gensym("togglegrid"), &state), 0);
    EXPECT_EQ(state, 1);
    int16_t checked = 0;
    sysmenu_getcheck(file->native, grid->position, &checked);
    EXPECT_EQ(checked, 1);
    // Greyed here first, so that the answer 1 further down has a change to show.
    EXPECT_EQ(jmenu_command_enable(gensym("togglegrid"), 0), 0);
    EXPECT_EQ(grid->enabled, 0);
    EXPECT_EQ(jmenu_command_settext(gensym("it_new"), "Fresh"), 0);
    EXPECT_EQ(itemText(file, 1), "Fresh\tCtrl+n");
    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one initializer list.
    for (auto op : {+[] { return jmenu_command_setstate(gensym("it_no"), 1); },
                    +[] { return jmenu_command_enable(gensym("it_no"), 1); },
                    +[] { return jmenu_command_settext(gensym("it_no"), "x"); },
                    +[] { return jmenu_command_invert(gensym("it_no"), 1); }})
        EXPECT_EQ(op(), -1);
    // The update question: the receiver's answer enables or greys; -1 leaves it.
    updateAnswer = 1;
    jmenu_update(file, nullptr);
    EXPECT_EQ(grid->enabled, 1);
    updateAnswer = 0;
    jmenu_update(file, nullptr);
    EXPECT_EQ(grid->enabled, 0);
    updateAnswer = -1;
    jmenu_update(file, nullptr);
    EXPECT_EQ(grid->enabled, 0);
    // Reaches commands by their target, not by name; the item was left greyed by the answers
    // before, so being enabled again is the work of this call.
    jmenu_command_enableall_fortarget(gensym("it_recv"), 1);
    EXPECT_EQ(grid->enabled, 1);
}

TEST_F(InterfaceFile, CommandGroupsListTheirCommandNames) {
    EXPECT_TRUE(jcommandgroup_contains(gensym("it_group"), gensym("it_new")));
    EXPECT_FALSE(jcommandgroup_contains(gensym("it_group"), gensym("copy")));
    EXPECT_TRUE(jcommandgroup_contains(gensym("it_group"), gensym("")));
    EXPECT_EQ(jcommandgroup_lookup(gensym("it_nogroup")), nullptr);
}

TEST_F(InterfaceFile, ShortcutsOfMenuItemsBecomeAccelerators) {
    using tessel::app::Accelerator;
    // A reference to the live table, not a copy, so lookups after the rebuild below see the new
    // entries.
    auto &table = tessel::app::menuModel().accelerators;
    // Ids are narrowed to 16 bits, as the table holds them. A command that is unknown or has no
    // entry gives a zeroed accelerator, which is how the check on doit shows that it has none.
    auto find = [&](const char *command) {
        t_jcommand *c = jcommand_lookup(gensym(command));
        for (const Accelerator &a : table)
            if (c && a.command == uint16_t(c->id)) return a;
        return Accelerator{0, 0, 0};
    };
    jmenu_buildaccelerators();
    using namespace tessel::app;
    EXPECT_EQ(find("it_new").flags, kAccelVirtual | kAccelCtrl);
    // The shortcut is written as a small n, but the table holds key codes, where letters stand as
    // capitals.
    EXPECT_EQ(find("it_new").key, 'N');
    EXPECT_EQ(find("it_fkey").flags, kAccelVirtual | kAccelShift | kAccelAlt); // no Ctrl
    // The virtual-key code of F5, where F1 is 112: 112 + 4 = 116.
    EXPECT_EQ(find("it_fkey").key, 116);
    EXPECT_EQ(find("copy").key, 'C');
    EXPECT_EQ(find("doit").flags, 0); // no shortcut, no entry
}

TEST(MenuEnumeration, FillsItemsFromAFunctionAndReplacesThemOnTheNextFill) {
    t_jcommand *c = jcommand_new(gensym("pick"), gensym("Pick"), gensym("it_recv"), nullptr, gensym("fill"), nullptr,
                                 nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("it_enum"), gensym("Enum"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                              0, 0, nullptr);
    static const char *names[] = {"alpha", "beta", "gamma"};
    // Static, like the names, so that the lambda can read it without a capture and still be passed
    // as a plain function.
    static long count;
    // Called with a rising index; it writes the item's text and returns 1, or returns 0 to end the
    // list. With count 3 the call for index 3 ends it.
    auto fill = [](long i, void *, char *text, void **) -> long {
        if (i >= count) return 0;
        std::strcpy(text, names[i]);
        return 1;
    };
    count = 3;
    jmenu_enumerate_data(menu, c, nullptr, fill, nullptr, nullptr);
    ASSERT_EQ(linklist_getsize(menu->items), 3);
    EXPECT_EQ(itemText(menu, 2), "beta");
    count = 2;
    // The second fill leaves 2 items, not 5: the old ones are removed from the item list and the
    // native menu alike, and positions start again at 1.
    jmenu_enumerate_data(menu, c, nullptr, fill, nullptr, nullptr);
    ASSERT_EQ(linklist_getsize(menu->items), 2);
    EXPECT_EQ(sysmenu_itemcount(menu->native), 2);
    auto *second = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 1));
    EXPECT_EQ(second->position, 2);
    recorderBoundTo("it_recv");
    received.clear();
    EXPECT_EQ(jmenu_process(second->id, nullptr), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "pick beta " + std::to_string(second->id) + " 0");
}

} // namespace

namespace {

int pickedPosition = 0; // 1-based item the stand-in popup chooses, 0 dismisses
// Takes the place of the popup on screen and returns the command id of the wanted item, as a
// user's click would. A position outside the menu gives 0, the same as a dismissal.
int32_t pick(t_sysmenu *menu, int, int) {
    if (pickedPosition < 1 || size_t(pickedPosition) > menu->items.size()) return 0;
    return menu->items[size_t(pickedPosition - 1)].cmdid;
}

TEST(ProxyPopup, AnswersTheIndexOfTheChosenEnabledName) {
    tessel::runtime::setPopupTracker(pick);
    // The separator and the greyed name keep their places in the count, so "two" at position 4
    // answers index 3. Position 3 is greyed and answers -1, as does a dismissed popup.
    t_symbol *names[] = {gensym("one"), gensym("-"), gensym("(greyed)"), gensym("two")};
    struct Case {
        int position;
        long index;
    } cases[] = {{1, 0}, {4, 3}, {3, -1}, {0, -1}};
    t_object *owner = recorderBoundTo("it_proxy_owner");
    for (const Case &c : cases) {
        pickedPosition = c.position;
        EXPECT_EQ(jmenu_proxy_popup(4, names, owner, 10, 10), c.index) << c.position;
    }
    EXPECT_EQ(jmenu_proxy_popup(4, names, nullptr, 0, 0), -1);
    // The menu and the proxy binding last only as long as the call; left behind, they would still
    // be found under these names by the next popup.
    EXPECT_EQ(jmenu_lookup(gensym("proxypop")), nullptr);
    EXPECT_EQ(gensym("__jmenu_proxy__")->s_thing, nullptr);
    // The tracker is set for the whole process, so it has to be taken out again before other tests
    // open popups.
    tessel::runtime::setPopupTracker(nullptr);
}

} // namespace

// A translation that holds its own interface file is the one read at start-up.
TEST(InterfaceLoad, AnActiveTranslationsInterfaceFileIsTheOneRead) {
    tessel::app::translationClear();
    TempFolder root("interface_translation_test");
    std::filesystem::create_directories(root.path() / "de/interfaces");
    root.write("de/interfaces/tesselinterface.json",
               R"({"interface": {"commands": [{"message": "it_translated_only", "label": "Nur hier"}]}})");
    // The raw string needs its own delimiter: the text has a closing bracket followed by a quote
    // after "de", which would end a plain raw string early. The code in brackets matches the
    // folder de made above.
    root.write("settings.json", R"json({"current_translation": "Deutsch (de)"})json");
    tessel::app::translationInit(root.path().string(), (root.path() / "settings.json").string());
    ASSERT_NE(tessel::app::activeTranslation(), nullptr);
    // jmenu_interface_load takes no path, so the translation and its folders have to be in force
    // before it runs for the translated file to be the one it finds.
    translation_applyfolders();
    jmenu_interface_load();
    t_jcommand *c = jcommand_lookup(gensym("it_translated_only"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->label, gensym("Nur hier"));
    // The active translation is process-wide; clearing it keeps later tests from running under
    // this one, whose folder goes away with the test.
    tessel::app::translationClear();
}
