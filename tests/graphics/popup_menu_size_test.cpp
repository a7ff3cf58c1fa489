// A menu measured without being shown has the size its window takes when
// it is shown: plain items, separators and headers in one column, a long
// menu in several, and an empty menu the size of its bare border.
#include <gtest/gtest.h>

#include <string>

#include "graphics/popup_menu.h"
#include "graphics/popup_menu_size.h"
#include "gui_support.h"

namespace {

struct MeasuredMenu {
    t_jpopupmenu *m = jpopupmenu_create();
    ~MeasuredMenu() { jpopupmenu_destroy(m); }
};

// The size of the menu's window when the toolkit shows it at (100, 100).
juce::Rectangle<int> shownMenuSize(t_jpopupmenu *m) {
    juce::Rectangle<int> size;
    tessel::test::later([&] {
        if (auto *c = juce::Component::getCurrentlyModalComponent()) size = c->getLocalBounds();
        jpopupmenu_closeall();
    });
    jpopupmenu_popup(m, {100, 100}, 0);
    return size;
}

juce::Rectangle<int> measuredMenuSize(t_jpopupmenu *m) {
    int w = -1, h = -1;
    tessel::graphics::measureMenuSize(m->menu, *m->lookAndFeel, w, h);
    return {w, h};
}

TEST(PopupMenuSize, AMeasuredMenuIsTheSizeOfItsShownWindow) {
    TESSEL_REQUIRE_DISPLAY();
    MeasuredMenu short_, long_;
    jpopupmenu_additem(short_.m, 1, "a first item that is rather long", nullptr, 0, 0, nullptr);
    jpopupmenu_addseperator(short_.m);
    jpopupmenu_addheader(short_.m, "A heading");
    jpopupmenu_additem(short_.m, 2, "two", nullptr, 0, 0, nullptr);
    jpopupmenu_addseperator(short_.m); // a last separator is not shown
    for (int i = 1; i <= 150; ++i)
        jpopupmenu_additem(long_.m, i, ("item number " + std::to_string(i)).c_str(), nullptr, 0, 0, nullptr);
    for (t_jpopupmenu *m : {short_.m, long_.m}) {
        const juce::Rectangle<int> shown = shownMenuSize(m), size = measuredMenuSize(m);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(size.getWidth(), shown.getWidth());
        EXPECT_EQ(size.getHeight(), shown.getHeight());
    }
    int itemW = 0, itemH = 0;
    long_.m->lookAndFeel->getIdealPopupMenuItemSize("item number 150", false, 0, itemW, itemH);
    EXPECT_LT(measuredMenuSize(long_.m).getHeight(), 150 * itemH) << "the long menu takes several columns";
    EXPECT_GT(measuredMenuSize(long_.m).getWidth(), 2 * itemW);
}

TEST(PopupMenuSize, AnEmptyMenuHasTheSizeOfItsBorder) {
    TESSEL_REQUIRE_DISPLAY();
    MeasuredMenu empty;
    const juce::Rectangle<int> size = measuredMenuSize(empty.m);
    const int border = empty.m->lookAndFeel->getPopupMenuBorderSize();
    EXPECT_EQ(size.getWidth(), 2 * border);
    EXPECT_EQ(size.getHeight(), 2 * border);
    EXPECT_GT(size.getWidth(), 0);
}

} // namespace
