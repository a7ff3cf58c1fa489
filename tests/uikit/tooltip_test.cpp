// The program's tooltip window as a user meets it: the system's pointer
// (moved by xdotool) rests on a box of a locked patcher's window, a box
// that takes no clicks, and its hint shows after the delay; the pointer
// leaves the box and the tip goes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "patcherview/view_setup.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/tracking_tooltip_window.h"
#include "uikit_support.h"

namespace {

// Drives the whole path from system pointer to tip: a patcher is built from text and shown, its
// box's component is fetched, and xdotool moves the real pointer on and off it. Each wait runs the
// message loop, because windows, pointer moves and timers are handled there. The ASSERT lines end
// the test at once where a later step would use a null pointer or time a pointer that never
// arrived; the EXPECT lines let it go on.
TEST(Tooltips, ABoxThatTakesNoClicksShowsItsHintAfterTheDelayAndHidesItWhenThePointerLeaves) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    if (!tessel::test::haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    tessel::uikit::TrackingTooltipWindow *tips = tessel::patcherview::trackingTooltipWindow();
    ASSERT_NE(tips, nullptr) << "made at interface start";
    // The hint text here must match the string compared below, and ignoreclick is what the
    // mouse-click check reads back through the component.
    t_object *p = tessel::test::patcherFromJsonText(R"({"patcher": {"fileversion": 1, "rect": [300.0, 300.0, 400.0, 300.0], "locked": 1,
        "boxes": [{"box": {"id": "obj-1", "tesselclass": "newobj", "text": "print tip",
                           "patching_rect": [60.0, 60.0, 80.0, 22.0], "numinlets": 1, "numoutlets": 0,
                           "hint": "prints what it gets", "ignoreclick": 1}}], "lines": []}})");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    t_object *box = jpatcher_get_firstobject(p);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(box, nullptr);
    void *found = nullptr;
    // The view answers through the pointer passed last. It starts as null, so a message that
    // stores nothing is caught by the assertion after the cast.
    object_method(view, gensym("boxcomponent"), box, &found);
    auto *component = static_cast<juce::Component *>(found);
    ASSERT_NE(component, nullptr);
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return component->isShowing(); }, 3000));
    tessel::test::runLoopFor(200);
    // Both start as true, so the check below passes only if the call really wrote false.
    bool clicks = true, childClicks = true;
    component->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks) << "the box ignores clicks";

    const juce::Point<int> onBox = component->getScreenBounds().getCentre();
    ASSERT_TRUE(tessel::test::movePointerTo(onBox));
    // The xdotool exit code says only that the command ran; the toolkit must also report the
    // pointer near the box before timing starts.
    ASSERT_TRUE(tessel::test::runLoopUntil(
        [&] { return juce::Desktop::getMousePosition().getDistanceFrom(onBox) < 2; }, 2000));
    // Taken after a polled wait, so the pointer may have rested slightly earlier and the measured
    // time can be shorter than the real delay. The 130 ms allowance below absorbs that: a delay of
    // 500 would accept 370 or more.
    const juce::uint32 rested = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(tessel::test::runLoopUntil([&] { return tips->shownTip().isNotEmpty(); }, 3000))
        << "no tip while the pointer rests on the box";
    EXPECT_GE(juce::Time::getMillisecondCounter() - rested, juce::uint32(tessel::uikit::TrackingTooltipWindow::kDelayMs) - 130)
        << "not before the delay";
    EXPECT_EQ(tips->shownTip(), "prints what it gets");
    tessel::test::saveSnapshot(*tips, "tip");
    tessel::test::saveSnapshot(*component->getTopLevelComponent(), "window");

    // The offset starts from the box's bottom right corner, so the target is outside the box
    // whatever its size.
    const juce::Point<int> away = component->getScreenBounds().getBottomRight() + juce::Point<int>(60, 60);
    ASSERT_TRUE(tessel::test::movePointerTo(away));
    EXPECT_TRUE(tessel::test::runLoopUntil([&] { return tips->shownTip().isEmpty(); }, 2000))
        << "the tip stays after the pointer left";
    object_free(p);
    tessel::test::runLoopFor(30);
}

// A component's tip shown at once, without the wait; a component without
// a tip hides it.
TEST(Tooltips, ATipShownForAComponentAppearsAtOnce) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    tessel::uikit::TrackingTooltipWindow *tips = tessel::patcherview::trackingTooltipWindow();
    ASSERT_NE(tips, nullptr);
    struct Tipped : juce::Component, juce::TooltipClient {
        juce::String getTooltip() override { return "at once"; }
    } tipped;
    juce::Component plain;
    // No message loop runs between the call and the check, so the tip has to be set before
    // showTipFor returns.
    tips->showTipFor(&tipped);
    EXPECT_EQ(tips->shownTip(), "at once");
    tips->showTipFor(&plain);
    EXPECT_TRUE(tips->shownTip().isEmpty());
}

} // namespace
