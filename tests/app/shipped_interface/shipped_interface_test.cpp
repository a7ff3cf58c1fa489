// The interface description the application ships, read by the real
// start-up step of a program of its own: this program's folder holds
// resources/interfaces as TesselRT's does, and nothing else defines
// commands or menus before the start-up reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tessel/app/jmenu.h"
#include "tessel/app/toolbar.h"
#include "tessel/files/path_lists.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/sysmenu.h"
#include "tessel/tessel.h"

namespace {

class StartedRuntime : public ::testing::Environment {
public:
    void SetUp() override { runtime_startup(); }
    void TearDown() override { runtime_shutdown(); }
};
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new StartedRuntime);

t_symbol *sym(const char *s) { return gensym(s); }

t_object *tesselObject() { return static_cast<t_object *>(sym("tessel")->s_thing); }

std::string itemText(t_jmenu *menu, int16_t position) {
    char text[1536] = "";
    sysmenu_gettext(menu->native, position, text);
    return text;
}

t_jmenuitem *itemOf(t_jmenu *menu, t_jcommand *command) {
    for (t_atom_long i = 0, n = linklist_getsize(menu->items); i < n; ++i) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i));
        if (item && item->kind == JMENUITEM_COMMAND && item->command == command) return item;
    }
    return nullptr;
}

// The shipped file itself, read back with the runtime's own reader.
struct ShippedFile {
    t_dictionary *file = nullptr;
    t_dictionary *interface = nullptr;
    ShippedFile() {
        t_pathid folder = 0;
        if (path_sysnameinpath("interfaces", &folder) != 0) return;
        if (dictionary_read("tesselinterface.json", folder, &file) != 0 || !file) return;
        t_object *d = nullptr;
        if (dictionary_getdictionary(file, sym("interface"), &d) == 0) interface = reinterpret_cast<t_dictionary *>(d);
    }
    ~ShippedFile() {
        if (file) object_free(file);
    }
    // The elements of a section, as dictionaries.
    std::vector<t_dictionary *> section(const char *name) const {
        std::vector<t_dictionary *> out;
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        if (!interface || dictionary_getatoms(interface, sym(name), &argc, &argv) != 0) return out;
        for (t_atom_long i = 0; i < argc; ++i)
            if (atom_gettype(argv + i) == ATOMTYPE_OBJ)
                out.push_back(reinterpret_cast<t_dictionary *>(atom_getobj(argv + i)));
        return out;
    }
    static std::vector<t_symbol *> names(t_dictionary *d, const char *key) {
        std::vector<t_symbol *> out;
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        if (dictionary_getatoms(d, sym(key), &argc, &argv) != 0) return out;
        for (t_atom_long i = 0; i < argc; ++i) out.push_back(atom_getsym(argv + i));
        return out;
    }
};

TEST(ShippedInterface, StartUpFindsTheInterfacesFolderAndReadsTheFile) {
    t_pathid folder = 0;
    ASSERT_EQ(0, path_sysnameinpath("interfaces", &folder));
    ShippedFile shipped;
    ASSERT_NE(nullptr, shipped.interface) << "the shipped file holds an \"interface\" dictionary";
    EXPECT_FALSE(shipped.section("commands").empty());
    EXPECT_FALSE(shipped.section("menus").empty());
}

// The clue texts ship beside the interface description: the console's
// columns and the commands name their clues by class and id.
TEST(ShippedInterface, TheClueTextsOfTheConsoleAndItsCommandsAreShipped) {
    const std::pair<const char *, const char *> clues[] = {
        {"tesselwindow", "object"}, {"tesselwindow", "message"}, {"tesselwindow", "ordercell"},
        {"commands", "tesselwindow"}, {"commands", "showclue"}, {"commands", "showonlyerrors"}};
    for (auto [cls, id] : clues) {
        t_symbol *head = nullptr, *text = nullptr;
        ASSERT_EQ(jclue_lookup(gensym(cls), gensym(id), &head, &text), 1) << cls << " " << id;
        EXPECT_NE(*head->s_name, 0) << cls << " " << id;
        EXPECT_NE(*text->s_name, 0) << cls << " " << id;
    }
}

