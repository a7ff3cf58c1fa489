// The find bar's search field width: a third of what the buttons and a
// margin leave, within its least and most width, with Select All counted
// whether or not it is shown.
#include <gtest/gtest.h>

#include "uikit/find_component.h"

namespace find_component_test {

using tessel::uikit::FindComponent;

TEST(FindComponent, TheSearchFieldTakesAThirdOfWhatTheButtonsLeaveWithinItsLimits) {
    struct Case {
        int bar, done, previous, next, selectAll, field;
    } cases[] = {
        {600, 13, 36, 36, 66, 136}, // (600 - 13 - 36 - 36 - 66 - 40) / 3
        {300, 13, 36, 36, 66, 100}, // the least
        {1200, 13, 36, 36, 66, 250}, // the most
        {601, 13, 36, 36, 66, 136}, // whole pixels, rounded down
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindComponent::searchFieldWidth(c.bar, c.done, c.previous, c.next, c.selectAll), c.field) << c.bar;
}

TEST(FindComponent, TheFieldKeepsItsWidthWhenSelectAllIsHidden) {
    FindComponent bar;
    bar.setSize(700, FindComponent::kHeight);
    const int shown = bar.textField().getWidth();
    bar.setSelectAllEnabled(false);
    EXPECT_EQ(bar.textField().getWidth(), shown);
    EXPECT_EQ(shown, FindComponent::searchFieldWidth(700, FindComponent::kDoneWidth, FindComponent::kStepWidth,
                                                     FindComponent::kStepWidth, FindComponent::kSelectAllWidth));
}

} // namespace find_component_test
