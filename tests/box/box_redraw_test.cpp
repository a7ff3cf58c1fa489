// Redraw requests: the last request before the patcher's redraw pass wins,
// a patcher that no one sees schedules nothing, a patcher inside an
// embedded patcher box is seen through its outer patcher, and a box reacts
// only to notifications about itself.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "box_support.h"
#include "patcher/patcher_internal.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

class BoxRedraw : public BoxTest {
protected:
    t_jpatcher *record(t_object *p) { return tessel::patcher::asPatcher(p); }
};

} // namespace

TEST_F(BoxRedraw, TheLastRequestBeforeThePassWins) {
    t_object *p = patcher();
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_plain\"}"));
    ASSERT_NE(b, nullptr);
    jbox_redrawcontents(b);
    jbox_redraw(b);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL);
    jbox_redraw(b);
    jbox_redrawcontents(b);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_CONTENTS);
}

TEST_F(BoxRedraw, VisibilityFollowsTheCountOfShownViews) {
    t_object *p = patcher();
    t_jpatcher *x = record(p);
    EXPECT_EQ(jpatcher_isvisible(p), 0);
    tessel::patcher::changeVisibleViewCount(x, 1);
    EXPECT_EQ(jpatcher_isvisible(p), 1);
    tessel::patcher::changeVisibleViewCount(x, -2);
    ConsoleCapture console;
    EXPECT_EQ(jpatcher_isvisible(p), 0);
    EXPECT_TRUE(console.contains("patcher visviews negative"));
    tessel::patcher::changeVisibleViewCount(x, 1);
}

TEST_F(BoxRedraw, AClosedPatcherQueuesNothingAndTheNextPassStillPaints) {
    t_object *p = patcher();
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_plain\"}"));
    for (int i = 0; i < 100; ++i) jbox_redraw(b);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    sysqelem_service();
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL);
    // Once the patcher is seen, a request runs the pass, which reads and
    // clears the state.
    tessel::patcher::changeVisibleViewCount(record(p), 1);
    jbox_redrawcontents(b);
    // The redraw list is served at most once per refresh interval.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    sysqelem_service();
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_NONE);
    tessel::patcher::changeVisibleViewCount(record(p), -1);
}

TEST_F(BoxRedraw, OtherBoxesOfTheSameClassAreMarked) {
    t_object *p = patcher();
    auto *a = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_plain\"}"));
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_plain\"}"));
    auto *c = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_colour\"}"));
    jbox_redrawinletoutletboxes(a);
    EXPECT_EQ(a->b_redraw, JBOX_REDRAW_NONE);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL);
    EXPECT_EQ(c->b_redraw, JBOX_REDRAW_NONE);
}

TEST_F(BoxRedraw, NotificationsFromOthersAndUnpaintedAttributesChangeNothing) {
    t_object *p = patcher();
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_colour\"}"));
    t_object *other = box(p, "{\"tesselclass\": \"btest_plain\"}");
    t_object *hidden = object_attr_get(&b->b_ob, gensym("hidden"));
    EXPECT_EQ(jbox_notify(b, nullptr, gensym("attr_modified"), other, hidden), 0);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_NONE);
    jbox_notify(b, nullptr, gensym("attr_modified"), b, hidden);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_NONE);
    t_object *painter = object_attr_get(&b->b_ob, gensym("jspainterfile"));
    jbox_notify(b, nullptr, gensym("attr_modified"), b, painter);
    EXPECT_EQ(b->b_redraw, JBOX_REDRAW_ALL);
}
