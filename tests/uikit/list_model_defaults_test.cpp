// The defaults of the two hierarchical list models: what an owner that
// overrides little gets.
#include <gtest/gtest.h>

#include "uikit/hierarchical_list_box_model.h"
#include "uikit/hierarchical_table_list_box_model.h"

namespace {

using tessel::uikit::HierarchicalListBoxModel;
using tessel::uikit::HierarchicalTableListBoxModel;

// Only the layout's counts; every other operation keeps its default.
template <class Base> struct Counted : Base {
    // Tests set the count directly. Against a limit of 20, it decides whether the item is
    // truncated.
    int rows = 0;
    bool expanded = false;
    int getNumItems() override { return 1; }
    // The model stands in as its own single item, since the defaults need only a pointer that is
    // not null. The tests therefore pass the model's address wherever an item is asked for.
    void *getItem(int index) override { return index == 0 ? this : nullptr; }
    int getNumRows(void *) override { return rows; }
    bool isItemExpanded(void *) override { return expanded; }
};

struct Limited : Counted<HierarchicalListBoxModel> {
    // A field, so that a case can set another limit, 0 included.
    int limit = 20;
    int getCollapsedRowLimit(void *) override { return limit; }
};

TEST(ListModelDefaults, ItemsAreClosedWithoutHeadersAndLookAsGiven) {
    Counted<HierarchicalListBoxModel> m;
    m.rows = 3;
    EXPECT_FALSE(m.isItemOpen(&m));
    EXPECT_FALSE(m.hasHeader(&m));
    EXPECT_FALSE(m.isHeaderSelectable(&m));
    EXPECT_TRUE(m.showsRowCount(&m));
    EXPECT_TRUE(m.wrapsSelection());
    EXPECT_FALSE(m.leavesListAtEnds());
    EXPECT_EQ(m.getRowHeight(), 20);
    EXPECT_EQ(m.getHeaderBackground(&m, true), juce::Colour(211, 211, 211));
    EXPECT_EQ(m.getHeaderTextColour(&m, false), juce::Colour(85, 85, 85));
    EXPECT_EQ(m.getRowTextColour(&m, 0, true), juce::Colours::black);
    // The header's font is bold and the row's is not, which sets them apart even where no colours
    // are overridden.
    EXPECT_TRUE(m.getHeaderFont(&m).isBold());
    EXPECT_FALSE(m.getRowFont(&m, 0).isBold());
    EXPECT_EQ(m.getHeaderFont(&m).getHeight(), 13.0f);
    EXPECT_TRUE(m.getDragDescription(&m, {}).isEmpty());
}

TEST(ListModelDefaults, RowBackgroundsAlternateFromWhiteSmokeAtRowZero) {
    Counted<HierarchicalListBoxModel> list;
    Counted<HierarchicalTableListBoxModel> table;
    const juce::Colour smoke(245, 245, 245), white(255, 255, 255), blue(173, 216, 230);
    // The shade follows the row's parity: even rows are smoke, odd rows are white. Selection
    // overrides it, so row 2 is blue although it would be smoke, and row 3 is blue although it
    // would be white.
    EXPECT_EQ(list.getRowBackground(&list, 0, false), smoke);
    EXPECT_EQ(list.getRowBackground(&list, 1, false), white);
    EXPECT_EQ(list.getRowBackground(&list, 2, true), blue);
    EXPECT_EQ(table.getRowBackground(&table, 0, false), smoke);
    EXPECT_EQ(table.getRowBackground(&table, 3, false), white);
    EXPECT_EQ(table.getRowBackground(&table, 3, true), blue);
}

TEST(ListModelDefaults, TheCollapsedLimitTruncatesAndNamesTheShowMoreControl) {
    struct Case {
        int limit, rows;
        bool expanded, truncated;
        const char *text;
    } cases[] = {
        {20, 25, false, true, "Show More"},
        {20, 25, true, true, "Show Less"},
        {20, 20, false, false, "Show More"},
        {0, 500, false, false, "Show More"}, // a limit of 0 never truncates
    };
    // The comparison is strict: 25 rows pass a limit of 20, while exactly 20 do not. An expanded
    // item still counts as truncated, or its "Show Less" control would vanish as soon as it was
    // opened.
    for (const Case &c : cases) {
        Limited m;
        m.limit = c.limit;
        m.rows = c.rows;
        m.expanded = c.expanded;
        EXPECT_EQ(m.isItemTruncated(&m), c.truncated) << c.limit << " " << c.rows;
        // The text depends on the expanded state alone. The last two cases are not truncated and
        // still answer "Show More".
        EXPECT_EQ(m.getShowMoreText(&m), juce::String(c.text)) << c.limit << " " << c.rows;
    }
}

TEST(TableModelDefaults, ShowMoreCountsTheRowsPastTheLimit) {
    Counted<HierarchicalTableListBoxModel> m;
    // The default limit of the table model is 20, so 30 rows leave 30 - 20 = 10 to show.
    m.rows = 30;
    EXPECT_TRUE(m.isItemTruncated(&m));
    EXPECT_EQ(m.getShowMoreText(&m), "Show 10 More");
    m.expanded = true;
    // Once expanded, the text names the limit that closing returns to, and no longer the
    // remainder.
    EXPECT_EQ(m.getShowMoreText(&m), "Show First 20 Results");
    m.expanded = false;
    m.rows = 12;
    // 12 - 20 would be -8; the count stops at 0.
    EXPECT_EQ(m.getShowMoreText(&m), "Show 0 More");
    EXPECT_FALSE(m.isItemTruncated(&m));
    // Both start false, so finding them true proves that the call wrote them.
    bool top = false, bottom = false;
    m.getHeaderLines(top, bottom);
    EXPECT_TRUE(top && bottom);
    EXPECT_TRUE(m.isItemHeaderGradient(&m));
    EXPECT_FALSE(m.passesKeysOn());
    // In the table model these two are fields, where the list model has methods of the same names.
    // The default for wrapping differs too: the list wraps and the table does not.
    EXPECT_FALSE(m.wrapsSelection);
    EXPECT_FALSE(m.leavesListAtEnds);
    EXPECT_EQ(m.getHeaderBackground(&m, false), juce::Colour(224, 224, 224));
    EXPECT_EQ(m.getHeaderTextColour(&m, false), juce::Colour(68, 68, 68));
    EXPECT_EQ(m.getColumnAutoSizeWidth(&m, 1), 0);
}

} // namespace
