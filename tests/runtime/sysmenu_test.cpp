// Menus keep their items' texts, marks, ids and submenus, copy item ranges,
// feed the application menu bar and its window copies, and pop up through
// the toolkit's menus.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "runtime/sysmenu_internal.h"
#include "support/console_capture.h"
#include "tessel/runtime/sysmenu.h"

namespace {

// The buffer starts as "?", so a call that writes nothing can be told from one that returns an
// empty text.
std::string text(t_sysmenu *m, int16_t item) {
    char buf[1534] = "?";
    sysmenu_gettext(m, item, buf);
    return buf;
}

// Ties a menu to the scope of a test. Do not copy it, as both copies would dispose the same menu.
// A menu used as a submenu needs its own Menu, since its parent does not free it.
struct Menu {
    t_sysmenu *m;
    Menu(int32_t id, const char *title) : m(sysmenu_new(id, title)) {}
    ~Menu() { sysmenu_dispose(m); }
};

} // namespace

TEST(SysMenu, OwnerRecordsHoldIdTitleAndReference) {
    Menu menu(70001, "Edit");
    char title[64] = "";
    // The id loses its upper bits: 70001 - 65536 = 4465.
    EXPECT_EQ(sysmenu_getid(menu.m), int16_t(70001)); // read back as 16 bits
    EXPECT_NE(sysmenu_gettitle(menu.m, title), 0);
    EXPECT_STREQ(title, "Edit");
    // Only stored and compared, never followed, so it need not point to a real object.
    auto *ref = reinterpret_cast<t_object *>(0x1234);
    sysmenu_setreference(menu.m, nullptr, ref);
    EXPECT_EQ(sysmenu_getowner(menu.m), ref);
    EXPECT_EQ(sysmenu_getid(nullptr), 0);
    EXPECT_EQ(sysmenu_itemcount(nullptr), 0);
}

TEST(SysMenu, AppendedTextsAreRawOrShownAsWritten) {
    // The field stored is the text as sysmenu_gettext returns it, and shown is what a user sees.
    // Appending doubles each ampersand, so that the menu displays it and does not take it as a
    // mnemonic mark. A "/S" at the end is plain text and not a shortcut.
    struct Case {
        const char *appended;
        const char *stored;
        const char16_t *shown;
    } cases[] = {
        {"Save/S", "Save/S", u"Save/S"},
        {"1/S", "1/S", u"1/S"},
        {"Tom & Jerry", "Tom && Jerry", u"Tom & Jerry"},
        {"&File", "&&File", u"&File"},
        {"Zoë", "Zoë", u"Zoë"},
    };
    Menu menu(1, "m");
    int16_t item = 0;
    for (const Case &c : cases) {
        sysmenu_appenditem(menu.m, c.appended);
        ++item;
        EXPECT_EQ(text(menu.m, item), c.stored) << c.appended;
        // Item numbers start at 1, but the vector behind them starts at 0.
        EXPECT_EQ(tessel::runtime::shownText(menu.m->items[size_t(item - 1)].text), c.shown) << c.appended;
    }
    // A raw item keeps the mnemonic meaning of its ampersand.
    sysmenu_appendrawitem(menu.m, "&Open");
    EXPECT_EQ(tessel::runtime::shownText(menu.m->items.back().text), u"Open");
    sysmenu_appendseparator(menu.m);
    EXPECT_EQ(sysmenu_itemcount(menu.m), 7);
    EXPECT_EQ(text(menu.m, 7), "");
    EXPECT_EQ(text(menu.m, 9), "?"); // no such item: nothing written
}

TEST(SysMenu, LongTextsKeep511BytesWithAmpersandsCountedTwice) {
    Menu menu(1, "m");
    sysmenu_appendseparator(menu.m);
    // A separator can be given a text like another item. Of the 600 bytes the first 511 stay.
    sysmenu_settext(menu.m, 1, std::string(600, 'x').c_str());
    EXPECT_EQ(text(menu.m, 1), std::string(511, 'x'));
    // The doubled ampersand would end at 510 + 2 = 512, one byte too far. It is dropped whole,
    // with all that follows, because a single one would mark a mnemonic.
    sysmenu_settext(menu.m, 1, (std::string(510, 'x') + "&y").c_str());
    EXPECT_EQ(text(menu.m, 1), std::string(510, 'x')); // the doubled "&" does not fit
    // A cut never splits a character.
    sysmenu_settext(menu.m, 1, (std::string(510, 'x') + "ë").c_str());
    EXPECT_EQ(text(menu.m, 1), std::string(510, 'x'));
    tessel::test::ConsoleCapture console;
    // The menu has one item, so this number is out of range and is reported on the console.
    sysmenu_settext(menu.m, 5, "nowhere");
    EXPECT_TRUE(console.mentions("sysmenu_processitemtext: error"));
}

