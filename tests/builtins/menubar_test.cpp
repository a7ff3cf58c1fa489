// menubar: a script of menus and items, shown in place of the application's
// menus while the object is on; chosen items come out of their menu's
// outlet.
#include <gtest/gtest.h>

#include <string>

#include "builtins/objects/menubar_record.h"
#include "builtins_support.h"
#include "runtime/sysmenu_internal.h"
#include "support/console_capture.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::builtins::Menubar;
using tessel::test::BuiltinRig;
using tessel::test::ConsoleCapture;
using tessel::test::Lines;

namespace {

// Drives a menubar object with script messages, then looks at the result from three sides: its
// parsed state, the application's real menus and the messages at its outlets. script() talks to
// the object directly, while the rig's in(0, ...) turns it on and off. Since the menu bar belongs
// to the whole application, tests that turn the object on also turn it off. Menus and item
// positions count from 1, but slots, list indexes and outlets count from 0.
class MenubarObject : public BuiltinRig {
protected:
    t_object *menubar() { return objectOf(tested); }
    tessel::builtins::MenubarState &state() { return *reinterpret_cast<Menubar *>(menubar())->state; }
    void script(std::initializer_list<const char *> lines) {
        for (const char *line : lines) tessel::test::sendTo(menubar(), line);
    }
    // Chooses the item at a position (from 1) of an own menu, as the menu
    // bar's command would.
    void choose(int menu, int position) {
        // Menu 5 is kept in slots[4], and its jmenu is found through the name stored there.
        t_jmenu *m = jmenu_lookup(state().slots[menu - 1].menuName);
        ASSERT_NE(m, nullptr);
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(m->items, position - 1));
        ASSERT_NE(item, nullptr);
        // The item is passed along with its own id, so the command runs for this item without a
        // mouse or a visible menu.
        jcommand_invoke(item->command, item, item->id, nullptr);
    }
};

TEST_F(MenubarObject, AScriptMakesMenusWhoseItemsComeOutOfTheirMenusOutlet) {
    ASSERT_TRUE(rig("menubar 5"));
    // The marks in an item's text are taken out and kept as fields: "Run/R" becomes the text Run
    // with shortcut R, and the leading "(" of "(Stop" becomes enabled = false.
    script({"about My Program", "menutitle 5 Tools", "item 5 1 Run/R", "item 5 2 (Stop", "end"});
    const auto &slot = state().slots[4];
    ASSERT_EQ(slot.items.size(), 2u);
    EXPECT_STREQ(slot.title->s_name, "Tools");
    EXPECT_STREQ(slot.items[0]->text->s_name, "Run");
    EXPECT_EQ(slot.items[0]->shortcut, 'R');
    EXPECT_TRUE(slot.items[0]->enabled);
    EXPECT_STREQ(slot.items[1]->text->s_name, "Stop");
    EXPECT_FALSE(slot.items[1]->enabled);
    EXPECT_STREQ(state().about->s_name, "My Program");
    in(0, "int 1");
    choose(5, 1);
    // Menu 5 speaks through outlet 4, and the number sent is the item's position.
    EXPECT_EQ(out(), (Lines{"4: int 1"}));
    t_jmenu *m = jmenu_lookup(slot.menuName);
    auto *stop = static_cast<t_jmenuitem *>(linklist_getindex(m->items, 1));
    EXPECT_EQ(stop->enabled, 0) << "the item written with ( is greyed";
    in(0, "int 0");
}

TEST_F(MenubarObject, ScriptMessagesCheckTheirMenuNumbers) {
    ASSERT_TRUE(rig("menubar 6"));
    ConsoleCapture console;
    // The first item comes before any "about" and is refused as outside a script. An "about"
    // without arguments is reported too, yet the later "item 5 1 NoMenu" is checked against its
    // menu, so by then the script is being read. With "menubar 6" only titles 5 and 6 are in
    // range.
    script({"item 5 1 Early", "about", "menutitle 4 Low", "menutitle 7 High", "item 5 1 NoMenu", "item 9 1 Far",
            "menutitle foo", "end"});
    EXPECT_TRUE(console.contains("item: not reading a script"));
    EXPECT_TRUE(console.contains("about: bad or missing arguments"));
    EXPECT_TRUE(console.contains("menutitle: index must be >= 5 (was 4)"));
    EXPECT_TRUE(console.contains("menutitle: index must be <= 6 (was 7)"));
    EXPECT_TRUE(console.contains("item: menu 5 not initialized with menutitle message"));
    EXPECT_TRUE(console.contains("item: 9 illegal as item number"));
    EXPECT_TRUE(console.contains("menutitle: bad or missing arguments"));
}

