// Rows added and removed on other threads while the main thread reads
// positions, and the views hearing of every change on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dataview/model/dataview_internal.h"
#include "dataview/model/indexmap.h"
#include "dataview_support.h"
#include "support/queue_drain.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::test;
using namespace tessel::dataview;

constexpr int kWriters = 3;
constexpr int kRowsPerWriter = 2000;

TEST(IndexMapThreads, LookupsStayConsistentWhileOtherThreadsAppendAndDelete) {
    t_indexmap *map = indexmap_new();
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([map, w] {
            const intptr_t base = intptr_t(w + 1) * 100000;
            for (intptr_t i = 1; i <= kRowsPerWriter; ++i) {
                indexmap_append(map, rowId(base + i));
                // Every third row goes again, shifting those after it.
                if (i % 3 == 0) indexmap_delete(map, rowId(base + i - 1));
            }
        });
    // Each lookup reads the entries the writers move and free; the
    // sanitizers see any read of an entry a writer let go.
    std::atomic<long> found{0};
    std::thread reader([&] {
        while (!done.load()) {
            const int32_t n = indexmap_getcount(map);
            for (int32_t p = 0; p < n; p += 7) {
                int32_t back = -1;
                if (t_rowref id = indexmap_position2id(map, p); id && indexmap_id2position(map, id, &back) == 0)
                    found += back >= 0;
            }
        }
    });
    for (std::thread &t : writers) t.join();
    done = true;
    reader.join();
    const int32_t n = indexmap_getcount(map);
    EXPECT_EQ(n, kWriters * (kRowsPerWriter - kRowsPerWriter / 3));
    for (int32_t p = 0; p < n; ++p) {
        int32_t back = -1;
        ASSERT_EQ(indexmap_id2position(map, indexmap_position2id(map, p), &back), 0);
        ASSERT_EQ(back, p);
    }
    indexmap_free(map);
}

TEST_F(DataViewTest, ChangesOnOtherThreadsReachTheViewsOnTheMainThread) {
    RecordingTable table;
    addTable(dv, &table);
    table.forget();
    jdataview_addcolumn(dv, gensym("c"), nullptr);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([this, w] {
            const intptr_t base = intptr_t(w + 1) * 100000;
            for (intptr_t i = 1; i <= 200; ++i) jdataview_addrow(dv, rowId(base + i));
            jdataview_redrawrow(dv, rowId(base + 1));
            jdataview_showrow(dv, rowId(base + 2));
            jdataview_addcolumn(dv, gensym(("c" + std::to_string(w)).c_str()), nullptr);
        });
    for (std::thread &t : writers) t.join();
    EXPECT_EQ(jdataview_getnumrows(dv), kWriters * 200);
    drainQueue();
    const std::thread::id main = std::this_thread::get_id();
    for (const RecordingTable::Heard &h : table.heard) EXPECT_EQ(h.thread, main) << h.selector;
    // Row-count changes from other threads come at least once and at most
    // once per change; the rest one each.
    EXPECT_GE(table.count("numrowschanged"), 1);
    EXPECT_LE(table.count("numrowschanged"), kWriters * 200);
    EXPECT_EQ(table.count("columnadded"), kWriters + 1);
    EXPECT_EQ(table.count("rowchanged"), kWriters);
    EXPECT_EQ(table.count("showrow"), kWriters);
    for (const RecordingTable::Heard &h : table.heard)
        if (h.selector == "rowchanged") {
            EXPECT_EQ(h.cell.column, -1);
        }
    removeTable(dv, &table);
}

TEST_F(DataViewTest, ADeferredNotificationForAFreedDataViewIsDropped) {
    RecordingTable table;
    addTable(dv, &table);
    table.forget();
    std::thread([this] { jdataview_addrow(dv, rowId(1)); }).join();
    removeTable(dv, &table);
    object_free(dv);
    dv = nullptr;
    drainQueue();
    EXPECT_TRUE(table.heard.empty());
}

} // namespace
