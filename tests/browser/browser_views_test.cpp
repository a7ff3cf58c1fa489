// What the browser windows' views are told and how they lay out: the photo
// grid's columns and content height for a width, and the object search's
// rows as its results list asks for them.
#include <gtest/gtest.h>

#include <string>

#include "browser/photo_grid_layout.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using tessel::browser::gridCell;
using tessel::browser::gridColumns;
using tessel::browser::gridContentHeight;

TEST(PhotoGridLayout, ColumnsAndContentHeightFollowTheWidth) {
    struct Case {
        int width, itemsize, count;
        int columns, height;
    };
    const Case cases[] = {
        {100, 80, 5, 2, 150},   // up to 100 pixels: always 2 columns
        {60, 10, 0, 2, 100},    // no items: still 100 high
        {400, 80, 7, 5, 160},   // 5 columns of 80
        {400, 0, 7, 5, 160},    // item size 0 counts as 80
        {150, 100, 3, 2, 150},  // never fewer than 2
        {101, 20, 10, 5, 100},  // 2 rows of 20.2, at least 100
    };
    for (const Case &c : cases) {
        const int columns = gridColumns(c.width, c.itemsize);
        EXPECT_EQ(columns, c.columns) << c.width << " wide, items of " << c.itemsize;
        EXPECT_EQ(gridContentHeight(c.width, columns, c.count), c.height) << c.count << " items " << c.width << " wide";
    }
    // Five items in 2 columns of a 200-wide grid: three rows of 100.
    EXPECT_EQ(gridContentHeight(200, 2, 5), 300);
    const auto fifth = gridCell(200, 2, 4);
    EXPECT_EQ(fifth.x, 0);
    EXPECT_EQ(fifth.y, 200);
    EXPECT_EQ(fifth.size, 100);
}

namespace {

std::string rowOf(t_object *search, long row) {
    char *text = nullptr;
    object_method(search, gensym("results_getitem"), reinterpret_cast<void *>(row), nullptr, &text);
    return text ? text : "<none>";
}

} // namespace

TEST(ObjectSearch, AnswersThreeRowsOfItsSearchText) {
    auto *search = static_cast<t_object *>(object_new(gensym("nobox"), gensym("objectsearch")));
    ASSERT_NE(search, nullptr);
    int32_t count = 0;
    object_method(search, gensym("results_count"), &count);
    EXPECT_EQ(count, 3);
    object_method(search, gensym("notify"), gensym("field"), gensym("searchtext"), nullptr, gensym("osc"));
    EXPECT_EQ(rowOf(search, 0), "object_osc");
    EXPECT_EQ(rowOf(search, 1), "message_osc");
    EXPECT_EQ(rowOf(search, 2), "attribute_osc");
    EXPECT_EQ(rowOf(search, 7), "other_osc") << "any further row";
    // A text longer than the row's buffer is cut, never written past it.
    const std::string longText(400, 'x');
    object_method(search, gensym("notify"), gensym("field"), gensym("searchtext"), nullptr, gensym(longText.c_str()));
    EXPECT_EQ(rowOf(search, 0), "object_" + longText.substr(0, 255 - 7));
    object_free(search);
}
