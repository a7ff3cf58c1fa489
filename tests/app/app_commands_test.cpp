/*
 * Sends messages to the program's central object and checks what they leave behind: new windows,
 * console text, menu items, flags and the enabled state of commands. Two paths are used:
 * sendToTessel runs a command, while update asks for a command's state through "updatecommand".
 * Menu tests build their own command and menu, have the list filled, then count or describe the
 * items. Much of the state is shared by the process, such as the scheduler, the trace state, the
 * active windows and symbol bindings, so tests that change it put it back before they end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_commands.h"
#include "app/tessel_object.h"
#include "dataview/text_editor.h"
#include "app/trace_mode.h"
#include "tessel/app/app_commands.h"
#include "tessel/kernel/hashtab.h"
#include "platform/document_opener.h"
#include "support/atom_makers.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "app/tessel_support.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::ScopedEnv;
using tessel::test::TempFolder;
using tessel::test::symAtom;

using tessel::test::tesselOb;
using tessel::test::sendToTessel;

// The untyped method call returns its result as a pointer; going through intptr_t keeps the sign,
// so -1 arrives as -1. The tests below see 1 for an enabled command, 0 for a disabled one and -1
// for a name without a state of its own.
t_atom_long update(const char *command) {
    return t_atom_long(reinterpret_cast<intptr_t>(object_method(tesselOb(), gensym("updatecommand"), gensym(command))));
}

TEST(AppCommands, NewTextWindowsAreNumberedInTurn) {
    sendToTessel("newtext");
    t_object *first = tessel::app::lastNewTextEditor();
    ASSERT_NE(first, nullptr);
    sendToTessel("runtime_newtext");
    t_object *second = tessel::app::lastNewTextEditor();
    ASSERT_NE(second, first);
    std::string a = object_attr_getsym(first, gensym("title"))->s_name;
    std::string b = object_attr_getsym(second, gensym("title"))->s_name;
    // A prefix test: rfind from position 0 can match only at the start. It also guards the next
    // line, where substr(8) drops the eight letters of "Untitled".
    ASSERT_EQ(a.rfind("Untitled", 0), 0u);
    // Only the difference is compared, because earlier windows may have moved the counter on. A
    // title ending in " 4" must be followed by one ending in " 5"; stoi skips the space, but would
    // throw if no digits followed.
    EXPECT_EQ(std::stoi(b.substr(8)), std::stoi(a.substr(8)) + 1);
    object_free(first);
    object_free(second);
}

TEST(AppCommands, RetiredAndMissingArgumentsAreReported) {
    struct Case {
        const char *selector;
        const char *text;
    } cases[] = {{"newtable", "tessel_newtable: no longer supported"},
                 {"showdoc", "tessel showdoc needs URL/filename and optional style arg"},
                 {"opendoc", "tessel showdoc needs URL/filename and optional style arg"}};
    for (const Case &k : cases) {
        ConsoleCapture cap;
        sendToTessel(k.selector);
        EXPECT_TRUE(cap.mentions(k.text)) << k.selector;
    }
    ConsoleCapture quiet;
    // An argument that is present but names nothing to open is passed over silently, unlike the
    // missing argument above.
    sendToTessel("showdoc", {symAtom("neither-a-file-nor-an-address")});
    EXPECT_THAT(quiet.texts(), ::testing::IsEmpty());
}

TEST(AppCommands, WebAddressesAndMakerPagesGoToTheOpener) {
    TempFolder dir("tessel-docopener");
    std::string log = dir.file("opened.txt");
    dir.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    // A newly written file has no execute permission, and the script must be runnable as a
    // program.
    std::filesystem::permissions(dir.file("opener.sh"), std::filesystem::perms::owner_all);
    tessel::platform::setDesktopOpener(dir.file("opener.sh"));
    sendToTessel("showdoc", {symAtom("https://example.org/doc")});
    sendToTessel("supportpage");
    auto lines = [&] {
        std::string text = dir.read("opened.txt");
        return std::count(text.begin(), text.end(), '\n');
    };
    // The opener is a separate process that may finish after the message returns, so the log is
    // polled for up to 1000 times 10 ms, about ten seconds, and the wait ends as soon as two lines
    // are there.
    for (int i = 0; i < 1000 && lines() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string opened = dir.read("opened.txt");
    EXPECT_NE(opened.find("https://example.org/doc\n"), std::string::npos);
    EXPECT_NE(opened.find(tessel::app::makerPage("/support") + "\n"), std::string::npos);
    // The opener setting outlives this test, while the script goes with the temporary folder.
    tessel::platform::setDesktopOpener("");
}

TEST(AppCommands, StopAndResumeEnableEachOther) {
    EXPECT_EQ(update("resume"), 0);
    sendToTessel("stopscheduler");
    // Stopping twice and resuming once must leave the scheduler running: stops are not counted.
    sendToTessel("stopscheduler");
    EXPECT_EQ(update("resume"), 1);
    EXPECT_EQ(update("stopscheduler"), 0);
    sendToTessel("resume");
    EXPECT_EQ(update("resume"), 0);
    EXPECT_EQ(update("stopscheduler"), 1);
    EXPECT_EQ(update("tracestep"), 0);
    EXPECT_EQ(update("some_unknown_command"), -1);
}

TEST(AppCommands, SnapToGridIsAFlagPatchersReadByName) {
    t_atom a;
    atom_setlong(&a, 1);
    sendToTessel("snaptogrid", {a});
    EXPECT_EQ(tessel::app::snapToGrid(), 1);
    // The symbol's s_thing holds the address of the flag itself, not a copy. The pointer is
    // fetched once and read again after the second message, so the flag must change in place.
    auto *flag = reinterpret_cast<int32_t *>(gensym("g_tessel_snaptogrid")->s_thing);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(*flag, 1);
    atom_setlong(&a, 0);
    sendToTessel("snaptogrid", {a});
    EXPECT_EQ(*flag, 0);
}

TEST(AppCommands, TheColourListHoldsSeventeenItemsAfterEveryFill) {
    t_jcommand *command = jcommand_new(gensym("appcmd_test_colors"), gensym("Colors"), gensym("tessel"),
                                       gensym("tessel"), gensym("listcolors"), nullptr, nullptr, nullptr, 0, 0,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("appcmd_test_menu"), gensym("Colors"), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(menu, nullptr);
    object_method(tesselOb(), gensym("listcolors"), menu, command);
    EXPECT_EQ(linklist_getsize(menu->items), 17);
    // A second fill of the same menu has to replace the items; one that appended would leave 34.
    object_method(tesselOb(), gensym("listcolors"), menu, command);
    EXPECT_EQ(linklist_getsize(menu->items), 17);
}

} // namespace

namespace {

// The files a menu lists (as its fill recorded them), with each submenu as
// "label: [files]".
std::string describe(t_jmenu *menu, t_hashtab *table) {
    std::string out;
    for (t_atom_long i = 0, n = linklist_getsize(menu->items); i < n; ++i) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i));
        if (!out.empty()) out += ", ";
        // A submenu is described by recursion with the same table, since the ids of nested items
        // are recorded there too. A folder holding one file gives "drums: [kick.tesselsnip]", and
        // an item whose id the table does not know shows as "?".
        if (item->kind == JMENUITEM_SUBMENU && item->submenu)
            out += std::string(item->submenu->label->s_name) + ": [" + describe(item->submenu, table) + "]";
        else if (char name[MAX_PATH_CHARS]; jmenu_enumerate_getfile(table, item->id, nullptr, name, nullptr, nullptr) == 0)
            out += name;
        else
            out += "?";
    }
    return out;
}


TEST(AppCommands, TheUsersSnippetsListOncePerFillWithTheirKind) {
    TempFolder home("tessel-clippings-home");
    std::filesystem::create_directories(home.file(".config"));
    std::filesystem::create_directories(home.file("Documents/Tessel 7/snippets/drums"));
    home.write("Documents/Tessel 7/snippets/pad.tesselsnip", "{}");
    home.write("Documents/Tessel 7/snippets/notes.txt", "text");
    home.write("Documents/Tessel 7/snippets/drums/kick.tesselsnip", "{}");
    // Both variables point into the temporary folder before the first fill, so the list comes from
    // the files written above and not from the snippets of whoever runs the test.
    ScopedEnv scopedHome("HOME", home.path());
    ScopedEnv scopedConfig("XDG_CONFIG_HOME", home.file(".config"));
    sendToTessel("fileformat", {symAtom(".tesselsnip"), symAtom("tSnp")});
    t_jcommand *command = jcommand_new(gensym("appcmd_test_paste"), gensym("Paste From"), gensym("tessel"),
                                       gensym("tessel"), gensym("listclippings_box"), nullptr, nullptr, nullptr, 0,
                                       0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("appcmd_test_clippings"), gensym("Paste From"), nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(menu, nullptr);
    object_method(tesselOb(), gensym("listclippings_box"), menu, command);
    std::string first = describe(menu, tessel::app::clippingsTable(0));
    EXPECT_NE(first.find("User Snippets: ["), std::string::npos) << first;
    EXPECT_NE(first.find("pad.tesselsnip"), std::string::npos) << first;
    EXPECT_NE(first.find("drums: [kick.tesselsnip]"), std::string::npos) << first;
    EXPECT_EQ(first.find("notes"), std::string::npos) << first;
    ASSERT_NE(tessel::app::clippingsTable(0), nullptr);
    // Two entries, pad and kick: files in subfolders count in the same table, while the folders
    // themselves and notes.txt do not.
    EXPECT_EQ(hashtab_getsize(tessel::app::clippingsTable(0)), 2);
    object_method(tesselOb(), gensym("listclippings_box"), menu, command);
    // The table is asked for again after the refill, not kept from before, and the text must match
    // exactly, so doubled entries or ids without a file would show up.
    EXPECT_EQ(describe(menu, tessel::app::clippingsTable(0)), first);
    // Snippets are no audio code.
    t_jmenu *audio = jmenu_new(gensym("appcmd_test_clippings_dsp"), gensym("Paste From"), nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    // The audio list records its files in table 1, apart from table 0 of the box list, so an empty
    // result here is not affected by the fills above.
    object_method(tesselOb(), gensym("listclippings_dsp.kyt"), audio, command);
    EXPECT_EQ(hashtab_getsize(tessel::app::clippingsTable(1)), 0);
}

TEST(AppCommands, AWebPageOpensInALockedPatcherAndItsAddressStaysOneValue) {
    // A quote and an attribute sign in the address must not add attributes.
    sendToTessel("openweb", {symAtom("https://example.org/a\" @title evil")});
    t_object *patcher = tessel::app::lastOpenedWebPatcher();
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("noedit")), 1);
    // Had the quote ended the address early, "@title evil" would have been read as an attribute
    // and the title would be "evil".
    EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "Web Page");
    object_free(patcher);
}

TEST(AppCommands, DialogCommandsCancelledChangeNothing) {
    // This pointer is only compared and never followed, so it does not matter whether that editor
    // still exists.
    t_object *editor = tessel::app::lastNewTextEditor();
    ConsoleCapture console;
    for (const char *selector : {"open", "jopen", "openastext", "magnifier", "midisetup"})
        sendToTessel(selector);
    EXPECT_EQ(tessel::app::lastNewTextEditor(), editor);
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

TEST(AppCommands, TraceCommandsAreEnabledOnlyWhileTheDebuggerHoldsExecution) {
    EXPECT_EQ(update("tracestep"), 0);
    EXPECT_EQ(update("tracepause"), 0);
    // The states are walked in order. With tracing on and not paused, only pausing makes sense;
    // once paused, step, continue and abort become available and pausing goes off.
    tessel::app::traceState().on = 1;
    EXPECT_EQ(update("tracepause"), 1);
    tessel::app::traceState().paused = 1;
    for (const char *command : {"tracestep", "tracecontinue", "traceabort"}) EXPECT_EQ(update(command), 1) << command;
    EXPECT_EQ(update("tracepause"), 0);
    // Resets the shared trace state, so later tests find tracing off and not paused.
    tessel::app::traceState() = {};
}

} // namespace

namespace {

TEST(AppCommands, AnUpdateOfTheWindowListRebuildsItsItems) {
    // The command carries the window list's name but fills itself through "listcolors", whose
    // fixed 17 items make the rebuild easy to check without opening windows.
    t_jcommand *command = jcommand_new(gensym("subwindow2"), gensym("Windows"), gensym("tessel"), gensym("tessel"),
                                       gensym("listcolors"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("appcmd_test_windows"), gensym("Window"), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(command, nullptr);
    ASSERT_NE(menu, nullptr);
    jmenu_addcommand(menu, command);
    // Runs the command's fill method, so the menu holds the listed items before the update is
    // tried.
    jmenu_refreshenums(menu, nullptr);
    ASSERT_EQ(linklist_getsize(menu->items), 17);
    // The rebuild replaces the items: still 17, with new ids.
    auto *before = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0));
    // The id is copied out now because the rebuild replaces the items, and the old item pointer
    // must not be read after it.
    int32_t firstId = before->id;
    // The answer is -1, as for an unknown command, yet the call has the side effect checked next:
    // the menu is filled anew.
    EXPECT_EQ(update("subwindow2"), -1);
    ASSERT_EQ(linklist_getsize(menu->items), 17);
    EXPECT_NE(static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0))->id, firstId);
}

TEST(AppCommands, TheActiveWindowsAreAnsweredOnlyWhileTheyAreLive) {
    auto *t = tessel::app::tesselObject();
    t_object *savedActive = t->activewindow, *savedNonFloating = t->activenonfloatingwindow;
    // The class must be registered before object_new can find "jed" by name.
    tessel::dataview::textEditorClassInit();
    t_object *window = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr));
    ASSERT_NE(window, nullptr);
    t->activewindow = window;
    t->activenonfloatingwindow = nullptr;
    EXPECT_EQ(tessel_get_activewindow(), window);
    EXPECT_EQ(tessel_get_activenonfloatingwindow(), nullptr);
    // The field in the central object still holds the old address after this, so the getter has to
    // notice by itself that the object is gone.
    object_free(window);
    EXPECT_EQ(tessel_get_activewindow(), nullptr); // freed: never handed out
    t->activewindow = savedActive;
    t->activenonfloatingwindow = savedNonFloating;
}

} // namespace

namespace {

// A stand-in menu bar object of patchers, keeping the Window menu's index.
struct MenuBar {
    // The object header comes first, so a pointer to the struct is also a pointer to its object.
    t_object ob;
    int32_t windowmenuindex; // "long" attributes are 32-bit
};
t_class *menuBarClass() {
    // The static initialiser runs once, so the class is registered a single time however often it
    // is asked for.
    static t_class *c = [] {
        t_class *k = class_new("appcmd_test_menubar", nullptr, nullptr, int32_t(sizeof(MenuBar)), nullptr, 0);
        // The attribute is tied to the field's byte offset, so setting it by name writes directly
        // into the struct, where the test reads it.
        class_addattr(k, attr_offset_new("windowmenuindex", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(MenuBar, windowmenuindex))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST(AppCommands, WindowCommandsTellTheMenuBarThePositionOfTheirItem) {
    t_jcommand *first = jcommand_new(gensym("appcmd_test_first"), gensym("First"), nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                     nullptr);
    t_jcommand *hide = jcommand_new(gensym("hidesubs"), gensym("Hide"), gensym("tessel"), nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                    nullptr);
    t_jmenu *menu = jmenu_new(gensym("appcmd_test_windowmenu"), gensym("Window"), nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, 0, 0, nullptr);
    // Another command goes in first, so the item under test is not at the head of the menu and its
    // position differs from that of a lone item.
    jmenu_addcommand(menu, first);
    t_jmenuitem *item = jmenu_addcommand(menu, hide);
    ASSERT_NE(item, nullptr);
    auto *bar = static_cast<MenuBar *>(object_alloc(menuBarClass()));
    // Starts at a value that is no menu position, so an untouched field can be told from a written
    // one.
    bar->windowmenuindex = -1;
    t_object *savedBar = static_cast<t_object *>(gensym("menubar")->s_thing);
    gensym("menubar")->s_thing = &bar->ob;
    sendToTessel("hidesubs", {});
    EXPECT_EQ(bar->windowmenuindex, -1); // no item id: nothing to tell
    t_atom id;
    atom_setlong(&id, item->id);
    sendToTessel("hidesubs", {id});
    EXPECT_EQ(bar->windowmenuindex, item->position);
    gensym("menubar")->s_thing = savedBar;
    object_free(bar);
}

} // namespace