// The inspector of the Preferences window and the data views paint their
// rows and text in these colours; a colour the file leaves out is
// transparent black there, which made the window unreadable.
TEST(ShippedInterface, TheInspectorAndDataViewColoursAreDefinedOpaque) {
    for (const char *name : {"inspector_background", "refbar_stripe2", "inspector_selectedrow", "tesselwindow_posttext"}) {
        t_jrgba on{0, 0, 0, 0};
        ASSERT_EQ(jcolor_getcolor(sym(name), &on, nullptr), 0) << name;
        EXPECT_EQ(on.alpha, 1.0) << name;
    }
    t_jrgba background{}, text{};
    jcolor_getcolor(sym("inspector_background"), &background, nullptr);
    jcolor_getcolor(sym("tesselwindow_posttext"), &text, nullptr);
    EXPECT_GT(std::abs((background.red + background.green + background.blue) - (text.red + text.green + text.blue)), 1.5)
        << "text and background stand apart";
}

// Every command of the file was made from it, and every entry of every menu
// list became an item: a name that named nothing would have been skipped.
TEST(ShippedInterface, EveryMenuNamesOnlyCommandsAndMenusDefinedBeforeIt) {
    ShippedFile shipped;
    std::set<t_symbol *> commands, menus;
    for (t_dictionary *c : shipped.section("commands")) {
        t_symbol *message = nullptr;
        ASSERT_EQ(0, dictionary_getsym(c, sym("message"), &message));
        EXPECT_TRUE(commands.insert(message).second) << "defined twice: " << message->s_name;
        EXPECT_NE(nullptr, jcommand_lookup(message)) << message->s_name;
    }
    for (t_dictionary *m : shipped.section("menus")) {
        t_symbol *id = nullptr;
        ASSERT_EQ(0, dictionary_getsym(m, sym("id"), &id));
        t_jmenu *menu = jmenu_lookup(id);
        ASSERT_NE(nullptr, menu) << id->s_name;
        t_atom_long items = 0;
        for (t_symbol *entry : ShippedFile::names(m, "commands")) {
            bool known = entry == sym("-") || commands.count(entry) || menus.count(entry);
            EXPECT_TRUE(known) << id->s_name << " names " << entry->s_name;
            t_jcommand *c = jcommand_lookup(entry);
            // An enumerating command hangs its items on a holder of its own
            // (flag 8) or fills the menu in place; one without a target to
            // enumerate it keeps its item for the code that shows the menu
            // (the box menus ask the patcher view).
            const bool fillsInPlace = c && c->enummsg && *c->enummsg->s_name && c->enumtarget &&
                                      *c->enumtarget->s_name && !(c->flags & JCOMMAND_ENUMSUBMENU);
            if (!fillsInPlace) ++items;
        }
        EXPECT_EQ(items, linklist_getsize(menu->items)) << id->s_name;
        menus.insert(id);
    }
    t_object *bar = nullptr;
    ASSERT_EQ(0, dictionary_getdictionary(shipped.interface, sym("menubar"), &bar));
    for (t_symbol *name : ShippedFile::names(reinterpret_cast<t_dictionary *>(bar), "menus_runtime"))
        EXPECT_TRUE(menus.count(name)) << "the menu bar names " << name->s_name;
}

struct CommandCase {
    const char *message;
    const char *target;
    const char *menu;
    int32_t key; // 0: no shortcut
    int16_t modifiers;
    const char *menuText; // the item's text in its menu
};

