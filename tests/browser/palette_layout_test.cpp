// The palette window's shape: its grid of icon cells for a category's icon
// count, the window size that follows, where the icons and the hover line
// stand, and the row of tabs with several categories.
#include <gtest/gtest.h>

#include "browser/palette_layout.h"

using tessel::browser::paletteGrid;
using tessel::browser::paletteHoverLineTop;
using tessel::browser::paletteIconRect;
using tessel::browser::paletteTabHighlight;
using tessel::browser::paletteTabs;

TEST(PaletteLayout, OneCategorysIconsFillEvenRowsOfAtMostSeventeen) {
    struct Case {
        int icons;
        int rows, columns, width, height;
    };
    const Case cases[] = {
        {30, 2, 15, 496, 113}, // a nearly full second row: 2 rows of 15, not 17 and 13
        {5, 1, 5, 240, 81},    // one short row in a window 7 cells wide
        {17, 1, 17, 560, 81},
        {18, 2, 17, 560, 113}, // one over: a second row
        {0, 0, 17, 560, 49},   // nothing: only the hover line
        {29, 2, 15, 496, 113}, // 1 row of 17 and 12 left: spread over 15 columns
        {40, 3, 17, 560, 145}, // 2 rows of 17 and 6 left, too few to spread
    };
    for (const Case &c : cases) {
        const auto g = paletteGrid(1, c.icons);
        EXPECT_EQ(g.rows, c.rows) << c.icons << " icons";
        EXPECT_EQ(g.columns, c.columns) << c.icons << " icons";
        EXPECT_EQ(g.width, c.width) << c.icons << " icons";
        EXPECT_EQ(g.height, c.height) << c.icons << " icons";
    }
}

TEST(PaletteLayout, IconsWrapAfterTheColumnsAndTheHoverLineFollowsTheRows) {
    const auto g = paletteGrid(1, 30);
    const auto first = paletteIconRect(g, 1, 0), sixteenth = paletteIconRect(g, 1, 15);
    EXPECT_EQ(first.x, 12);
    EXPECT_EQ(first.y, 12);
    EXPECT_EQ(first.width, 24);
    EXPECT_EQ(first.height, 24);
    EXPECT_EQ(sixteenth.x, 12) << "the 16th icon starts the second row";
    EXPECT_EQ(sixteenth.y, 44);
    EXPECT_EQ(paletteHoverLineTop(g, 1), 81);
    // One category: its label stands on the hover line.
    const auto tabs = paletteTabs(g, {40});
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].x, 8);
    EXPECT_EQ(tabs[0].y, 81);
    EXPECT_EQ(tabs[0].width, 43);
}

TEST(PaletteLayout, SeveralCategoriesShowOneRowUnderTabsSpreadOverTheWindow) {
    // The largest of three categories has 9 icons.
    const auto g = paletteGrid(3, 9);
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.columns, 9);
    EXPECT_EQ(g.width, 9 * 32 + 16);
    EXPECT_EQ(g.height, 32 + 49 + 33);
    EXPECT_EQ(paletteIconRect(g, 3, 0).y, 45) << "icons stand below the tabs";
    EXPECT_EQ(paletteIconRect(g, 3, 8).x, 8 * 32 + 12);
    EXPECT_EQ(paletteHoverLineTop(g, 3), 32 + 17 + 33);

    const auto tabs = paletteTabs(g, {30, 50, 40});
    ASSERT_EQ(tabs.size(), 3u);
    // The gap: (304 - 16 - (36 + 56 + 46)) / 2 = 75.
    EXPECT_EQ(tabs[0].x, 8);
    EXPECT_EQ(tabs[1].x, 8 + 75 + 3 + 30 + 3);
    EXPECT_EQ(tabs[2].x, tabs[1].x + 75 + 3 + 50 + 3);
    for (const auto &t : tabs) {
        EXPECT_EQ(t.y, 5);
        EXPECT_EQ(t.height, 30);
    }
    EXPECT_EQ(tabs[2].width, 43);
    // The last tab ends at the window's right margin.
    EXPECT_EQ(tabs[2].x + tabs[2].width + 3, g.width - 8);
    const auto line = paletteTabHighlight(tabs[1]);
    EXPECT_EQ(line.x, tabs[1].x + 2);
    EXPECT_EQ(line.y, 25);
    EXPECT_EQ(line.width, tabs[1].width);
    EXPECT_EQ(line.height, 3);
}
