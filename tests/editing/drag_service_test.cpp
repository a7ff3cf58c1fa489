// The text that names the program's drag: only the text of the drag under
// way names it; an earlier drag's text, a guessed one or one made of the
// drag's address names nothing. The drag frees the items it owns with the
// next drag, and at shutdown. A new drag keeps only where the last drop
// landed and whether it selects what it makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editing/drag_service.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::editing;

TEST(DragService, OnlyTheCurrentDragsOwnTextNamesIt) {
    newDrag();
    const std::string first = dragToString();
    EXPECT_EQ(dragFromString(first), currentDrag());
    newDrag();
    const std::string second = dragToString();
    EXPECT_NE(first, second);
    EXPECT_EQ(dragFromString(first), nullptr) << "an earlier drag's text";
    EXPECT_EQ(dragFromString(second), currentDrag());
    char address[64];
    std::snprintf(address, sizeof address, "%p", static_cast<void *>(currentDrag()));
    for (const std::string &made : {std::string(address), std::string("tessel-drag:1"), std::string("tessel-drag:"),
                                    std::string(), second + " "})
        EXPECT_EQ(dragFromString(made), nullptr) << made;
    EXPECT_EQ(second.find(address), std::string::npos) << "the text tells nothing of the program's memory";
}

int freedItems = 0;

t_class *itemClass() {
    static t_class *c = [] {
        t_class *k = class_new("drag_service_test_item", nullptr,
                               reinterpret_cast<method>(+[](t_object *) { ++freedItems; }), int32_t(sizeof(t_object)),
                               nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST(DragService, TheDragsItemsAreFreedByTheNextDragAndWhenTheDragIsFreed) {
    freedItems = 0;
    newDrag();
    dragOwnItem(static_cast<t_object *>(object_alloc(itemClass())));
    newDrag();
    EXPECT_EQ(freedItems, 1) << "a new drag frees the last one's items";
    dragOwnItem(static_cast<t_object *>(object_alloc(itemClass())));
    dragOwnItem(static_cast<t_object *>(object_alloc(itemClass())));
    freeDrag();
    EXPECT_EQ(freedItems, 3) << "the freed drag's items go with it";
    EXPECT_EQ(currentDrag(), nullptr) << "no drag is under way after it";
    freeDrag();
    EXPECT_EQ(freedItems, 3);
}

TEST(DragService, ANewDragKeepsOnlyTheLastDropsPointsAndSelectFlag) {
    tessel::patcher::DragRecord &d = newDrag();
    t_object *item = static_cast<t_object *>(object_alloc(itemClass()));
    d.items.push_back(item);
    d.actions.push_back({item, gensym("drop"), "Drop", gensym("word")});
    d.collecting = true;
    d.collected.emplace_back(gensym("file"), gensym("drop"));
    d.collectedMark = 1;
    d.chosen = 1;
    d.boxLocation = item;
    d.forceMenu = true;
    d.dropX = 11;
    d.dropY = 20;
    d.selectDropped = 1;
    setDragKey(gensym("drag_service_test_key"));
    dragSetGlobalCoords(300, 400);

    tessel::patcher::DragRecord &next = newDrag();
    ASSERT_EQ(&next, &d) << "one drag, reset";
    EXPECT_EQ(next.dropX, 11);
    EXPECT_EQ(next.dropY, 20);
    EXPECT_EQ(next.selectDropped, 1);
    long sx = 0, sy = 0;
    dragGetGlobalCoords(sx, sy);
    EXPECT_EQ(sx, 300);
    EXPECT_EQ(sy, 400);

    EXPECT_TRUE(next.items.empty());
    EXPECT_TRUE(next.actions.empty());
    EXPECT_FALSE(next.collecting);
    EXPECT_TRUE(next.collected.empty());
    EXPECT_EQ(next.collectedMark, 0u);
    EXPECT_EQ(next.chosen, 0) << "the next drop runs the first action unless a popup chooses";
    EXPECT_EQ(next.boxLocation, nullptr);
    EXPECT_FALSE(next.forceMenu);
    EXPECT_EQ(dragKey(), nullptr);
    object_free(item);
}

} // namespace