TEST(SysMenu, MarksStatesIdsAndSubmenus) {
    Menu menu(1, "m"), sub(2, "sub");
    sysmenu_appenditem(menu.m, "One");
    sysmenu_appenditem(menu.m, "Two");
    int16_t flag = -1;
    sysmenu_checkitem(menu.m, 2, 1);
    // The state comes back both as the result and through the pointer, and the two must agree.
    EXPECT_EQ(sysmenu_getcheck(menu.m, 2, &flag), 1);
    EXPECT_EQ(flag, 1);
    sysmenu_checkitem(menu.m, 2, 0);
    EXPECT_EQ(sysmenu_getcheck(menu.m, 2, &flag), 0);
    EXPECT_EQ(flag, 0);
    sysmenu_setitem(menu.m, 1, 0);
    EXPECT_FALSE(menu.m->items[0].enabled);
    EXPECT_EQ(sysmenu_cmdid_set(menu.m, 1, 40), 1);
    tessel::test::ConsoleCapture console;
    // The id is too large and is refused with a message; the item keeps its earlier id of 40.
    sysmenu_cmdid_set(menu.m, 1, 70000);
    EXPECT_TRUE(console.contains("sysmenu_cmdid_set: id out of range"));
    EXPECT_EQ(menu.m->items[0].cmdid, 40);
    sysmenu_assignsubmenu(menu.m, 2, sub.m);
    // The second item moves up to the first place and takes its submenu with it.
    sysmenu_deleteitem(menu.m, 1);
    EXPECT_EQ(sysmenu_itemcount(menu.m), 1);
    EXPECT_EQ(menu.m->items[0].submenu, sub.m); // deleting never frees a submenu
    sysmenu_deleteallitems(menu.m);
    EXPECT_EQ(sysmenu_itemcount(menu.m), 0);
}

TEST(SysMenu, CopiesOfRangesAndOfWholeMenus) {
    Menu src(1, "src"), dst(2, "dst");
    sysmenu_appenditem(src.m, "A & B");
    sysmenu_appendseparator(src.m);
    // A decomposed e with its accent becomes one composed character.
    sysmenu_appenditem(src.m, "Cafe\xCC\x81");
    sysmenu_appenditem(dst.m, "First");
    // From item 3 with count 5 only one item is left to copy.
    sysmenu_copyitems(src.m, 3, 5, dst.m, 0);
    ASSERT_EQ(sysmenu_itemcount(dst.m), 2);
    EXPECT_EQ(text(dst.m, 1), "Caf\xC3\xA9");
    // The separator is skipped; a copy shows what its source shows.
    sysmenu_copyitems(src.m, 1, 3, dst.m, 2);
    ASSERT_EQ(sysmenu_itemcount(dst.m), 4);
    EXPECT_EQ(text(dst.m, 3), "A && B");
    EXPECT_EQ(text(dst.m, 4), "Caf\xC3\xA9");
    sysmenu_copyitems(src.m, 4, 1, dst.m, 0); // past the end: nothing
    EXPECT_EQ(sysmenu_itemcount(dst.m), 4);

    Menu all(3, "all"), sub(4, "sub");
    sysmenu_assignsubmenu(src.m, 1, sub.m);
    sysmenu_cmdid_set(src.m, 1, 9);
    // Unlike the copy of a range, this one keeps separators, and it carries command ids along. The
    // submenu is now used by two menus but is still disposed only once, by sub.
    sysmenu_copyallitems(src.m, all.m);
    ASSERT_EQ(sysmenu_itemcount(all.m), 3);
    EXPECT_EQ(all.m->items[0].submenu, sub.m); // shared, not copied
    EXPECT_EQ(all.m->items[0].cmdid, 9);
    EXPECT_TRUE(all.m->items[1].separator);
}

