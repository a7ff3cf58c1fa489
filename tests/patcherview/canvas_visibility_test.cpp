// Which boxes a canvas shows as its view is locked and unlocked and turned
// to and from presentation: a box "hidden" on lock stays out of sight in a
// locked view, presentation or not, and a presentation view shows only the
// boxes in the presentation.
#include <gtest/gtest.h>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

class CanvasVisibility : public tessel::test::WindowTest {};

TEST_F(CanvasVisibility, AHiddenBoxStaysOutOfSightInEveryLockedView) {
    // Box "h" is hidden on lock, "p" is not; both are in the presentation.
    // "o" is hidden and outside the presentation.
    t_object *patcher = make(tessel::test::patcherJson({tessel::test::newobjBoxJson("h", "t b", 40, 40, 1, 1),
                                                        tessel::test::newobjBoxJson("p", "t b", 140, 40, 1, 1),
                                                        tessel::test::newobjBoxJson("o", "t b", 240, 40, 1, 1)},
                                                       {}, false));
    ASSERT_NE(patcher, nullptr);
    object_method(patcher, gensym("vis"));
    tessel::test::runFor(30);
    t_object *view = tessel::test::firstView(patcher);
    ASSERT_NE(view, nullptr);
    jbox_set_hidden(tessel::test::boxOf(patcher, "h"), 1);
    jbox_set_hidden(tessel::test::boxOf(patcher, "o"), 1);
    object_attr_setlong(tessel::test::boxOf(patcher, "h"), gensym("presentation"), 1);
    object_attr_setlong(tessel::test::boxOf(patcher, "p"), gensym("presentation"), 1);

    const struct {
        bool locked, presentation;
        bool h, p, o; // shown
    } cases[] = {
        {false, false, true, true, true},
        {true, false, false, true, false},
        {false, true, true, true, false},
        {true, true, false, true, false},
    };
    for (const auto &c : cases) {
        object_method(view, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(c.locked ? 1 : 0)));
        object_attr_setlong(view, gensym("presentation"), c.presentation ? 1 : 0);
        tessel::test::settleAnimations();
        ASSERT_EQ(object_attr_getlong(view, gensym("locked")), c.locked ? 1 : 0);
        auto shown = [&](const char *id) {
            auto *component = tessel::test::boxComponentOf(patcher, id);
            return component && component->isVisible();
        };
        SCOPED_TRACE(testing::Message() << "locked " << c.locked << ", presentation " << c.presentation);
        EXPECT_EQ(shown("h"), c.h);
        EXPECT_EQ(shown("p"), c.p);
        EXPECT_EQ(shown("o"), c.o);
    }
}

} // namespace
