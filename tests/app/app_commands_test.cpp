#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_commands.h"
#include "platform/document_opener.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

namespace {

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

t_object *tesselOb() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

void send(const char *selector, std::vector<t_atom> atoms = {}) {
    typedmess(tesselOb(), gensym(selector), int16_t(atoms.size()), atoms.data());
}
t_atom sym(const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
}
t_atom_long update(const char *command) {
    return t_atom_long(reinterpret_cast<intptr_t>(object_method(tesselOb(), gensym("updatecommand"), gensym(command))));
}

TEST(AppCommands, NewTextWindowsAreNumberedInTurn) {
    send("newtext");
    t_object *first = tessel::app::lastNewTextEditor();
    ASSERT_NE(first, nullptr);
    send("runtime_newtext");
    t_object *second = tessel::app::lastNewTextEditor();
    ASSERT_NE(second, first);
    std::string a = object_attr_getsym(first, gensym("title"))->s_name;
    std::string b = object_attr_getsym(second, gensym("title"))->s_name;
    ASSERT_EQ(a.rfind("Untitled", 0), 0u);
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
        send(k.selector);
        EXPECT_TRUE(cap.mentions(k.text)) << k.selector;
    }
    ConsoleCapture quiet;
    send("showdoc", {sym("neither-a-file-nor-an-address")});
    EXPECT_TRUE(quiet.texts().empty());
}

TEST(AppCommands, WebAddressesAndMakerPagesGoToTheOpener) {
    TempFolder dir("tessel-docopener");
    std::string log = dir.file("opened.txt");
    dir.write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
    std::filesystem::permissions(dir.file("opener.sh"), std::filesystem::perms::owner_all);
    tessel::platform::setDesktopOpener(dir.file("opener.sh"));
    send("showdoc", {sym("https://example.org/doc")});
    send("supportpage");
    auto lines = [&] {
        std::string text = dir.read("opened.txt");
        return std::count(text.begin(), text.end(), '\n');
    };
    for (int i = 0; i < 1000 && lines() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string opened = dir.read("opened.txt");
    EXPECT_NE(opened.find("https://example.org/doc\n"), std::string::npos);
    EXPECT_NE(opened.find(tessel::app::makerPage("/support") + "\n"), std::string::npos);
    tessel::platform::setDesktopOpener("");
}

TEST(AppCommands, StopAndResumeEnableEachOther) {
    EXPECT_EQ(update("resume"), 0);
    send("stopscheduler");
    send("stopscheduler");
    EXPECT_EQ(update("resume"), 1);
    EXPECT_EQ(update("stopscheduler"), 0);
    send("resume");
    EXPECT_EQ(update("resume"), 0);
    EXPECT_EQ(update("stopscheduler"), 1);
    EXPECT_EQ(update("tracestep"), 0);
    EXPECT_EQ(update("some_unknown_command"), -1);
}

TEST(AppCommands, SnapToGridIsAFlagPatchersReadByName) {
    t_atom a;
    atom_setlong(&a, 1);
    send("snaptogrid", {a});
    EXPECT_EQ(tessel::app::snapToGrid(), 1);
    auto *flag = reinterpret_cast<int32_t *>(gensym("g_tessel_snaptogrid")->s_thing);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(*flag, 1);
    atom_setlong(&a, 0);
    send("snaptogrid", {a});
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
    object_method(tesselOb(), gensym("listcolors"), menu, command);
    EXPECT_EQ(linklist_getsize(menu->items), 17);
}

} // namespace