TEST(SysMenu, TheMenuBarTakesMenusAndWindowsCopyIt) {
    sysmenu_appmenu_create();
    t_sysmenu *bar = tessel::runtime::applicationMenuBar();
    ASSERT_NE(bar, nullptr);
    // There is one bar for the whole process, so entries left from elsewhere are removed first.
    sysmenu_deleteallitems(bar);
    // Only the variable's address is used, as the key under which the window's bar is attached and
    // later detached.
    int window = 0;
    juce::MenuBarModel *model = tessel::runtime::attachWindowMenuBar(&window, nullptr);
    ASSERT_NE(model, nullptr);
    Menu file(10, "File"), edit(11, "Edit"), view(12, "View");
    sysmenu_appenditem(file.m, "Open");
    sysmenu_cmdid_set(file.m, 1, 100);
    sysmenu_insert(file.m, 0); // an empty bar: the first entry
    // With entries present, 0 puts the menu at the end. A positive number names the id of the menu
    // to insert before, as in the next call, where 12 is View.
    sysmenu_insert(view.m, 0);
    sysmenu_insert(edit.m, 12); // before View
    // Does not add an entry to the bar, which still shows three names below.
    sysmenu_insert(edit.m, -1);
    EXPECT_EQ(text(bar, 1), "File");
    EXPECT_EQ(text(bar, 2), "Edit");
    EXPECT_EQ(text(bar, 3), "View");
    EXPECT_EQ(model->getMenuBarNames(), juce::StringArray({"File", "Edit", "View"}));
    juce::PopupMenu shown = model->getMenuForIndex(0, "File");
    juce::PopupMenu::MenuItemIterator it(shown);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().text, "Open");
    // The command id serves as the toolkit's item id, which is how a choice finds its way back.
    EXPECT_EQ(it.getItem().itemID, 100);

    tessel::runtime::saveApplicationMenuBar();
    sysmenu_deleteallitems(bar);
    sysmenu_insert(view.m, 0); // a patcher's own menus stand in
    EXPECT_EQ(model->getMenuBarNames(), juce::StringArray({"View"}));
    // Brings back the three menus saved above in place of the single View. The window's model
    // follows the bar each time without being attached again.
    sysmenu_rebuildmenubar();
    EXPECT_EQ(sysmenu_itemcount(bar), 3);
    EXPECT_EQ(model->getMenuBarNames().size(), 3);
    tessel::runtime::detachWindowMenuBar(&window);
    // The menus of this test are disposed when it ends, so the shared bar must not keep entries
    // for them.
    sysmenu_deleteallitems(bar);
}

TEST(SysMenu, PopupsReturnTheChosenCommandId) {
    Menu menu(1, "m");
    sysmenu_appendrawitem(menu.m, "plain"); // no command id
    sysmenu_appenditem(menu.m, "Go");
    sysmenu_cmdid_set(menu.m, 2, 7);
    juce::PopupMenu shown = tessel::runtime::toolkitMenu(menu.m);
    juce::PopupMenu::MenuItemIterator it(shown);
    ASSERT_TRUE(it.next());
    // An item without a command id still needs a toolkit id other than 0, which JUCE reserves for
    // nothing chosen. popupResult turns it back into 0.
    EXPECT_EQ(tessel::runtime::popupResult(it.getItem().itemID), 0);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(tessel::runtime::popupResult(it.getItem().itemID), 7);

    // Static because the tracker lambda captures nothing and could not write to ordinary locals.
    static int seenX = 0, seenY = 0;
    tessel::runtime::setPopupTracker([](t_sysmenu *, int x, int y) {
        seenX = x;
        seenY = y;
        return int32_t(7);
    });
    // The first coordinate is the vertical one, so 20 arrives as y and 30 as x. The tracker stands
    // in for a real popup, which would wait for the user.
    EXPECT_EQ(sysmenu_cmdid_popup(menu.m, 20, 30, 0), 7);
    EXPECT_EQ(seenX, 30);
    EXPECT_EQ(seenY, 20);
    // Removes the tracker, so that later popups in the process do not reach this test's lambda.
    tessel::runtime::setPopupTracker(nullptr);
    EXPECT_EQ(sysmenu_cmdid_popup(nullptr, 0, 0, 0), 0);

    t_sysmenu *help = reinterpret_cast<t_sysmenu *>(1);
    EXPECT_EQ(sysmenu_gethelp(&help), 65535);
    EXPECT_EQ(help, nullptr);
    // Starts only here, so that the exact list compared at the end holds just the messages of the
    // next three calls, in their order.
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(sysmenu_popup(menu.m, 0, 0, 0), 0);
    EXPECT_EQ(sysmenu_menufromid(3), nullptr);
    sysmenu_setfont(menu.m, 0, 0);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"sysmenu_popup: not supported on windows",
                                                         "sysmenu_menufromid: not implemented on windows yet",
                                                         "sysmenu_setfont: no longer supported"}));
}