TEST_F(MenubarObject, TheCountOfMenusIsClampedAndGivesTheOutlets) {
    // The first pair is spelled out to give the braced list its element type. A count of 2 is
    // raised to 4, 100 is lowered to 64, and 8 is kept.
    for (auto [text, outlets] : {std::pair{"menubar 2", 4}, {"menubar 100", 64}, {"menubar 8", 8}}) {
        t_object *b = box(text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_EQ(outlet_count(objectOf(b)), outlets) << text;
    }
}

TEST_F(MenubarObject, ApplicationCommandsGoToTheirItemsOrTheApplication) {
    ASSERT_TRUE(rig("menubar 5"));
    script({"about x", "saveas 5", "newitem 2", "end"});
    in(0, "int 1");
    // The application's commands reach the object through whatever is bound to the symbol
    // "menubar", so the test sends to that receiver and not to the box.
    auto *receiver = static_cast<t_object *>(gensym("menubar")->s_thing);
    ASSERT_NE(receiver, nullptr);
    for (const char *command : {"customsave 1", "customsaveas 1", "customnew 1", "customabout 1"})
        tessel::test::sendTo(receiver, command);
    // Save, save as and new leave by outlet 1 with their item numbers. The 5 and the 2 come from
    // "saveas 5" and "newitem 2", while save gives 4 with no script line of its own. About has
    // outlet 0 to itself.
    EXPECT_EQ(out(), (Lines{"1: int 4", "1: int 5", "1: int 2", "0: int 1"}));
    tessel::test::sendTo(receiver, "windowmenuindex 3");
    EXPECT_EQ(out(), (Lines{"3: int 3"}));
    in(0, "int 0");
    tessel::test::sendTo(receiver, "customabout 1");
    EXPECT_TRUE(out().empty()) << "a hidden menubar is told nothing";
}

TEST_F(MenubarObject, ShowingReplacesTheApplicationMenuBarAndHidingRestoresIt) {
    t_sysmenu *bar = tessel::runtime::applicationMenuBar();
    ASSERT_NE(bar, nullptr);
    // Counted before the object exists, as the number that hiding has to bring back.
    int16_t before = sysmenu_itemcount(bar);
    ASSERT_TRUE(rig("menubar 5"));
    script({"about x", "menutitle 5 Tools", "item 5 1 Run", "end"});
    in(0, "int 1");
    EXPECT_EQ(sysmenu_itemcount(bar), 1) << "only the patcher's own menu here";
    in(0, "int 0");
    EXPECT_EQ(sysmenu_itemcount(bar), before);
}

TEST_F(MenubarObject, SavingWritesTheScriptBack) {
    ASSERT_TRUE(rig("menubar 5 3"));
    script({"about My Program", "file 1 Open/O", "menutitle 5 Tools", "item 5 1 Run/R", "item 5 2 (Stop", "end"});
    t_binbuf *b = binbuf_new();
    object_method(menubar(), gensym("save"), b);
    t_handle h = sysmem_newhandle(0);
    t_atom_long length = 0;
    binbuf_totext(b, h, &length);
    // The handle's text is taken by length, not up to a terminating zero, and is copied before the
    // handle is freed.
    std::string text(*h, size_t(length));
    sysmem_freehandle(h);
    freeobject(reinterpret_cast<t_object *>(b));
    // Both creation arguments come back, and the "/O" and "(" marks are rebuilt from the stored
    // fields. Searching for single lines lets the saved script hold others in any order.
    EXPECT_NE(text.find("#N menubar 5 3;"), std::string::npos) << text;
    EXPECT_NE(text.find("#X about My Program;"), std::string::npos) << text;
    EXPECT_NE(text.find("#X file 1 Open/O;"), std::string::npos) << text;
    EXPECT_NE(text.find("#X item 5 2 (Stop;"), std::string::npos) << text;
    EXPECT_NE(text.find("#X end;"), std::string::npos) << text;
}

} // namespace
