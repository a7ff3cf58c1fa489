// The hierarchical table list box on a display: its rows by the collapsed
// limit, the section header in the first visible column, the header's click
// zones clicked through the window, the keys without a selected row, and a
// column's automatic width over its items.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "uikit/component_window.h"
#include "uikit/hierarchical_table_list_box.h"
#include "uikit_support.h"

namespace hierarchical_table_list_box_test {

using tessel::uikit::HierarchicalTableListBox;
using tessel::uikit::HierarchicalTableListBoxModel;

// The model answers the table from a vector of Items, and the table passes the Item pointers back
// with each question. One test needs no window and compares row counts, texts, keys and widths
// directly; the other puts the table in a window, changes its columns and clicks on the section
// header's component. After each change of columns the content is updated and the loop run before
// cells are looked up again. The model is declared before the table, which uses it for as long as
// it exists.
struct Item {
    int rows = 0;
    bool open = true, expanded = false;
    int autoWidth = 0;
};

// The collapsed limit is not overridden, so the model's default of 20 applies to the tests here.
struct Model : HierarchicalTableListBoxModel {
    std::vector<Item> items;
    int keysWithoutRow = 0;
    int getNumItems() override { return int(items.size()); }
    void *getItem(int i) override { return i >= 0 && i < int(items.size()) ? &items[size_t(i)] : nullptr; }
    static Item &of(void *item) { return *static_cast<Item *>(item); }
    bool hasHeader(void *) override { return true; }
    bool isItemOpen(void *item) override { return of(item).open; }
    void setItemOpen(void *item, bool open) override { of(item).open = open; }
    bool isItemExpanded(void *item) override { return of(item).expanded; }
    void setItemExpanded(void *item, bool e) override { of(item).expanded = e; }
    int getNumRows(void *item) override { return of(item).rows; }
    int getColumnAutoSizeWidth(void *item, int) override { return of(item).autoWidth; }
    // Counting the calls shows that a key reached the model, and returning false says that the
    // model did not use it.
    bool keyPressedWithoutRow(const juce::KeyPress &) override {
        ++keysWithoutRow;
        return false;
    }
};

TEST(HierarchicalTableListBox, RowsFollowTheLimitKeysWithoutARowMoveNothingAndAutoSizeTakesTheWidest) {
    Model m;
    m.items = {{25, true, false, 40}, {3, true, false, 65}};
    HierarchicalTableListBox table(&m);
    // The first item shows its header and 20 of its 25 rows, the second its header and 3 rows. The
    // 5 rows held back are the number in the text below.
    EXPECT_EQ(table.getNumRows(), 21 + 4);
    EXPECT_EQ(m.getShowMoreText(m.getItem(0)), "Show 5 More");
    m.items[0].expanded = true;
    EXPECT_EQ(table.getNumRows(), 26 + 4);
    EXPECT_EQ(m.getShowMoreText(m.getItem(0)), "Show First 20 Results");
    // No row is selected, so each key is offered to the model instead of choosing a first row; two
    // presses make a count of 2.
    table.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    table.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(table.getNumSelectedRows(), 0);
    EXPECT_EQ(m.keysWithoutRow, 2);
    // The two items ask for 40 and 65, and the column takes the larger.
    EXPECT_EQ(table.getColumnAutoSizeWidth(1), 65);
}

TEST(HierarchicalTableListBox, TheSectionHeaderTakesTheFirstVisibleColumnAndItsClickZones) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    Model m;
    m.items = {{25}, {3}};
    auto owned = std::make_unique<HierarchicalTableListBox>(&m);
    HierarchicalTableListBox *table = owned.get();
    table->getHeader().addColumn("one", 1, 120);
    table->getHeader().addColumn("two", 2, 200);
    tessel::uikit::ComponentWindow window("table", std::move(owned), {100, 100, 360, 600}, {});
    tessel::test::runLoopUntil([&] { return table->isShowing() && table->getHeight() > 0; }, 3000);
    // The columns and the window's size are settled by now, so the cells can be built; the short
    // run lets the layout finish before they are inspected.
    table->updateContent();
    tessel::test::runLoopFor(50);
    // The toolkit stands a plain component in a cell without one of its own.
    auto headerIn = [&](int column, int flatRow) -> juce::Component * {
        juce::Component *c = table->getCellComponent(column, flatRow);
        return c && typeid(*c) != typeid(juce::Component) ? c : nullptr;
    };
    auto header = [&](int flatRow) { return headerIn(1, flatRow) ? headerIn(1, flatRow) : headerIn(2, flatRow); };
    ASSERT_NE(header(0), nullptr);
    EXPECT_NE(headerIn(1, 0), nullptr) << "in the first column";
    EXPECT_EQ(headerIn(2, 0), nullptr);
    // Column 1 is hidden, not removed, so it can be shown again further down with the same id.
    table->getHeader().setColumnVisible(1, false);
    table->updateContent();
    tessel::test::runLoopFor(50);
    EXPECT_EQ(headerIn(1, 0), nullptr);
    EXPECT_NE(headerIn(2, 0), nullptr) << "the next visible column carries it";
    table->getHeader().setColumnVisible(1, true);
    table->updateContent();
    tessel::test::runLoopFor(50);
    // The header is fetched anew after the columns change, since updating the content may replace
    // the components in the cells and leave an old pointer dangling.
    juce::Component *h = header(0);
    ASSERT_NE(h, nullptr);
    auto at = [&](juce::Component *c, int x) { return c->localPointToGlobal(juce::Point<int>(x, c->getHeight() / 2)); };
    // Between the triangle and the show-more text: nothing.
    tessel::test::clickAt(window, at(h, 60));
    tessel::test::runLoopFor(30);
    EXPECT_TRUE(m.items[0].open);
    EXPECT_FALSE(m.items[0].expanded);
    // On the show-more text, at the right end: all of the rows.
    tessel::test::clickAt(window, at(h, h->getWidth() - 8));
    tessel::test::runLoopFor(30);
    EXPECT_TRUE(m.items[0].expanded);
    // x = 17: closed.
    h = header(0);
    ASSERT_NE(h, nullptr);
    tessel::test::clickAt(window, at(h, HierarchicalTableListBox::kDisclosureWidth - 1));
    tessel::test::runLoopFor(30);
    EXPECT_FALSE(m.items[0].open);
    // The closed item counts its header alone, although it is still marked expanded, and the other
    // item keeps its 4 rows.
    EXPECT_EQ(table->getNumRows(), 1 + 4);
    tessel::test::saveSnapshot(window, "hierarchical_table_list_box");
}

} // namespace hierarchical_table_list_box_test
