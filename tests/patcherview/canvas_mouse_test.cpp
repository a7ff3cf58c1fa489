// A click on a box in a real window: the events go to the window's peer as
// the system's would, through the toolkit's own hit testing, and the canvas
// decides whether the box's object gets them.
#include <gtest/gtest.h>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview_support.h"
#include "tessel/app/usergesture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/patcherview/jwind.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::test::padCalls;

// Every test here follows one path: build and show a patcher, turn a canvas point into a screen
// point, send the event there, then read what the pad logged in padCalls.
class CanvasMouse : public tessel::test::WindowTest {
protected:
    // A shown patcher with one pad at (40, 40) of 60 x 40, locked or not.
    t_object *shownPad(bool locked, const char *extra = "") {
        // The extra text is spliced into the box's JSON after its other fields, so it has to bring
        // its own leading comma, as in the ignoreclick case below.
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 40, 40, 60, 40, extra)}, {},
                                                     locked));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(50);
        return p;
    }

    // The screen point of a canvas point of the pad's patcher.
    juce::Point<int> screenOf(t_object *p, double x, double y) {
        // The component is used without a check, so the pad must already have one; the tests
        // assert that before they call this.
        BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
        return c->localPointToGlobal(c->getZoom()->canvasToComponent(*c, x, y));
    }

    std::vector<std::string> selectors() {
        std::vector<std::string> s;
        for (const auto &c : padCalls()) s.push_back(c.selector);
        return s;
    }
};

TEST_F(CanvasMouse, ALockedClickReachesTheObjectOnceWithTheBoxPointAndTheLeftButton) {
    t_object *p = shownPad(true);
    ASSERT_NE(p, nullptr);
    BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getPeer(), nullptr) << "the window is on the desktop";
    // The pad's corner is at (40, 40), so a click at canvas (50, 55) is (10, 15) inside the box.
    // The tolerance of one unit below allows for rounding to whole pixels.
    tessel::test::clickAt(*c, screenOf(p, 50, 55), juce::ModifierKeys::leftButtonModifier);
    ASSERT_EQ(selectors(), (std::vector<std::string>{"mousedown", "mouseup"}));
    // A reference into the log, good only while nothing is appended or cleared; the checks below
    // send no further events.
    const auto &down = padCalls()[0];
    EXPECT_NEAR(down.point.x, 10, 1.0);
    EXPECT_NEAR(down.point.y, 15, 1.0);
    EXPECT_EQ(down.modifiers, 16);
    EXPECT_EQ(down.gestureKind, USERGESTURE_MOUSE) << "the press opens gesture 1";
    EXPECT_EQ(down.contextKind, EVENTCONTEXT_CLASS_UI);
    EXPECT_EQ(down.contextVariant, EVENTCONTEXT_VARIANT_MOUSE);
    // A view without a window gives a null native pointer here, so the test fails at the next
    // check instead of sending a message to null.
    t_object *window = tessel::patcherview::asView(tessel::test::firstView(p))->wind;
    void *native = window ? object_method(window, gensym("getsyswind")) : nullptr;
    EXPECT_NE(native, nullptr);
    EXPECT_EQ(down.contextObject, native) << "the event's window";
    EXPECT_EQ(padCalls()[1].modifiers, 16) << "the release names the button it ends";
    EXPECT_EQ(usergesture_current(), nullptr) << "the release ends the gesture";
}

TEST_F(CanvasMouse, NothingIsDeliveredInTheMarginOnAnIgnoreclickBoxOrToAnUnlockedView) {
    // The margin case presses at x 37, three units left of the pad's edge at 40 and so within the
    // seven. The other two press at (50, 55), a point that does reach the pad when it is locked
    // and takes clicks, so a silent log is down to the one setting that differs.
    struct Case {
        const char *what;
        bool locked;
        const char *extra;
        double x, y;
    } cases[] = {
        {"the 7-unit margin", true, "", 37, 60},
        {"a box that ignores clicks", true, ", \"ignoreclick\": 1", 50, 55},
        {"an unlocked view without unlocked interaction", false, "", 50, 55},
    };
    for (const Case &k : cases) {
        // The log is shared between rounds; calls left over from the case before would be blamed
        // on this one.
        padCalls().clear();
        t_object *p = shownPad(k.locked, k.extra);
        ASSERT_NE(p, nullptr) << k.what;
        BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
        ASSERT_NE(c, nullptr) << k.what;
        tessel::test::clickAt(*c, screenOf(p, k.x, k.y), juce::ModifierKeys::leftButtonModifier);
        // Only presses and releases are ruled out. Other messages to the pad may appear in the log
        // without failing the case.
        for (const auto &call : padCalls())
            EXPECT_TRUE(call.selector != "mousedown" && call.selector != "mouseup") << k.what << ": " << call.selector;
        object_free(p);
        // The patcher just freed is the last one made, so dropping the last entry keeps a dead
        // pointer out of the fixture's list.
        made_.pop_back();
    }
}

