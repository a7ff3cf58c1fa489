// Cord badges: a disabled cord gets a badge with "x" in the break colour in
// the middle of its ends; an enabled cord without a watchpoint gets none;
// a locked view hides the badge of a hidden cord and shows the others
// faintly; enabling the cord again removes the badge. A watchpoint shows
// its number and its last message beside the cord, and a pulsing cord
// carries a dot from its outlet to its middle and, when the pulse ends, on
// to its inlet.
#include <gtest/gtest.h>

#include <cstddef>

#include "tessel/box/jbox.h"
#include "tessel/kernel/outlet.h"

#include "patcherview/patcher_component.h"
#include "patcherview/patchline_badge_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_message_animation.h"
#include "patcherview/watchpoint_display_component.h"
#include "app/trace_mode.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::patcherview::PatchlineBadgeComponent;
using tessel::patcherview::PatchlineComponent;
using tessel::patcherview::PatchlineMessageAnimation;
using tessel::patcherview::PatcherComponent;

// Splices small JSON dictionaries into a patcher of two boxes and one cord, shows it in a window
// and then asks the cord's component what badge, bubble or dot hangs off it. The tests start with
// show(), which builds, shows and lets the message loop run, and then reach the component through
// cordComponent(), so that order matters. Changes are made on the cord object itself, by attribute
// or message, and read back from the component. The trace switch is global to the program, so the
// watchpoint test puts it back to 0 by hand.
std::string newobj(const char *id, double x, double y) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", 60.0, 22.0], \"numinlets\": 1, \"numoutlets\": 1}";
}

