/*
 * Loads one interface description and checks the commands, menus, controls, toolbars and groups
 * made from it. The description is read once for the suite into tables found by symbol, and the
 * tests look their objects up there by name. Clicks and enabled checks send messages to a recorder
 * bound to "tb_recv": menuMessages holds what it received, and menuUpdateAnswer sets what it
 * replies when asked about a command's state. Both are reset before each fixture test, so a test
 * sees its own traffic alone. The last two tests add commands of their own to the same tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/toolbar.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

namespace {

// The selectors the toolbar commands' receiver got, in order.
std::vector<std::string> receivedSelectors() {
    std::vector<std::string> out;
    for (const std::string &line : tessel::test::menuMessages()) out.push_back(line.substr(0, line.find(' ')));
    return out;
}

// Several entries are odd on purpose. "tb_both" is the id of a command and of a menu, "-" and
// "tb_nothing" name no object, 7 is not text, one control lacks a class and another an id, and
// "tb_empty" has an empty list. The tests address toolbar items by position, so a new entry in
// "tb_main" belongs at the end, and the expected size of 9 must follow.
const char *kInterface = R"({"interface": {
  "commands": [
    {"message": "tb_play", "label": "Play", "target": "tb_recv"},
    {"message": "tb_stop", "label": "Stop", "target": "tb_recv"},
    {"message": "tb_lock", "label": "Lock", "target": "tb_recv"},
    {"message": "tb_both", "label": "Both Command", "target": "tb_recv"},
    {"message": "tb_zoomin", "label": "Zoom In", "target": "tb_recv"}
  ],
  "menus": [
    {"id": "tb_transport", "label": "Transport", "defaultcommand": "tb_stop", "commands": ["tb_play", "tb_stop"]},
    {"id": "tb_both", "label": "Both Menu", "commands": ["tb_play"]},
    {"id": "tb_plain", "label": "Plain Menu", "commands": ["tb_lock"]},
    {"id": "tb_quiet", "label": "Quiet", "flags": 8, "commands": ["tb_lock"]}
  ],
  "controls": [
    {"id": "tb_zoom", "classname": "zoomslider", "label": "Zoom", "enabler": "tb_zoomin", "length": 80, "min": 0.25,
     "max": 4},
    {"id": "tb_search", "classname": "searchfield"},
    {"id": "tb_noclass", "label": "No Class"},
    {"classname": "noid"}
  ],
  "toolbars": [
    {"id": "tb_main", "flags": 1,
     "commands": ["tb_play", "tb_transport", "tb_both", "tb_zoom", "-", "tb_nothing", 7, "tb_plain", "tb_quiet"]},
    {"id": "tb_empty", "commands": []},
    {"id": "tb_variant", "commands": ["tb_play"], "commands_runtime": ["tb_lock"]}
  ],
  "toolbargroups": [
    {"id": "tb_window", "toolbar": "tb_main", "toptoolbar": "tb_variant", "righttoolbar": "tb_main"},
    {"toolbar": "tb_main"}
  ]
}})";

class Toolbars : public ::testing::Test {
protected:
    // Runs once for the whole suite. The folder is static, so it lasts beyond this function, and
    // the tests share the objects read from it.
    static void SetUpTestSuite() {
        static TempFolder folder("toolbars_test");
        folder.write("tesselinterface.json", kInterface);
        jmenu_interface_fromfile("tesselinterface.json", tessel::test::folderPathId(folder.path()));
    }
    void SetUp() override {
        tessel::test::menuRecorder("tb_recv");
        tessel::test::menuMessages().clear();
        // An answer of -1 expresses no opinion, which leaves a command enabled.
        tessel::test::menuUpdateAnswer() = -1;
    }
    // Gives null for an unknown toolbar as well as for an index past the end of the list, so
    // callers can test for either.
    static t_toolbaritem *item(const char *toolbar, long index) {
        t_toolbar *t = toolbar_lookup(gensym(toolbar));
        return t ? static_cast<t_toolbaritem *>(linklist_getindex(t->items, index)) : nullptr;
    }
};

// The method returns its symbol through the pointer. A null symbol becomes "(null)" so that it
// cannot be confused with an empty name, which is a valid result for some items.
std::string nameOf(t_toolbaritem *x, const char *selector) {
    t_symbol *s = nullptr;
    object_method(x, gensym(selector), &s);
    return s ? s->s_name : "(null)";
}

TEST_F(Toolbars, ItemsResolveToACommandThenAMenuThenAControl) {
    t_toolbar *main = toolbar_lookup(gensym("tb_main"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->flags, 1);
    // The entry 7 is neither a symbol nor a string: an item of empty name.
    ASSERT_EQ(linklist_getsize(main->items), 9);
    // A null column means that the item must not have that part. Item 1 shows the mix a menu
    // gives: its name is "tb_transport", its command is the menu's default "tb_stop", getname
    // follows the command, and getlabel follows the menu. For item 7 the menu names no default,
    // and its first command, "tb_lock", is taken.
    struct Case {
        long index;
        const char *name, *command, *menu, *control, *getname, *getlabel;
    } cases[] = {
        {0, "tb_play", "tb_play", nullptr, nullptr, "tb_play", "Play"},
        {1, "tb_transport", "tb_stop", "tb_transport", nullptr, "tb_stop", "Transport"},
        {2, "tb_both", "tb_both", nullptr, nullptr, "tb_both", "Both Command"},
        {3, "tb_zoom", nullptr, nullptr, "tb_zoom", "tb_zoom", "Zoom"},
        {4, "-", nullptr, nullptr, nullptr, "-", ""},
        {5, "tb_nothing", nullptr, nullptr, nullptr, "tb_nothing", ""},
        {6, "", nullptr, nullptr, nullptr, "", ""},
        {7, "tb_plain", "tb_lock", "tb_plain", nullptr, "tb_lock", "Plain Menu"},
    };
    for (const Case &c : cases) {
        t_toolbaritem *x = item("tb_main", c.index);
        ASSERT_NE(x, nullptr) << c.index;
        EXPECT_STREQ(x->name->s_name, c.name) << c.index;
        // Compares pointers, so the item must refer to the very object in the table and not to a
        // copy with the same name.
        EXPECT_EQ(x->command, c.command ? jcommand_lookup(gensym(c.command)) : nullptr) << c.name;
        EXPECT_EQ(x->menu, c.menu ? jmenu_lookup(gensym(c.menu)) : nullptr) << c.name;
        EXPECT_EQ(x->control, c.control ? jcontrol_lookup(gensym(c.control)) : nullptr) << c.name;
        EXPECT_EQ(nameOf(x, "getname"), c.getname) << c.name;
        EXPECT_EQ(nameOf(x, "getlabel"), c.getlabel) << c.name;
        EXPECT_EQ(object_attr_getsym(x, gensym("dragrole")), gensym("object")) << c.name;
    }
}

TEST_F(Toolbars, AToolbarWithAnEmptyListIsNotMadeAndTheRuntimeListWins) {
    EXPECT_EQ(toolbar_lookup(gensym("tb_empty")), nullptr);
    ASSERT_NE(item("tb_variant", 0), nullptr);
    EXPECT_EQ(item("tb_variant", 0)->name, gensym("tb_lock"));
    // The runtime list replaces the plain one and is not added to it, so there is no second item.
    EXPECT_EQ(item("tb_variant", 1), nullptr);
}

// The plain "toolbar" key stands for the bottom edge. An edge without a key, here the left one,
// gives null, and so does the edge number 4.
TEST_F(Toolbars, GroupsNameTheToolbarOfEachEdge) {
    t_toolbargroup *g = toolbargroup_lookup(gensym("tb_window"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(toolbargroup_edge(g, TOOLBAR_EDGE_BOTTOM), gensym("tb_main"));
    EXPECT_EQ(toolbargroup_edge(g, TOOLBAR_EDGE_TOP), gensym("tb_variant"));
    EXPECT_EQ(toolbargroup_edge(g, TOOLBAR_EDGE_LEFT), nullptr);
    EXPECT_EQ(toolbargroup_edge(g, TOOLBAR_EDGE_RIGHT), gensym("tb_main"));
    EXPECT_EQ(toolbargroup_edge(g, 4), nullptr);
    EXPECT_EQ(toolbargroup_lookup(gensym("tb_unknown")), nullptr);
}

TEST_F(Toolbars, ControlsNeedAnIdAndAClassAndTakeDefaults) {
    t_jcontrol *zoom = jcontrol_lookup(gensym("tb_zoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->classname, gensym("zoomslider"));
    EXPECT_EQ(zoom->length, 80);
    // The description sets no minimum length, so 100 is the default. It does not raise the given
    // length of 80.
    EXPECT_EQ(zoom->minlength, 100);
    EXPECT_DOUBLE_EQ(zoom->minimum, 0.25);
    EXPECT_DOUBLE_EQ(zoom->maximum, 4.0);
    t_jcontrol *search = jcontrol_lookup(gensym("tb_search"));
    // This control gives just an id and a class, so the values below are the defaults: absent
    // texts become the empty symbol, not null, and the range runs from 0 to 1.
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->updatemessage, gensym("update"));
    EXPECT_EQ(search->target, gensym("owner"));
    EXPECT_EQ(search->label, gensym(""));
    EXPECT_EQ(search->enabler, gensym(""));
    EXPECT_DOUBLE_EQ(search->initial, 0.0);
    EXPECT_DOUBLE_EQ(search->maximum, 1.0);
    EXPECT_EQ(search->flags, 0);
    EXPECT_EQ(jcontrol_lookup(gensym("tb_noclass")), nullptr);
}

// The fourth argument tells a menu click (1) from a plain one (0). Item 2 runs its command even
// with 1, because its name resolved to a command and the item has no menu.
TEST_F(Toolbars, ClicksRunTheCommandOrPopTheMenuOrReportNoCommand) {
    toolbaritem_click(item("tb_main", 0), nullptr, nullptr, 0, 0, 0);
    toolbaritem_click(item("tb_main", 1), nullptr, nullptr, 0, 0, 0); // the menu's default command
    toolbaritem_click(item("tb_main", 2), nullptr, nullptr, 1, 0, 0); // a command, though a menu click
    EXPECT_EQ(receivedSelectors(), (std::vector<std::string>{"tb_play", "tb_stop", "tb_both"}));
    // Cleared so that the final check can show that none of the clicks below reached the receiver.
    tessel::test::menuMessages().clear();
    ConsoleCapture console;
    toolbaritem_click(item("tb_main", 5), nullptr, nullptr, 0, 0, 0);
    toolbaritem_click(item("tb_main", 3), nullptr, nullptr, 1, 0, 0); // a control has no command
    EXPECT_TRUE(console.mentions("click, but no command object!"));
    // A menu that never pops up: the menu click does nothing.
    toolbaritem_click(item("tb_main", 8), nullptr, nullptr, 1, 0, 0);
    EXPECT_TRUE(tessel::test::menuMessages().empty());
}

TEST_F(Toolbars, TheCommandOrTheControlsEnablerDecidesTheEnabledState) {
    struct Case {
        long index, answer, enabled;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, -1, 1}, {3, 0, 0}, {3, 5, 1}, {5, 0, 1}};
    for (const Case &c : cases) {
        tessel::test::menuUpdateAnswer() = c.answer;
        EXPECT_EQ(toolbaritem_isenabled(item("tb_main", c.index), nullptr), c.enabled) << c.index << " " << c.answer;
    }
    EXPECT_EQ(jcontrol_lookup(gensym("tb_zoom"))->enablercommand, jcommand_lookup(gensym("tb_zoomin")));
}

// A receiver that has no "updatecommand" leaves its commands enabled: the
// method looked up must not be the stand-in that answers nothing.
TEST_F(Toolbars, AReceiverWithoutAnUpdateMethodLeavesItsCommandEnabled) {
    struct Silent {
        t_object ob;
    };
    // The static lambda registers the class once per process, even if the test is repeated.
    static t_class *silent = [] {
        t_class *k = class_new("tb_silentreceiver", nullptr, nullptr, int32_t(sizeof(Silent)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *receiver = static_cast<t_object *>(object_alloc(silent));
    gensym("tb_silent")->s_thing = receiver;
    t_jcommand *c = jcommand_new(gensym("tb_quietcmd"), gensym("Quiet"), gensym("tb_silent"), nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(jcommand_callupdate(c, nullptr), -1);
    t_toolbaritem *x = toolbaritem_new(gensym("tb_quietcmd"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(toolbaritem_isenabled(x, nullptr), 1);
    object_free(x);
    // The command is not freed here and still targets this name, so the name is unbound before the
    // receiver goes; otherwise it would point at freed memory.
    gensym("tb_silent")->s_thing = nullptr;
    object_free(receiver);
}

// The item is made before its command exists and keeps a null command afterwards. A second item
// made under the same name finds it, so the order of creation decides.
TEST_F(Toolbars, NamesResolveWhenTheItemIsMadeNotLater) {
    t_toolbaritem *x = toolbaritem_new(gensym("tb_late"));
    ASSERT_NE(x, nullptr);
    jcommand_new(gensym("tb_late"), gensym("Late"), gensym("tb_recv"), nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(x->command, nullptr);
    t_toolbaritem *later = toolbaritem_new(gensym("tb_late"));
    EXPECT_NE(later->command, nullptr);
    object_free(x);
    object_free(later);
}

} // namespace
