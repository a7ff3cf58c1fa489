// The index map of a section: positions and ids both ways, its growth,
// deletes one at a time and several at once.
#include <gtest/gtest.h>

#include <vector>

#include "dataview/model/indexmap.h"
#include "dataview_support.h"

namespace {

using namespace tessel::dataview;
using tessel::test::rowId;
using tessel::test::rowNumber;

// Each test gets a new map and frees it. Rows are written as small numbers, which rowId turns into
// ids and rowNumber turns back.
class IndexMap : public ::testing::Test {
protected:
    void SetUp() override { map = indexmap_new(); }
    void TearDown() override { indexmap_free(map); }

    // Both ends are included, so append(1, 100) adds a hundred rows and append(9, 9) adds one.
    void append(int from, int to) {
        for (int i = from; i <= to; ++i) indexmap_append(map, rowId(i));
    }
    // Every position holds an id whose position reads back the same.
    void expectConsistent() {
        for (int32_t p = 0; p < indexmap_getcount(map); ++p) {
            // Starts at -1, which is no position, so a lookup that leaves it untouched cannot pass
            // the comparison.
            int32_t back = -1;
            ASSERT_EQ(indexmap_id2position(map, indexmap_position2id(map, p), &back), 0);
            EXPECT_EQ(back, p);
        }
    }
    std::vector<intptr_t> ids() {
        std::vector<intptr_t> out;
        for (int32_t p = 0; p < indexmap_getcount(map); ++p) out.push_back(rowNumber(indexmap_position2id(map, p)));
        return out;
    }

    t_indexmap *map = nullptr;
};

TEST_F(IndexMap, GrowsByAHundredSlotsAndKeepsPositionsInOrder) {
    EXPECT_EQ(indexmap_getcapacity(map), 100);
    append(1, 100);
    EXPECT_EQ(indexmap_getcapacity(map), 100);
    // The hundredth row still fits; the hundred and first makes the map grow from 100 to 200
    // slots.
    append(101, 101);
    EXPECT_EQ(indexmap_getcapacity(map), 200);
    EXPECT_EQ(indexmap_getcount(map), 101);
    for (int32_t p = 0; p <= 100; ++p) EXPECT_EQ(rowNumber(indexmap_position2id(map, p)), p + 1);
    // Position 101 lies within the 200 slots but past the last row. The limit is the count, not
    // the capacity.
    EXPECT_EQ(indexmap_position2id(map, 101), nullptr);
    EXPECT_EQ(indexmap_position2id(map, -1), nullptr);
    expectConsistent();
}

TEST_F(IndexMap, AppendingSeveralGrowsToTheSameMultipleOfAHundred) {
    std::vector<t_rowref> rows;
    for (int i = 1; i <= 250; ++i) rows.push_back(rowId(i));
    // 250 rows need three blocks of a hundred, hence 300, as if they had been appended singly.
    indexmap_appendseveral(map, int64_t(rows.size()), rows.data());
    EXPECT_EQ(indexmap_getcapacity(map), 300);
    EXPECT_EQ(indexmap_getcount(map), 250);
    expectConsistent();
}

TEST_F(IndexMap, DeletesShiftTheFollowingRowsDown) {
    append(1, 5);
    EXPECT_EQ(indexmap_delete(map, rowId(2)), 0);
    // Row 3 moves from position 2 to 1, and the rows after it follow. The check below makes sure
    // that lookups by id have moved with them.
    EXPECT_EQ(ids(), (std::vector<intptr_t>{1, 3, 4, 5}));
    expectConsistent();
    EXPECT_EQ(indexmap_delete(map, rowId(2)), -1); // no longer held: nothing changes
    EXPECT_EQ(indexmap_getcount(map), 4);
    // Any value that is not an answer would do: the failed lookup has to leave the 7 alone.
    int32_t position = 7;
    EXPECT_EQ(indexmap_id2position(map, rowId(2), &position), -1);
    EXPECT_EQ(position, 7);
}

TEST_F(IndexMap, DeletingTheOnlyRowLeavesItEmpty) {
    append(9, 9);
    EXPECT_EQ(indexmap_delete(map, rowId(9)), 0);
    EXPECT_EQ(indexmap_getcount(map), 0);
    EXPECT_EQ(indexmap_position2id(map, 0), nullptr);
}

TEST_F(IndexMap, DeletingSeveralRemovesTheHeldOnesInOnePass) {
    append(1, 8);
    // The ids are in no order, and 99 and 100 are not in the map. These are passed over, and the
    // rows that stay keep their order.
    std::vector<t_rowref> gone{rowId(2), rowId(99), rowId(7), rowId(3), rowId(100)};
    EXPECT_EQ(indexmap_deleteseveral(map, int64_t(gone.size()), gone.data()), 0);
    EXPECT_EQ(ids(), (std::vector<intptr_t>{1, 4, 5, 6, 8}));
    expectConsistent();
    std::vector<t_rowref> none{rowId(42)};
    // Unlike the single delete, which returns -1 for an id it does not hold, this returns 0 even
    // if nothing was removed.
    EXPECT_EQ(indexmap_deleteseveral(map, 1, none.data()), 0);
    EXPECT_EQ(indexmap_getcount(map), 5);
}

TEST_F(IndexMap, ClearStartsAgainAsANewMap) {
    // Enough rows to grow past the first block, so that the return to 100 slots can be seen.
    append(1, 350);
    indexmap_clear(map);
    EXPECT_EQ(indexmap_getcount(map), 0);
    EXPECT_EQ(indexmap_getcapacity(map), 100);
    append(3, 4);
    // The new rows start at position 0 again, with nothing left from before.
    EXPECT_EQ(ids(), (std::vector<intptr_t>{3, 4}));
}

} // namespace
