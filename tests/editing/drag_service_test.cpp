// The text that names the program's drag: only the text of the drag under
// way names it; an earlier drag's text, a guessed one or one made of the
// drag's address names nothing. The drag frees the items it owns with the
// next drag, and at shutdown.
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

} // namespace