class PatchlineBadges : public tessel::test::WindowTest {
protected:
    // The extra text goes in right after the destination array, so it must be empty or begin with
    // a comma. The patcher is made unlocked. A null from make() is passed on, and the callers
    // assert on it before going further.
    t_object *show(const char *cordExtra) {
        const std::string cord = std::string("{\"source\": [\"a\", 0], \"destination\": [\"b\", 0]") + cordExtra + "}";
        t_object *p = make(tessel::test::patcherJson({newobj("a", 40, 40), newobj("b", 140, 200)}, {cord}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        return p;
    }
    // The patcher holds a single cord, so the first line is the one wanted. The canvas belongs to
    // a view, so the patcher must have been shown before.
    PatchlineComponent *cordComponent(t_object *p) {
        return tessel::test::canvasOf(p)->getPatchlineComponent(jpatcher_get_firstline(p));
    }
};

TEST_F(PatchlineBadges, ADisabledCordShowsAnXInTheBreakColourBetweenItsEnds) {
    t_object *p = show(", \"disabled\": 1");
    ASSERT_NE(p, nullptr);
    PatchlineComponent *c = cordComponent(p);
    ASSERT_NE(c, nullptr);
    PatchlineBadgeComponent *badge = c->badge();
    ASSERT_NE(badge, nullptr);
    const PatchlineBadgeComponent::Look look = badge->look();
    EXPECT_TRUE(look.drawn);
    EXPECT_TRUE(look.disabled);
    EXPECT_EQ(look.text, "x");
    EXPECT_EQ(look.flags, 0);

    t_atom_long n = 0;
    t_atom *points = nullptr;
    ASSERT_EQ(object_attr_getvalueof(c->cord(), gensym("allpoints"), &n, &points), KERNEL_ERR_NONE);
    // The values alternate x and y, so two ends need at least four of them; the first pair sits at
    // 0 and 1, the last at n - 2 and n - 1.
    ASSERT_GE(n, 4);
    // Ends at (50, 62) and (150, 200), for example, give the middle (100, 131) and so a badge
    // whose corner is at (92, 123).
    const double cx = (atom_getfloat(points) + atom_getfloat(points + n - 2)) / 2;
    const double cy = (atom_getfloat(points + 1) + atom_getfloat(points + n - 1)) / 2;
    // The attribute call handed over the array, so it is released here, once the middle has been
    // worked out.
    sysmem_freeptr(points);
    double x = 0, y = 0, w = 0, h = 0;
    badge->getCanvasRect(x, y, w, h);
    EXPECT_DOUBLE_EQ(x, cx - 8);
    EXPECT_DOUBLE_EQ(y, cy - 8);
    EXPECT_EQ(w, 18);
    EXPECT_TRUE(badge->isVisible());
    tessel::test::saveSnapshot(*tessel::test::canvasOf(p), "disabled_cord");

    // No message loop runs between this and the check, so the badge has to go while the attribute
    // is being set. The badge pointer from above must not be used after this.
    object_attr_setlong(c->cord(), gensym("disabled"), 0);
    EXPECT_EQ(c->badge(), nullptr) << "an enabled cord without a watchpoint has no badge";
}

TEST_F(PatchlineBadges, ALockedViewHidesTheBadgeOfAHiddenCordAndShowsOthersFaintly) {
    const struct {
        const char *extra;
        bool drawnLocked;
    } cases[] = {{", \"disabled\": 1", true}, {", \"disabled\": 1, \"hidden\": 1", false}};
    for (const auto &k : cases) {
        t_object *p = show(k.extra);
        ASSERT_NE(p, nullptr);
        // The lock is set on the view and not in the patcher's JSON, so the cord is first shown
        // unlocked and then has to react to the change.
        object_method(tessel::test::firstView(p), gensym("setlocked"), reinterpret_cast<void *>(1));
        tessel::test::runFor(30);
        PatchlineComponent *c = cordComponent(p);
        ASSERT_NE(c, nullptr);
        if (!k.drawnLocked) {
            // Having no badge and having one that is not drawn both count as hidden; the null test
            // comes first so that look() is not called on nothing.
            EXPECT_TRUE(c->badge() == nullptr || !c->badge()->look().drawn) << k.extra;
        } else {
            ASSERT_NE(c->badge(), nullptr) << k.extra;
            EXPECT_TRUE(c->badge()->look().drawn) << k.extra;
            EXPECT_FLOAT_EQ(c->badge()->look().opacity, 0.4f) << "faint while nothing traces";
        }
    }
    t_object *plain = show("");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cordComponent(plain)->badge(), nullptr);
}

TEST_F(PatchlineBadges, AWatchpointShowsItsNumberAndItsLastMessageBesideTheCord) {
    t_object *p = show("");
    ASSERT_NE(p, nullptr);
    PatchlineComponent *c = cordComponent(p);
    ASSERT_NE(c, nullptr);
    // The number 7 and the flag travel as pointer-sized arguments, hence the casts; they come back
    // as the look's text "7" and its flags.
    object_method(c->cord(), gensym("addwiretap"), reinterpret_cast<void *>(7),
                  reinterpret_cast<void *>(PatchlineBadgeComponent::kMonitorFlag));
    ASSERT_NE(c->badge(), nullptr) << "a watchpoint brings a badge";
    PatchlineBadgeComponent::Look look = c->badge()->look();
    EXPECT_EQ(look.text, "7");
    EXPECT_EQ(look.flags, PatchlineBadgeComponent::kMonitorFlag);
    EXPECT_TRUE(look.drawn) << "an unlocked view shows it";
    EXPECT_FLOAT_EQ(look.opacity, 0.4f) << "faint while nothing traces";
    // The look is fetched anew after the switch, because the copy taken above keeps the opacity it
    // had then.
    tessel::app::traceState().on = 1;
    EXPECT_FLOAT_EQ(c->badge()->look().opacity, 1.0f) << "full while the debugger traces";
    tessel::app::traceState().on = 0;
    EXPECT_EQ(c->watchpointDisplay(), nullptr) << "no bubble before a message";

    ASSERT_NE(jpatchline_get_wiretap(c->cord()), nullptr);
    // A message through the watched cord while the debugger traces.
    tessel::app::traceState().on = 1;
    t_atom message[3];
    atom_setsym(message, gensym("foo"));
    atom_setlong(message + 1, 1);
    atom_setfloat(message + 2, 2.5);
    // The message leaves the outlet of the object in the cord's source box. The selector is passed
    // on its own and the arguments start at the second atom, two of them, 1 and 2.5, which makes
    // the bubble's "foo 1 2.5".
    outlet_anything(static_cast<t_outlet *>(outlet_nth(jbox_get_object(jpatchline_get_box1(c->cord())), 0)),
                    gensym("foo"), 2, message + 1);
    // No ASSERT stands between switching the trace on and off, since a failing one would return
    // early and leave it on for later tests.
    tessel::app::traceState().on = 0;
    tessel::uikit::MyBubbleMessageComponent *bubble = c->watchpointDisplay();
    ASSERT_NE(bubble, nullptr) << "the message brings the bubble";
    EXPECT_EQ(bubble->getText(), "foo 1 2.5");
    EXPECT_TRUE(bubble->isOnDesktop());
    EXPECT_EQ(bubble->getTarget(), c) << "beside the cord";
    EXPECT_GE(c->badge()->lastMessageTime(), 0) << "the badge knows when";
    tessel::test::saveSnapshot(*tessel::test::canvasOf(p), "watchpoint");

    // A safe pointer turns null when its component is deleted, so it can be asked after the bubble
    // has gone, where the plain pointer would dangle.
    juce::Component::SafePointer<tessel::uikit::MyBubbleMessageComponent> watched(bubble);
    object_method(c->cord(), gensym("removewiretap"));
    EXPECT_EQ(c->badge(), nullptr) << "removing the watchpoint removes the badge";
    object_free(p);
    // The patcher was freed by hand just above; emptying the list keeps TearDown from freeing it a
    // second time.
    made_.clear();
    EXPECT_EQ(watched.getComponent(), nullptr) << "the bubble goes with its cord";
}

TEST_F(PatchlineBadges, APulsingCordCarriesADotToItsMiddleAndWhenItStopsOnToItsInlet) {
    t_object *p = show("");
    ASSERT_NE(p, nullptr);
    PatchlineComponent *c = cordComponent(p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->messageAnimation(), nullptr);
    object_method(c->cord(), gensym("pulsate"), reinterpret_cast<void *>(1));
    PatchlineMessageAnimation *dot = c->messageAnimation();
    ASSERT_NE(dot, nullptr) << "the pulse starts the dot";
    EXPECT_TRUE(dot->looping());
    const double length = dot->pathLength();
    // The first box ends at y 62 and the second begins at 200, so even a straight cord spans about
    // 138 units.
    ASSERT_GT(length, 100);
    EXPECT_EQ(dot->startDistance(), 0) << "from the outlet";
    EXPECT_DOUBLE_EQ(dot->endDistance(), length / 2) << "to the middle";
    EXPECT_TRUE(dot->isVisible());
    EXPECT_EQ(dot->getParentComponent(), &tessel::test::canvasOf(p)->layer(PatcherComponent::kPatchingOverlayLayer));

    // The dot travels and comes back to the outlet after the pause.
    bool arrived = false, cameBack = false;
    ASSERT_TRUE(tessel::test::runUntil(
        [&] {
            // The order of the two flags matters: the dot starts at distance 0, which would pass
            // for a return at once. With a length of 160 it must first reach 80 and only then be
            // seen below 40.
            if (dot->currentDistance() >= length / 2) arrived = true;
            if (arrived && dot->currentDistance() < length / 4) cameBack = true;
            return cameBack;
        },
        5000))
        << "from the outlet to the middle, and again";
    double x = 0, y = 0, w = 0, h = 0;
    dot->getCanvasRect(x, y, w, h);
    EXPECT_EQ(w, 16);
    tessel::test::saveSnapshot(*tessel::test::canvasOf(p), "pulsing");

    object_method(c->cord(), gensym("pulsate"), reinterpret_cast<void *>(0));
    ASSERT_EQ(c->messageAnimation(), dot) << "the dot runs on to the inlet first";
    EXPECT_FALSE(dot->looping());
    // The second run picks up where the first one ended: with a length of 160, from 80 to 160.
    EXPECT_DOUBLE_EQ(dot->startDistance(), length / 2);
    EXPECT_DOUBLE_EQ(dot->endDistance(), length);
    // The component is asked afresh on each turn, as the dot pointer is no longer valid once the
    // dot has been removed.
    EXPECT_TRUE(tessel::test::runUntil([&] { return c->messageAnimation() == nullptr; }, 5000))
        << "and goes when it has arrived";
}

} // namespace