const CommandCase kCommands[] = {
    {"newtext", "tessel", "filemenu", 'n', JSHORTCUT_SHIFT, "New Text\tCtrl+Shift+n"},
    {"open", "tessel", "filemenu", 'o', 0, "Open...\tCtrl+o"},
    {"openastext", "tessel", "filemenu", 0, 0, "Open as Text..."},
    {"close", "window", "filemenu", 'w', 0, "Close\tCtrl+w"},
    {"save", "owner", "filemenu", 's', 0, "Save\tCtrl+s"},
    {"saveas", "owner", "filemenu", 's', JSHORTCUT_SHIFT, "Save As...\tCtrl+Shift+s"},
    {"quit", "tessel", "filemenu", 'q', 0, "Quit\tCtrl+q"},
    {"undo", "owner", "editmenu", 'z', 0, "Undo\tCtrl+z"},
    {"redo", "owner", "editmenu", 'z', JSHORTCUT_SHIFT, "Redo\tCtrl+Shift+z"},
    {"cut", "owner", "editmenu", 'x', 0, "Cut\tCtrl+x"},
    {"copy", "owner", "editmenu", 'c', 0, "Copy\tCtrl+c"},
    {"paste", "owner", "editmenu", 'v', 0, "Paste\tCtrl+v"},
    {"selectall", "owner", "editmenu", 'a', 0, "Select All\tCtrl+a"},
    {"lock", "owner", "editmenu", 'e', 0, "Lock\tCtrl+e"},
    {"lineup", "owner", "arrangemenu", 'y', 0, "Auto Align\tCtrl+y"},
    {"align_left", "owner", "alignmenu", 0, 0, "Left Edges"},
    {"align_center", "owner", "alignmenu", 0, 0, "Horizontal Centers"},
    {"distribute_horizontally", "owner", "distributemenu", 0, 0, "Horizontally"},
    {"distribute_vertically", "owner", "distributemenu", 0, 0, "Vertically"},
    {"bfront", "owner", "arrangemenu", 0, 0, "Bring to Front"},
    {"back", "owner", "arrangemenu", 0, 0, "Send to Back"},
    {"includebg", "owner", "arrangemenu", 0, 0, "Include in Background"},
    {"hide", "owner", "arrangemenu", 0, 0, "Hide on Lock"},
    {"overdrive", "tessel", "optionsmenu", 0, 0, "Overdrive"},
    {"snaptogrid", "tessel", "optionsmenu", 0, 0, "Snap to Grid"},
    {"stopscheduler", "tessel", "optionsmenu", '.', JSHORTCUT_SHIFT, "Stop Scheduler\tCtrl+Shift+."},
    {"resume", "tessel", "optionsmenu", 0, 0, "Resume"},
    {"preferences", "tessel", "optionsmenu", 0, 0, "Preferences..."},
    {"tesselwindow", "tessel", "windowmenu", 'm', 0, "Console\tCtrl+m"},
    {"showclue", "tessel", "windowmenu", 0, 0, "Clue Window"},
    {"dialog", "owner", "windowmenu", 'i', 0, "Inspect Object\tCtrl+i"},
    {"minimize", "window", "windowmenu", 0, 0, "Minimize"},
    {"minimizeall", "tessel", "windowmenu", 0, 0, "Minimize All"},
    {"restoreall", "tessel", "windowmenu", 0, 0, "Restore All"},
    {"bringalltofront", "tessel", "windowmenu", 0, 0, "Bring All to Front"},
    {"about", "tessel", "helpmenu", 0, 0, "About TesselRT"},
};

class ShippedCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ShippedCommand, IsRegisteredWithItsTargetShortcutAndMenuItem) {
    const CommandCase &k = GetParam();
    t_jcommand *c = jcommand_lookup(sym(k.message));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(sym(k.target), c->target);
    if (k.key) {
        EXPECT_EQ(JSHORTCUT_CHAR, c->shortcut.kind);
        EXPECT_EQ(k.key, c->shortcut.key);
        EXPECT_EQ(k.modifiers, c->shortcut.modifiers);
    } else {
        EXPECT_EQ(JSHORTCUT_NONE, c->shortcut.kind);
    }
    // The item's id finds the command again: a chosen item or a key
    // reaches this command.
    ASSERT_NE(0, c->id);
    EXPECT_EQ(c, jcommand_lookup_byid(c->id));
    // The standard editing commands keep their fixed ids.
    static const std::pair<const char *, int32_t> standard[] = {{"cut", 4099},  {"copy", 4100}, {"paste", 4101},
                                                                {"selectall", 4102}, {"undo", 4104}, {"redo", 4105}};
    for (const auto &[name, id] : standard)
        if (!std::strcmp(name, k.message)) {
            EXPECT_EQ(id, c->id);
        }
    t_jmenu *menu = jmenu_lookup(sym(k.menu));
    ASSERT_NE(nullptr, menu);
    t_jmenuitem *item = itemOf(menu, c);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(k.menuText, itemText(menu, item->position));
    // Commands of the application object name a message it answers.
    if (c->target == sym("tessel")) {
        method none = object_getmethod(tesselObject(), sym("no such message here"));
        EXPECT_NE(none, object_getmethod(tesselObject(), c->message)) << k.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ShippedCommand, ::testing::ValuesIn(kCommands),
                         [](const auto &info) { return std::string(info.param.message); });

// The application's windows built as patchers name these toolbar groups,
// whose top toolbars carry the commands their owners answer.
struct WindowToolbarCase {
    const char *group;
    std::vector<const char *> commands;
};

TEST(ShippedInterface, TheApplicationWindowsHaveTheirToolbarGroups) {
    const WindowToolbarCase cases[] = {
        {"preferenceswindow", {"showprefsfolder"}},
        {"filepreferenceswindow", {"addpath", "removepath", "listpaths", "revealinfinder"}},
        {"tesselwindow", {"tesselclearall", "showonlyerrors", "reveal", "dialog"}},
        {"tesselconsole", {"tesselclearall", "showonlyerrors", "closesidebar"}},
        {"inspectorwindow", {"revert", "setdefault", "setnameddefault", "freeze", "unfreeze", "setfrozen", "addattr",
                             "removeattr", "showattrs", "showheader", "attr_reveal", "attr_ref"}},
    };
    for (const WindowToolbarCase &k : cases) {
        t_toolbargroup *group = toolbargroup_lookup(sym(k.group));
        ASSERT_NE(nullptr, group) << k.group;
        ASSERT_NE(nullptr, group->top) << k.group;
        t_toolbar *bar = toolbar_lookup(group->top);
        ASSERT_NE(nullptr, bar) << k.group;
        std::set<t_symbol *> names;
        for (t_atom_long i = 0, n = linklist_getsize(bar->items); i < n; ++i) {
            t_symbol *name = nullptr;
            object_method(linklist_getindex(bar->items, i), sym("getname"), &name);
            names.insert(name);
        }
        for (const char *command : k.commands) {
            EXPECT_TRUE(names.count(sym(command))) << k.group << " lacks " << command;
            // The command goes to the window's owner through its view.
            t_jcommand *c = jcommand_lookup(sym(command));
            ASSERT_NE(nullptr, c) << command;
            EXPECT_EQ(sym("owner"), c->target) << command;
        }
    }
}

// Both inspectors search their rows from a field of their toolbar.
TEST(ShippedInterface, TheInspectorToolbarsHoldASearchField) {
    for (const char *group : {"inspectorwindow", "inspector"}) {
        t_toolbargroup *g = toolbargroup_lookup(sym(group));
        ASSERT_NE(nullptr, g) << group;
        t_toolbar *bar = g->top ? toolbar_lookup(g->top) : nullptr;
        ASSERT_NE(nullptr, bar) << group;
        bool found = false;
        for (t_atom_long i = 0, n = linklist_getsize(bar->items); i < n; ++i) {
            auto *item = static_cast<t_toolbaritem *>(linklist_getindex(bar->items, i));
            found = found || (item->control && item->control->classname == sym("toolbarsearchbar"));
        }
        EXPECT_TRUE(found) << group;
    }
}

TEST(ShippedInterface, TheListingMenusOfTheApplicationAreShipped) {
    const std::pair<const char *, const char *> listings[] = {
        {"extra", "listextras"}, {"example", "listexamples"}, {"editor", "listeditors"}};
    for (const auto &[message, listing] : listings) {
        t_jcommand *c = jcommand_lookup(sym(message));
        ASSERT_NE(nullptr, c) << message;
        EXPECT_EQ(sym(listing), c->enummsg) << message;
        EXPECT_NE(object_getmethod(tesselObject(), sym("no such message here")),
                  object_getmethod(tesselObject(), c->message))
            << message;
    }
}

// The menus over one box: each item an enumerating command, whose choices
// the patcher view gives for the box.
TEST(ShippedInterface, TheBoxMenusAreShippedWithTheirEnumeratingCommands) {
    const std::pair<const char *, std::vector<const char *>> menus[] = {
        {"boxinletmenu", {"enumboxmessages", "enumboxattributes"}},
        {"modifymenu", {"enumboxattributes", "enumboxmessages", "enumboxtransforms"}}};
    for (const auto &[name, listings] : menus) {
        t_jmenu *menu = jmenu_lookup(sym(name));
        ASSERT_NE(nullptr, menu) << name;
        std::vector<t_symbol *> seen;
        for (t_atom_long i = 0, n = linklist_getsize(menu->items); i < n; ++i) {
            auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i));
            if (item && item->command) seen.push_back(item->command->enummsg);
        }
        std::vector<t_symbol *> expected;
        for (const char *l : listings) expected.push_back(sym(l));
        EXPECT_EQ(seen, expected) << name;
    }
}

