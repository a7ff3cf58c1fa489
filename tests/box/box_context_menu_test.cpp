// The menu of a right-click on a box in a locked view: the box's own items
// by position, a separator keeping its place among the ids, and nothing at
// all for a box without items.
#include <gtest/gtest.h>

#include <vector>

#include "box/box_internal.h"
#include "box_support.h"
#include "graphics/popup_menu.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

class BoxContextMenu : public BoxTest {};

std::vector<juce::PopupMenu::Item> itemsOf(const juce::PopupMenu &menu) {
    std::vector<juce::PopupMenu::Item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) out.push_back(it.getItem());
    return out;
}

} // namespace

TEST_F(BoxContextMenu, ASeparatorKeepsItsIdSoTheItemsAfterItShift) {
    t_symbol *items[] = {gensym("alpha"), gensym("---"), gensym("beta")};
    t_jpopupmenu *menu = tessel::box::boxContextMenuMake(items, 3, nullptr);
    ASSERT_NE(menu, nullptr);
    auto shown = itemsOf(menu->menu);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].itemID, 1);
    EXPECT_EQ(shown[0].text, "alpha");
    EXPECT_TRUE(shown[1].isSeparator);
    EXPECT_EQ(shown[2].itemID, 3);
    EXPECT_EQ(shown[2].text, "beta");
    for (const auto &i : shown) EXPECT_FALSE(i.isTicked);
    jpopupmenu_destroy(menu);
}

TEST_F(BoxContextMenu, OnlyABoxWithItemsClaimsTheClick) {
    t_object *p = patcher();
    t_object *plain = box(p, "{\"tesselclass\": \"btest_plain\"}");
    t_object *menu = box(p, "{\"tesselclass\": \"btest_menu\", \"id\": \"m\"}");
    auto ask = [](t_object *b) {
        return t_atom_long(reinterpret_cast<intptr_t>(object_method(b, gensym("boxcontextmenu"), nullptr)));
    };
    EXPECT_EQ(ask(plain), 0);
    // Without a view to show it in the menu is not shown and nothing is
    // chosen, but the click is the box's.
    EXPECT_EQ(ask(menu), 3);
    for (const std::string &line : boxLog()) EXPECT_EQ(line.find(":menu"), std::string::npos) << line;
}