TEST_F(CanvasMouse, CtrlAndTheRightButtonCarryTheirBitsAndARightClickAsksForTheContextMenuFirst) {
    t_object *p = shownPad(true);
    ASSERT_NE(p, nullptr);
    BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(c, nullptr);
    tessel::test::clickAt(*c, screenOf(p, 50, 55),
                          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    ASSERT_FALSE(padCalls().empty());
    EXPECT_EQ(padCalls()[0].selector, "mousedown");
    // The left button's 16 with 1 and 4 for Ctrl gives 21.
    EXPECT_EQ(padCalls()[0].modifiers, 21) << "Ctrl sets 1 and 4";

    padCalls().clear();
    tessel::test::clickAt(*c, screenOf(p, 50, 55), juce::ModifierKeys::rightButtonModifier);
    // At least two calls, because the order of the first two is what matters here; what follows
    // the press is left open.
    ASSERT_GE(padCalls().size(), 2u);
    EXPECT_EQ(padCalls()[0].selector, "boxcontextmenu");
    EXPECT_EQ(padCalls()[0].modifiers, 32 | 128);
    EXPECT_EQ(padCalls()[1].selector, "mousedown") << "a context menu that answers 0 lets the press on";

    padCalls().clear();
    // From here the pad's context menu method answers 1. The click is the same as the one before,
    // so the missing press and release come from that answer alone.
    tessel::test::armPadContextMenu(true);
    tessel::test::clickAt(*c, screenOf(p, 50, 55), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(selectors(), (std::vector<std::string>{"boxcontextmenu"})) << "answered 1: the press ends there";
}

TEST_F(CanvasMouse, AnUnlockedViewGivesThePressToAnObjectThatClaimsIt) {
    // The claim is set before the patcher is built and shown, so it already stands when the press
    // arrives.
    tessel::test::setPadWantsUnlockedInteraction(true);
    t_object *p = shownPad(false);
    ASSERT_NE(p, nullptr);
    BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(c, nullptr);
    tessel::test::clickAt(*c, screenOf(p, 50, 55), juce::ModifierKeys::leftButtonModifier);
    std::vector<std::string> s = selectors();
    // Looks for the press anywhere in the log rather than comparing the whole list, so other
    // messages to the unlocked pad do not matter.
    EXPECT_NE(std::find(s.begin(), s.end(), "mousedown"), s.end());
    EXPECT_EQ(object_attr_getlong(tessel::test::firstView(p), gensym("unlockedinteraction")), 0) << "reset at the release";
}

TEST_F(CanvasMouse, OnlyASelectedBoxOfAnUnlockedViewAnswersInItsSizingMargin) {
    t_object *p = shownPad(false);
    ASSERT_NE(p, nullptr);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    BoxComponent *c = tessel::test::boxComponentOf(p, "pad");
    ASSERT_NE(c, nullptr);
    t_object *view = tessel::test::firstView(p);
    // The same point is tested each time: the pad ends at x 40 + 60 = 100, and 101 lies just past
    // it, level with its middle. Between calls only the selection and then the lock change, so
    // each new answer belongs to that change.
    auto hitJustOutside = [&] {
        t_pt at{101, 60}; // one unit right of the pad
        t_atom_long code = -1, index = -1;
        jbox_hittest(c->box(), view, &at, 0, &code, &index);
        return code;
    };
    EXPECT_EQ(hitJustOutside(), JBOX_HIT_NOTHING) << "not selected";
    canvas->boxSelection.addToSelection(c);
    EXPECT_EQ(hitJustOutside(), JBOX_HIT_BOX) << "selected: the margin is the box's";
    // The box stays selected while the view is locked, which shows that the lock outweighs the
    // selection. The flag travels as a pointer-sized value, as object_method takes its arguments.
    object_method(view, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(1)));
    EXPECT_EQ(hitJustOutside(), JBOX_HIT_NOTHING) << "never in a locked view";
}

} // namespace