// Two keys never run two different commands.
TEST(ShippedInterface, NoTwoCommandsShareAShortcut) {
    ShippedFile shipped;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (t_dictionary *d : shipped.section("commands")) {
        t_symbol *message = nullptr;
        dictionary_getsym(d, sym("message"), &message);
        t_jcommand *c = jcommand_lookup(message);
        ASSERT_NE(nullptr, c);
        if (!c->shortcut.kind) continue;
        EXPECT_TRUE(seen.insert({c->shortcut.key, c->shortcut.modifiers}).second) << message->s_name;
    }
}

// The enumerated menus are filled by the application object's list messages.
TEST(ShippedInterface, RecentFilesHangOnASubmenuAndWindowsFillTheWindowMenu) {
    t_jcommand *recent = jcommand_lookup(sym("openrecent"));
    ASSERT_NE(nullptr, recent);
    EXPECT_EQ(sym("listrecent"), recent->enummsg);
    EXPECT_EQ(sym("tessel"), recent->enumtarget);
    t_jmenu *submenu = jmenu_lookup(sym("openrecent_submenu"));
    ASSERT_NE(nullptr, submenu);
    EXPECT_EQ(sym("Open Recent"), submenu->label);
    t_jmenuitem *holder = itemOf(jmenu_lookup(sym("filemenu")), recent);
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(submenu, holder->submenu);

    t_jcommand *windows = jcommand_lookup(sym("window"));
    ASSERT_NE(nullptr, windows);
    EXPECT_EQ(sym("listwindows"), windows->enummsg);
    EXPECT_NE(-1, linklist_objptr2index(windows->enummenus, jmenu_lookup(sym("windowmenu"))));
    for (const char *filler : {"listrecent", "listwindows"})
        EXPECT_NE(nullptr, object_method_direct_getmethod(tesselObject(), sym(filler))) << filler;
}

// The menu bar object of patchers, as far as the window list needs it.
struct MenuBarProbe {
    t_object ob;
};
long lastWindowMenuIndex = -1;
void *windowMenuIndex(MenuBarProbe *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc > 0) lastWindowMenuIndex = long(atom_getlong(argv));
    return nullptr;
}

