// The text that names the program's drag: only the text of the drag under
// way names it; an earlier drag's text, a guessed one or one made of the
// drag's address names nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editing/drag_service.h"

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

} // namespace
