// The hierarchical list box on a display: the flat rows its items take,
// the flat rows turned back into items and rows, the header's two click
// zones clicked through the window, and the keyboard's moves that skip
// headers, go round at the ends or leave the list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "uikit/component_window.h"
#include "uikit/hierarchical_list_box.h"
#include "uikit/snapshot_list_box.h"
#include "uikit_support.h"

namespace hierarchical_list_box_test {

using tessel::uikit::HierarchicalListBox;
using tessel::uikit::HierarchicalListBoxModel;

// A Model holds plain Items in a vector and hands their addresses to the list box as opaque
// pointers, which the box passes back in each question about an item. Tests change Item fields or
// the model's switches, drive the box with keys, calls or clicks, and read the result from both
// sides. The box works through the model's address, so the model is declared first and outlives
// it. Flat rows count headers and visible rows together, while item rows start at 0 below the
// header, which is row -1.
struct Item {
    // The order of these fields matters, because tests fill them by position: {25, true, true,
    // false, 20} is 25 rows, header, open, not expanded, limit 20. A short form such as {2, true}
    // keeps the defaults for the rest.
    int rows = 0;
    bool header = true;
    bool open = true;
    bool expanded = false;
    int limit = 20;
};

// Items as given; every other answer is the model's default unless set.
struct Model : HierarchicalListBoxModel {
    // getItem returns addresses inside this vector, so it must not grow or shrink while a list is
    // using them.
    std::vector<Item> items;
    bool wraps = true, leaves = false, headersSelectable = false;
    // deletedRow starts at -2 because -1 is a real answer, meaning the header.
    int leftList = 0, deletedRow = -2;
    void *deletedItem = nullptr;