// An item of the window list names its window by the item's id; choosing it
// reaches the application object, which tells the menu bar the item's place.
TEST(ShippedInterface, ChoosingAWindowListItemReachesTheApplicationObject) {
    static t_class *probe = [] {
        t_class *c = class_new("shipped_menubar_probe", nullptr, nullptr, int32_t(sizeof(MenuBarProbe)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(windowMenuIndex), "windowmenuindex", ATOMTYPE_GIMME, 0);
        class_register(sym("nobox"), c);
        return c;
    }();
    auto *bar = static_cast<t_object *>(object_alloc(probe));
    ASSERT_NE(nullptr, bar);
    sym("menubar")->s_thing = bar;
    t_jcommand *windows = jcommand_lookup(sym("window"));
    t_jmenu *menu = jmenu_lookup(sym("windowmenu"));
    ASSERT_NE(nullptr, windows);
    ASSERT_NE(nullptr, menu);
    long id = jmenu_addenum(menu, windows, "A window");
    t_jmenuitem *item = jmenuitem_lookup_byid(id);
    ASSERT_NE(nullptr, item);
    lastWindowMenuIndex = -1;
    EXPECT_EQ(0, jmenu_process(id, nullptr));
    EXPECT_EQ(item->position, lastWindowMenuIndex);
    jmenu_clearenums(nullptr, windows);
    sym("menubar")->s_thing = nullptr;
    object_free(bar);
}

// Choosing the item runs the command: a toggle sends the opposite of its
// check mark, and the application object's handler sets the mark.
TEST(ShippedInterface, ChoosingSnapToGridTogglesItThroughTheApplicationObject) {
    t_jcommand *c = jcommand_lookup(sym("snaptogrid"));
    ASSERT_NE(nullptr, c);
    t_jmenu *menu = jmenu_lookup(sym("optionsmenu"));
    t_jmenuitem *item = itemOf(menu, c);
    ASSERT_NE(nullptr, item);
    for (long expected : {1L, 0L}) {
        EXPECT_EQ(0, jmenu_process(item->id, nullptr));
        long state = -1;
        ASSERT_EQ(0, jmenu_command_getstate(sym("snaptogrid"), &state));
        EXPECT_EQ(expected, state);
        int16_t checked = -1;
        sysmenu_getcheck(menu->native, item->position, &checked);
        EXPECT_EQ(expected, checked);
    }
}

TEST(ShippedInterface, ChoosingOverdriveSwitchesThePreference) {
    t_jcommand *c = jcommand_lookup(sym("overdrive"));
    ASSERT_NE(nullptr, c);
    t_jmenuitem *item = itemOf(jmenu_lookup(sym("optionsmenu")), c);
    ASSERT_NE(nullptr, item);
    t_atom_long before = object_attr_getlong(tesselObject(), sym("overdrive"));
    EXPECT_EQ(0, jmenu_process(item->id, nullptr));
    EXPECT_NE(before, object_attr_getlong(tesselObject(), sym("overdrive")));
    EXPECT_EQ(0, jmenu_process(item->id, nullptr));
    EXPECT_EQ(before, object_attr_getlong(tesselObject(), sym("overdrive")));
}

// The application object answers whether a command is enabled; commands
// of a window or its patcher have no receiver without a window.
TEST(ShippedInterface, UpdatesAndWindowCommandsFollowTheirTargets) {
    struct {
        const char *message;
        long answer;
    } updates[] = {{"stopscheduler", 1}, {"resume", 0}, {"about", -1}};
    for (const auto &u : updates)
        EXPECT_EQ(u.answer, jcommand_callupdate(jcommand_lookup(sym(u.message)), nullptr)) << u.message;
    for (const char *message : {"close", "minimize", "undo", "copy", "selectall"}) {
        t_jcommand *c = jcommand_lookup(sym(message));
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(-1, jmenu_process(c->id, nullptr)) << message;
    }
}

// Before a menu opens, its items follow their receivers: without a window
// the edit and window commands are greyed, the application's stay usable.
TEST(ShippedInterface, OpeningAMenuWithoutAWindowGreysTheWindowAndPatcherCommands) {
    struct {
        const char *menu;
        const char *command;
        int32_t enabled;
    } cases[] = {{"editmenu", "undo", 0},       {"editmenu", "paste", 0},          {"editmenu", "selectall", 0},
                 {"editmenu", "redo", 0},       {"editmenu", "lock", 0},           {"filemenu", "save", 0},
                 {"filemenu", "saveas", 0},
                 {"filemenu", "close", 0},      {"filemenu", "open", 1},           {"filemenu", "quit", 1},
                 {"windowmenu", "minimize", 0}, {"windowmenu", "tesselwindow", 1}, {"optionsmenu", "resume", 0},
                 {"optionsmenu", "stopscheduler", 1}};
    for (const auto &k : cases) {
        t_jmenu *menu = jmenu_lookup(sym(k.menu));
        ASSERT_NE(nullptr, menu);
        object_method(tesselObject(), sym("updatemenu"), menu->native);
        t_jmenuitem *item = itemOf(menu, jcommand_lookup(sym(k.command)));
        ASSERT_NE(nullptr, item) << k.command;
        EXPECT_EQ(k.enabled, item->enabled) << k.menu << " " << k.command;
    }
}

} // namespace

namespace {

// The undoable steps are shown by the names the element table ships.
// The edits named after a command or a menu and a command have those in the
// file, so no step of the history is shown without a name.
TEST(ShippedInterface, EveryEditNamedByACommandFindsItsLabel) {
    for (const char *command :
         {"hide", "show", "ignoreclick", "respondtoclick", "addtopresentation", "removefrompresentation", "fixwidth",
          "lineup", "bfront", "back", "forward", "backward", "includebg", "excludebg", "route", "lineupconnections",
          "setdefaults", "align_left", "align_center", "align_right", "align_top", "align_middle", "align_bottom",
          "distribute_horizontally", "distribute_vertically"}) {
        t_jcommand *c = jcommand_lookup(sym(command));
        ASSERT_NE(nullptr, c) << command;
        ASSERT_NE(nullptr, c->label) << command;
        EXPECT_STRNE("", c->label->s_name) << command;
    }
    for (const char *menu : {"alignmenu", "distributemenu"}) {
        t_jmenu *m = jmenu_lookup(sym(menu));
        ASSERT_NE(nullptr, m) << menu;
        EXPECT_STRNE("", m->label->s_name) << menu;
    }
}

TEST(ShippedInterface, TheStepsOfTheUndoHistoryHaveDisplayNames) {
    for (const char *key : {"insertobject", "typing", "connect", "removeobjects", "paste", "attrchange", "pasteattr"}) {
        const char *text = nullptr;
        EXPECT_EQ(elements_lookup(sym("transactions"), sym(key), &text), 0) << key;
        EXPECT_STRNE(text, key) << key;
    }
}

} // namespace
