/*
 * Builds popup menus through the C calls and reads the results back from the JUCE menu and
 * look-and-feel behind them. The first tests need no window: they set items, colours, styles and
 * fonts and compare what was stored. The tests that open a menu need a display, and there the
 * popup call does not return until the menu is closed. So each of them first queues a callback
 * with later(), which measures the open menu, sends it a key or closes it, and checks the results
 * once the popup call has returned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "graphics/popup_menu.h"
#include "gui_support.h"
#include "stand_ins_support.h"
#include "support/console_capture.h"
#include "graphics/font.h"
#include "tessel/app/main.h"
#include "tessel/runtime/post.h"

namespace {

// Owns one menu for the length of a scope. A test that destroys the menu earlier must set m to
// null, or the destructor would destroy it a second time.
struct MenuPtr {
    t_jpopupmenu *m = jpopupmenu_create();
    ~MenuPtr() { jpopupmenu_destroy(m); }
};

// Lists the top level only, as the iterator does not enter submenus by default; a submenu is read
// by calling this again on the item's subMenu. The items are copies, so they stay usable after the
// menu is cleared.
std::vector<juce::PopupMenu::Item> itemsOf(const juce::PopupMenu &menu) {
    std::vector<juce::PopupMenu::Item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) out.push_back(it.getItem());
    return out;
}

TEST(PopupMenu, ItemsKeepTheirTicksStatesColoursAndSubmenus) {
    MenuPtr menu, sub;
    const t_jrgba red{1, 0, 0, 1};
    jpopupmenu_additem(menu.m, 1, "plain", nullptr, 0, 0, nullptr);
    // The two flags are ticked and greyed. The second is the reverse of JUCE's isEnabled, which is
    // why the plain item with 0 reads as enabled.
    jpopupmenu_additem(menu.m, 2, "ticked and greyed", nullptr, 1, 1, nullptr);
    jpopupmenu_additem(menu.m, 3, "red", &red, 0, 0, nullptr);
    jpopupmenu_addseperator(menu.m);
    jpopupmenu_additem(sub.m, 7, "inner", nullptr, 0, 0, nullptr);
    jpopupmenu_addsubmenu(menu.m, "more", sub.m, 0);
    // An owner-drawn item without a drawing object adds nothing: six calls add to this menu, yet
    // five items are expected below.
    jpopupmenu_addownerdrawitem(menu.m, 9, nullptr);
    // The parent holds a copy: the caller's submenu may go at once.
    jpopupmenu_destroy(sub.m);
    sub.m = nullptr;

    auto items = itemsOf(menu.m->menu);
    // Stops the test on a wrong count, since the lines below index up to items[4].
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[0].isEnabled);
    EXPECT_FALSE(items[0].isTicked);
    EXPECT_TRUE(items[1].isTicked);
    EXPECT_FALSE(items[1].isEnabled);
    EXPECT_EQ(items[2].colour, juce::Colour(0xffff0000));
    EXPECT_TRUE(items[3].isSeparator);
    ASSERT_NE(items[4].subMenu, nullptr);
    EXPECT_EQ(itemsOf(*items[4].subMenu)[0].itemID, 7);

    jpopupmenu_clear(menu.m);
    EXPECT_TRUE(itemsOf(menu.m->menu).empty());
}

TEST(PopupMenu, TransparentColoursLeaveTheirSettingAlone) {
    MenuPtr menu;
    auto &lf = *menu.m->lookAndFeel;
    jpopupmenu_setcolors(menu.m, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1});
    // Alpha alone decides whether a colour is taken. Of these four blacks only the background has
    // alpha 1, so it turns from green to black while the other three keep the values of the first
    // call.
    jpopupmenu_setcolors(menu.m, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0});
    EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xffff0000));
    EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff000000));
    EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xff0000ff));
    EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xffffff00));
}

TEST(PopupMenu, TheStandardStyleSetsColoursFontAndMargins) {
    MenuPtr menu;
    auto &lf = *menu.m->lookAndFeel;
    jpopupmenu_setstandardstyle(menu.m, 1, 12, 0);
    EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xffe0e0e0)); // .88 rounds to 224
    EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff4d4d4d));
    EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xff666666));
    EXPECT_TRUE(lf.menuFont.isBold());
    // The expected height is worked out from the current font and screen scales, so the check
    // holds on displays of differing scale.
    EXPECT_NEAR(lf.menuFont.getHeight(), 12 * jgraphics_getfontscale() * main_get_screenscale(), 1e-3);
    EXPECT_DOUBLE_EQ(lf.popupItemHeightFactor, 1.5);
    EXPECT_EQ(lf.popupItemSideMargin, 0);

    // A size of 0 selects the default of 10.5 points.
    jpopupmenu_setstandardstyle(menu.m, 1, 0, 6);
    EXPECT_NEAR(lf.menuFont.getHeight(), 10.5 * jgraphics_getfontscale() * main_get_screenscale(), 1e-3);
    EXPECT_DOUBLE_EQ(lf.popupItemHeightFactor, 1.4);
    EXPECT_EQ(lf.popupItemSideMargin, 6);

    tessel::test::ConsoleCapture console;
    // Red text is set first so that a refused style can be told from an applied one: style 1 would
    // bring back 0xffe0e0e0, and the last check wants red still there.
    jpopupmenu_setcolors(menu.m, {1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    jpopupmenu_setstandardstyle(menu.m, 2, 0, 0);
    EXPECT_TRUE(console.contains("no menu style 2 defined"));
    auto entries = console.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, POSTKIND_WARNING); // a warning, not a plain line
    EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xffff0000));
}

TEST(PopupMenu, SetFontScalesTheFontToTheScreen) {
    MenuPtr menu;
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_ITALIC, JGRAPHICS_FONT_WEIGHT_NORMAL, 20);
    jpopupmenu_setfont(menu.m, font);
    EXPECT_TRUE(menu.m->lookAndFeel->menuFont.isItalic());
    // Compared with the font's own height and not with the 20 asked for, so that only the screen's
    // factor is tested. The font must live until this line has read it.
    EXPECT_NEAR(menu.m->lookAndFeel->menuFont.getHeight(), font->font.getHeight() * main_get_screenscale(), 1e-3);
    jfont_destroy(font);
}

TEST(PopupMenu, NullMenusAreIgnored) {
    jpopupmenu_destroy(nullptr);
    jpopupmenu_additem(nullptr, 1, "x", nullptr, 0, 0, nullptr);
    jpopupmenu_setstandardstyle(nullptr, 1, 0, 0);
    // The answer for a null menu is the same 0 that a dismissed menu gives.
    EXPECT_EQ(jpopupmenu_popup(nullptr, {10, 10}, 0), 0);
    EXPECT_EQ(jpopupmenu_popup_nearbox(nullptr, nullptr, nullptr, 0), 0);
}

TEST(PopupMenu, ADismissedMenuAnswersZero) {
    TESSEL_REQUIRE_DISPLAY();
    EXPECT_EQ(jpopupmenu_closeall(), 0);
    MenuPtr menu;
    jpopupmenu_additem(menu.m, 4, "four", nullptr, 0, 0, nullptr);
    // Starts at a value closeall is not expected to give, so a callback that did not run is
    // noticed.
    int closed = -1;
    tessel::test::later([&] { closed = jpopupmenu_closeall(); });
    // The last argument names the id of the only item, but dismissal must still answer 0 and not
    // 4.
    EXPECT_EQ(jpopupmenu_popup(menu.m, {100, 100}, 4), 0);
    EXPECT_EQ(closed, 1);
}

TEST(PopupMenu, EscapeDismissesTheMenu) {
    TESSEL_REQUIRE_DISPLAY();
    MenuPtr menu;
    jpopupmenu_additem(menu.m, 4, "four", nullptr, 0, 0, nullptr);
    // Queued before the popup call, which blocks. The modal component is the open menu, and the
    // null test covers the case where none has opened.
    tessel::test::later([] {
        if (auto *c = juce::Component::getCurrentlyModalComponent())
            c->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    });
    // Never leave the test waiting, should Escape fail. The guard stops with
    // the test, so nothing of it outlives the test program.
    struct Guard : juce::Timer {
        bool fired = false;
        // Fires once, because the timer is stopped first. It records a hit only if it really
        // closed a menu; the popup answers 0 whether Escape or the guard ended it, so the flag is
        // what tells the two apart.
        void timerCallback() override {
            stopTimer();
            fired = jpopupmenu_closeall() != 0;
        }
    } guard;
    guard.startTimer(2000);
    EXPECT_EQ(jpopupmenu_popup_belowrect(menu.m, {50, 50, 80, 20}, 0), 0);
    EXPECT_FALSE(guard.fired);
}

// Where the menu window opened: its left edge on the screen.
int menuLeftEdge(t_jpopupmenu *menu, const std::function<int(t_jpopupmenu *)> &show) {
    // Stays -1 if no modal component was found, which no position check in these tests accepts.
    int left = -1;
    tessel::test::later([&] {
        // The position has to be read before closeall, as the menu window is gone afterwards.
        if (auto *c = juce::Component::getCurrentlyModalComponent()) left = c->getScreenX();
        jpopupmenu_closeall();
    });
    show(menu);
    return left;
}

TEST(PopupMenu, MenusBesideBoxesUseTheRectangleOfTheViewsMode) {
    TESSEL_REQUIRE_DISPLAY();
    MenuPtr menu;
    jpopupmenu_additem(menu.m, 1, "one", nullptr, 0, 0, nullptr);
    auto *view = tessel::test::newStandInView();
    auto *box = tessel::test::newStandInBox();
    // With the view at 100 on the screen, the patching rectangle should open the menu at 100 + 10
    // = 110 and the presentation rectangle at 100 + 400 = 500, far beyond the tolerance of 8 from
    // each other.
    view->screenX = 100;
    view->screenY = 100;
    const double patching[4] = {10, 20, 60, 20}, presentation[4] = {400, 20, 60, 20};
    std::copy(patching, patching + 4, box->patching_rect);
    std::copy(presentation, presentation + 4, box->presentation_rect);
    auto nearBox = [&](t_jpopupmenu *m) { return jpopupmenu_popup_nearbox(m, &box->ob, &view->ob, 0); };
    int patchingLeft = menuLeftEdge(menu.m, nearBox);
    view->presentation = 1;
    int presentationLeft = menuLeftEdge(menu.m, nearBox);
    EXPECT_NEAR(patchingLeft, 110, 8);
    EXPECT_NEAR(presentationLeft, 500, 8);
    // Above the box, offset once: the menu's left edge is one offset in.
    view->presentation = 0;
    // Expected at 100 + 10 + 30 = 140. An offset added twice would give 170 and fail.
    int aboveLeft = menuLeftEdge(menu.m, [&](t_jpopupmenu *m) {
        return jpopupmenu_popup_abovebox(m, &box->ob, &view->ob, 30, 0);
    });
    EXPECT_NEAR(aboveLeft, 140, 8);
    object_free(box);
    object_free(view);
}

TEST(PopupMenu, AMenuLeftOfAPointEndsAtThePoint) {
    TESSEL_REQUIRE_DISPLAY();
    MenuPtr menu;
    // A long item makes the menu wide, so a menu that started at the point instead of ending there
    // would miss the tolerance of 12.
    jpopupmenu_additem(menu.m, 1, "a longer first item", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(menu.m, 2, "two", nullptr, 0, 0, nullptr);
    int right = -1;
    tessel::test::later([&] {
        if (auto *c = juce::Component::getCurrentlyModalComponent()) right = c->getScreenBounds().getRight();
        jpopupmenu_closeall();
    });
    jpopupmenu_popup_leftofpt(menu.m, {700, 400}, 0, 1);
    EXPECT_NEAR(right, 700, 12);
    EXPECT_DOUBLE_EQ(menu.m->lookAndFeel->popupItemHeightFactor, 1.3) << "compact";
    EXPECT_EQ(menu.m->lookAndFeel->popupItemSideMargin, 5);
}

TEST(PopupMenu, TheListenerHearsHighlightedItemsOnce) {
    TESSEL_REQUIRE_DISPLAY();
    struct Heard {
        std::vector<int> ids;
        std::string text;
    } heard;
    // The listener is set for menus in general, not for one menu, and keeps the address of a
    // local. It must therefore be taken away again before heard goes out of scope.
    jpopupmenu_setlistener(
        [](void *data, const char *text, int id, char, char, char, long) {
            auto *h = static_cast<Heard *>(data);
            h->ids.push_back(id);
            h->text = text;
        },
        &heard);
    MenuPtr menu;
    jpopupmenu_additem(menu.m, 5, "five", nullptr, 0, 0, nullptr);
    jpopupmenu_additem(menu.m, 6, "six", nullptr, 0, 0, nullptr);
    tessel::test::later([] {
        if (auto *c = juce::Component::getCurrentlyModalComponent()) {
            c->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            // Draws the menu into an off-screen image at once, so the highlighted item is painted
            // without waiting for the screen. Further paints of the same item must not add a
            // second id.
            c->paintEntireComponent(*std::make_unique<juce::Graphics>(juce::Image(juce::Image::ARGB, 400, 400, true)), false);
        }
    });
    // Has to run after the key press: with the menu already closed there would be no modal
    // component to send the key to.
    tessel::test::later([] { jpopupmenu_closeall(); });
    jpopupmenu_popup(menu.m, {100, 100}, 0);
    jpopupmenu_setlistener(nullptr, nullptr);
    ASSERT_FALSE(heard.ids.empty());
    EXPECT_EQ(heard.ids.size(), 1u);
}

} // namespace