    int getNumItems() override { return int(items.size()); }
    // An index outside the vector gives null, which the flat row test also uses as the expected
    // item for rows outside the list.
    void *getItem(int i) override { return i >= 0 && i < int(items.size()) ? &items[size_t(i)] : nullptr; }
    static Item &of(void *item) { return *static_cast<Item *>(item); }
    bool hasHeader(void *item) override { return of(item).header; }
    bool isItemOpen(void *item) override { return of(item).open; }
    void setItemOpen(void *item, bool open) override { of(item).open = open; }
    bool isItemExpanded(void *item) override { return of(item).expanded; }
    void setItemExpanded(void *item, bool e) override { of(item).expanded = e; }
    int getNumRows(void *item) override { return of(item).rows; }
    int getCollapsedRowLimit(void *item) override { return of(item).limit; }
    bool isHeaderSelectable(void *) override { return headersSelectable; }
    bool wrapsSelection() override { return wraps; }
    bool leavesListAtEnds() override { return leaves; }
    void selectionLeftList() override { ++leftList; }
    void deleteKeyPressed(void *item, int row) override {
        deletedItem = item;
        deletedRow = row;
    }
};

TEST(HierarchicalListBox, AnItemTakesItsHeaderAndItsRowsUpToTheCollapsedLimit) {
    struct Case {
        Item item;
        int rows;
    } cases[] = {
        {{25, true, true, false, 20}, 21}, // the limit and the header
        {{25, true, true, true, 20}, 26},  // expanded: all of them
        {{25, true, false, false, 20}, 1}, // closed: the header alone
        {{25, false, false, false, 20}, 0},
        {{25, false, true, false, 20}, 20},
        {{25, true, true, false, 0}, 26}, // no limit
        {{5, true, true, false, 20}, 6},
    };
    for (const Case &c : cases) {
        Model m;
        m.items = {c.item};
        HierarchicalListBox list(&m);
        EXPECT_EQ(list.getNumRows(), c.rows) << c.item.rows << " rows, limit " << c.item.limit;
        // With a single item, the list's total and that item's own count must agree.
        EXPECT_EQ(list.getNumRowsForItem(m.getItem(0)), c.rows);
    }
    // With no items there is nowhere to move to, so both keys must return and leave the selection
    // empty.
    Model empty;
    HierarchicalListBox list(&empty);
    EXPECT_EQ(list.getNumRows(), 0);
    list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    list.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(list.getNumSelectedRows(), 0);
}

TEST(HierarchicalListBox, FlatRowsAreHeadersOrRowsOfTheirItemAndNothingPastTheEnd) {
    Model m;
    // The flat rows are: header 0 with rows 1 and 2, then rows 3 to 5 of the item without a
    // header, then header 6 with row 7. Rows 8 and -1 belong to no item.
    m.items = {{2, true}, {3, false}, {1, true}};
    HierarchicalListBox list(&m);
    ASSERT_EQ(list.getNumRows(), 3 + 3 + 2);
    struct Case {
        int flat, itemIndex, row;
        bool header;
    } cases[] = {{0, 0, -1, true}, {2, 0, 1, false}, {3, 1, 0, false}, {5, 1, 2, false},
                 {6, 2, -1, true}, {7, 2, 0, false}, {8, -1, -1, false}, {-1, -1, -1, false}};
    for (const Case &c : cases) {
        // The outputs start with wrong values, so for a row outside the list a call that left one
        // untouched would fail: null, -1 and false are expected there.
        void *item = &m;
        int row = 7;
        bool header = true;
        list.getItemForRow(c.flat, item, row, header);
        EXPECT_EQ(item, m.getItem(c.itemIndex)) << c.flat;
        EXPECT_EQ(row, c.row) << c.flat;
        EXPECT_EQ(header, c.header) << c.flat;
        // The mapping is checked in reverse too, with row -1 leading back to the header's flat
        // row. Rows without an item have no way back.
        if (c.itemIndex >= 0) {
            EXPECT_EQ(list.getRowForItem(item, c.row), c.flat);
        }
    }
    // An item the model does not hold gives 0, which is also the first item's header row, so the
    // result alone does not tell the two apart.
    Item stranger;
    EXPECT_EQ(list.getRowForItem(&stranger, 0), 0);
    // Rows selected in two items are rows of the last one.
    juce::SparseSet<int> selected;
    // A JUCE range excludes its end, so {1, 3} is flat rows 1 and 2, rows 0 and 1 of the first
    // item, and {7, 8} is row 0 of the last. The result names the last item yet also contains row
    // 1, which that item does not have.
    selected.addRange({1, 3});
    selected.addRange({7, 8});
    void *item = nullptr;
    const juce::SparseSet<int> rows = list.selectionToItemRows(selected, item);
    EXPECT_EQ(item, m.getItem(2));
    EXPECT_TRUE(rows.contains(0) && rows.contains(1));
    // Deleting on a selected header passes row -1.
    list.deleteKeyPressed(6);
    EXPECT_EQ(m.deletedItem, m.getItem(2));
    EXPECT_EQ(m.deletedRow, -1);
}

TEST(HierarchicalListBox, TheKeysSkipHeadersGoRoundAndLeaveTheListAsTheModelSays) {
    Model m;
    // The flat rows are header 0, rows 1 and 2, header 3 and row 4, so 1 and 4 are the first and
    // last rows a key can reach.
    m.items = {{2, true}, {1, true}};
    HierarchicalListBox list(&m);
    auto down = [&] { list.keyPressed(juce::KeyPress(juce::KeyPress::downKey)); };
    auto up = [&] { list.keyPressed(juce::KeyPress(juce::KeyPress::upKey)); };
    auto at = [&] { return list.getSelectedRow(); };
    down();
    EXPECT_EQ(at(), 1) << "past the first header";
    down();
    // The first press goes from 1 to 2; the second would land on header 3 and goes on to 4.
    down();
    EXPECT_EQ(at(), 4) << "past the second header";
    down();
    EXPECT_EQ(at(), 1) << "round from the last row";
    up();
    EXPECT_EQ(at(), 4) << "round from the first row";
    // A model that leaves at its ends deselects there and is told.
    m.leaves = true;
    down();
    EXPECT_EQ(list.getNumSelectedRows(), 0);
    EXPECT_EQ(m.leftList, 1);
    // Without wrapping, down past the end stops, up past the start leaves.
    m.wraps = false;
    list.selectRow(4);
    down();
    EXPECT_EQ(at(), 4);
    list.selectRow(1);
    up();
    EXPECT_EQ(list.getNumSelectedRows(), 0);
    EXPECT_EQ(m.leftList, 2);
    // Only headers and none selectable: one pass and nothing selected.
    Model headers;
    // No row here can take the selection, so a search that kept wrapping would never return from
    // keyPressed.
    headers.items = {{0, true}, {0, true}};
    HierarchicalListBox onlyHeaders(&headers);
    onlyHeaders.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(onlyHeaders.getNumSelectedRows(), 0);
}

TEST(HierarchicalListBox, TheSnapshotListNeverSelectsItsHeaderOrTheActionRowWhileAListIsAttached) {
    Model m;
    m.items = {{4, true}}; // header 0, snapshots 1 ... 3, the action row 4
    bool attached = false;
    // The callable reads the flag by reference, so the box sees a change at its next question. The
    // existing selection is not revisited by that alone, hence the call to reselectAfterChange.
    tessel::uikit::SnapshotListBox list(&m, [&] { return attached; });
    list.selectRow(4);
    EXPECT_EQ(list.getSelectedRow(), 4) << "without a list the last row is a row";
    attached = true;
    list.reselectAfterChange();
    EXPECT_EQ(list.getSelectedRow(), 3) << "off the action row";
    EXPECT_FALSE(list.canSelectRow(0));
    EXPECT_FALSE(list.canSelectRow(4));
    EXPECT_TRUE(list.canSelectRow(2));
    list.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(list.getSelectedRow(), 3) << "nowhere below the last snapshot";
    // Row 3 is selected before this, so the call must clear the old selection as well as refuse
    // the new one.
    list.selectRow(4);
    EXPECT_EQ(list.getNumSelectedRows(), 0) << "a click on the action row selects nothing";
    list.selectRow(1);
    // From row 1, up meets header 0, goes round to the action row 4, and settles on 3, the last
    // snapshot.
    list.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(list.getSelectedRow(), 3) << "round, past the header and the action row";
}

TEST(HierarchicalListBox, AHeaderClickOpensLeftOfItsTriangleEdgeAndShowsMoreFromIt) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    Model m;
    m.items = {{25, true, true, false, 20}, {3, true, true, false, 20}};
    auto owned = std::make_unique<HierarchicalListBox>(&m);
    // The window takes ownership of the box below, so this plain pointer is kept for the test and
    // is valid as long as the window exists.
    HierarchicalListBox *list = owned.get();
    tessel::uikit::ComponentWindow window("list", std::move(owned), {100, 100, 300, 600}, {});
    // Row positions mean nothing until the window is up and the box has a height, so the test
    // waits for both, with a limit so that it cannot hang.
    tessel::test::runLoopUntil([&] { return window.isShowing() && list->getHeight() > 0; }, 3000);
    ASSERT_TRUE(list->isShowing());
    auto headerPoint = [&](int flatRow, int x) {
        // Passing true asks for the row's place relative to the box itself, which
        // localPointToGlobal needs.
        const juce::Rectangle<int> r = list->getRowPosition(flatRow, true);
        return list->localPointToGlobal(juce::Point<int>(x, r.getCentreY()));
    };
    using tessel::test::clickAt;
    // x = 18 on a long item: all its rows.
    clickAt(window, headerPoint(0, HierarchicalListBox::kDisclosureWidth));
    // The loop has to run for a moment so that the click is handled before the model is read.
    tessel::test::runLoopFor(50);
    EXPECT_TRUE(m.items[0].expanded);
    EXPECT_TRUE(m.items[0].open);
    EXPECT_EQ(list->getNumRows(), 26 + 4);
    // x = 17: closed.
    clickAt(window, headerPoint(0, HierarchicalListBox::kDisclosureWidth - 1));
    tessel::test::runLoopFor(50);
    EXPECT_FALSE(m.items[0].open);
    // The first item is still marked expanded, but closed wins: its header alone counts, next to
    // the 4 rows of the second item.
    EXPECT_EQ(list->getNumRows(), 1 + 4);
    // x = 18 on a short item does nothing.
    clickAt(window, headerPoint(1, HierarchicalListBox::kDisclosureWidth));
    tessel::test::runLoopFor(50);
    // Its 3 rows are below the limit of 20, so there is nothing more to show and the click must
    // leave the item open.
    EXPECT_FALSE(m.items[1].expanded);
    EXPECT_TRUE(m.items[1].open);
    tessel::test::saveSnapshot(window, "hierarchical_list_box");
}

} // namespace hierarchical_list_box_test
