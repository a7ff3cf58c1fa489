// Feedback while cords are made: the hint texts and bubble delays, the
// hovered outlet marked for the box's paint with its hint in the clue window
// at once and its bubble after the rest, and the cursor over the segment
// between two bends of a hovered cord, put back when that cord goes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "patcherview/assistance_listener.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patchline_component.h"
#include "patcherview_support.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/object/attribute_access.h"
#include "tessel/app/preferences.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::AssistanceComponent;
using tessel::patcherview::PatcherComponent;

TEST(CordAssistanceRules, HintsFollowTheCordAndTheButtonAndTheBubbleComesSoonerForTheSameBox) {
    struct Hint {
        bool outlet, newCord, button;
        const char *text;
    } hints[] = {
        {true, false, false, "Click and drag to connect from the outlet"},
        {true, true, true, "Release mouse button to connect to highlighted outlet"},
        {true, true, false, "Click and drag to connect to highlighted outlet"},
        {false, false, false, "Drag to connect from this inlet"},
        {false, true, true, "Release mouse button to connect to highlighted inlet"},
        {false, true, false, "Click to connect to highlighted inlet"},
    };
    for (const Hint &h : hints)
        EXPECT_EQ(tessel::patcherview::assistanceHint(h.outlet, h.newCord, h.button), h.text);
    struct Delay {
        bool outlet, sameBox;
        juce::uint32 since;
        int ms;
    } delays[] = {
        {true, true, 500, 200},  {true, false, 500, 750}, {false, true, 1500, 200},
        {true, true, 1500, 750}, {false, true, 2500, 750},
    };
    for (const Delay &d : delays)
        EXPECT_EQ(tessel::patcherview::assistanceDelayMs(d.outlet, d.sameBox, d.since), d.ms)
            << (d.outlet ? "outlet" : "inlet") << (d.sameBox ? " same box " : " other box ") << d.since;
}

class CordAssistance : public tessel::test::WindowTest {
protected:
    t_object *shown(const std::vector<std::string> &boxes, const std::vector<std::string> &cords = {}) {
        t_object *p = make(tessel::test::patcherJson(boxes, cords, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        canvas_ = tessel::test::canvasOf(p);
        return p;
    }
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }
    AssistanceComponent *bubbleHolder() {
        for (juce::Component *c : canvas_->getChildren())
            if (auto *a = dynamic_cast<AssistanceComponent *>(c)) return a;
        return nullptr;
    }
    PatcherComponent *canvas_ = nullptr;
};

TEST_F(CordAssistance, AnOutletUnderThePointerIsMarkedHintedAndGetsItsBubbleAfterTheRest) {
    t_object *p = shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1)});
    ASSERT_NE(p, nullptr);
    auto *box = tessel::test::boxComponentOf(p, "src");
    ASSERT_NE(box, nullptr);
    // A timer may fire late on a busy machine, and also a little early:
    // JUCE's timer thread takes the time since its own last pass off every
    // timer, one started since then included. The rests are checked from
    // below with room for that pass, and with room above.
    const auto restStart = std::chrono::steady_clock::now();
    tessel::test::moveAt(*canvas_, screen(44, 61));
    ASSERT_EQ(canvas_->hoverKind(), tessel::patcherview::kHitOutlet);
    EXPECT_EQ(box->hotOutlet, 0) << "the box paints its outlet marked";
    EXPECT_STREQ(jclue_getheadline(), "connect");
    EXPECT_STREQ(jclue_gettext(), "Click and drag to connect from the outlet");
    EXPECT_EQ(bubbleHolder(), nullptr) << "no bubble before the rest";
    ASSERT_TRUE(tessel::test::runUntil([this] { return bubbleHolder() != nullptr; }, 5000))
        << "the bubble after the rest";
    const auto firstRest = std::chrono::steady_clock::now() - restStart;
    EXPECT_GE(firstRest, std::chrono::milliseconds(650)) << "not before 750 ms, less the timer thread's pass";
    AssistanceComponent *holder = bubbleHolder();
    EXPECT_NE(holder->bubble(), nullptr);
    EXPECT_FALSE(holder->text().isEmpty()) << "the outlet's assistance";
    tessel::test::saveSnapshot(*canvas_, "assistance");

    tessel::test::moveAt(*canvas_, screen(300, 250));
    EXPECT_EQ(box->hotOutlet, -1);
    EXPECT_EQ(bubbleHolder(), nullptr) << "leaving takes the bubble away";
    EXPECT_STREQ(jclue_gettext(), "");
    // Back on the same box within a second: a shorter rest.
    const auto shortStart = std::chrono::steady_clock::now();
    tessel::test::moveAt(*canvas_, screen(44, 61));
    ASSERT_TRUE(tessel::test::runUntil([this] { return bubbleHolder() != nullptr; }, 5000));
    // Held against the first rest as it was measured rather than a fixed
    // bound, so a busy machine's lateness in both leaves 550 ms between them.
    const auto shortRest = std::chrono::steady_clock::now() - shortStart;
    EXPECT_LT(shortRest, firstRest)
        << "200 ms for the same box, shorter than the first rest";
    tessel::test::moveAt(*canvas_, screen(300, 250));
}

TEST_F(CordAssistance, AClickOnAnInletUnderItsBubbleConnectsTheCordThatFollowsThePointer) {
    t_object *p = shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                         tessel::test::newobjBoxJson("dst", "t b", 200, 160, 1, 1)});
    ASSERT_NE(p, nullptr);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    tessel::test::clickAt(*canvas_, screen(44, 61), left);
    ASSERT_TRUE(canvas_->hasNewPatchlines()) << "the click leaves the cord with the pointer";
    for (int i = 1; i <= 4; ++i) tessel::test::moveAt(*canvas_, screen(44 + i * 40, 61 + i * 25));
    tessel::test::moveAt(*canvas_, screen(205, 161));
    ASSERT_TRUE(tessel::test::runUntil(
        [this] { return bubbleHolder() && bubbleHolder()->bubble() && bubbleHolder()->bubble()->isVisible(); }, 5000))
        << "the inlet's bubble after the rest";
    // The bubble's arrow and target circle lie over the inlet.
    tessel::test::clickAt(*canvas_, screen(205, 161), left);
    EXPECT_NE(jpatcher_findline(p, tessel::test::boxOf(p, "src"), 0, tessel::test::boxOf(p, "dst"), 0), nullptr);
    EXPECT_FALSE(canvas_->hasNewPatchlines());
}

TEST_F(CordAssistance, CtrlShowsNothingPresentationNoBubbleAndWithoutBubblesTheClueSaysIt) {
    const std::string source = tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1);
    // Ctrl held: no hint and no mark; leaving still clears the clue.
    {
        t_object *p = shown({source});
        ASSERT_NE(p, nullptr);
        auto *box = tessel::test::boxComponentOf(p, "src");
        jclue_settext(0, "before", "before");
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
        tessel::test::moveAt(*canvas_, screen(44, 61));
        EXPECT_EQ(box->hotOutlet, -1) << "no outlet is marked";
        EXPECT_STREQ(jclue_getheadline(), "before") << "no hint";
        tessel::test::moveAt(*canvas_, screen(300, 250));
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        EXPECT_STREQ(jclue_gettext(), "") << "leaving clears the clue";
    }
    // A view in presentation when the rest has passed: the hint, but never
    // the bubble.
    {
        t_object *p = shown({source});
        ASSERT_NE(p, nullptr);
        tessel::test::moveAt(*canvas_, screen(44, 61));
        ASSERT_EQ(canvas_->hoverKind(), tessel::patcherview::kHitOutlet);
        EXPECT_STREQ(jclue_getheadline(), "connect");
        object_attr_setlong(tessel::test::firstView(p), gensym("presentation"), 1);
        tessel::test::runFor(900);
        EXPECT_EQ(bubbleHolder(), nullptr) << "no bubble in presentation";
        tessel::test::moveAt(*canvas_, screen(300, 250));
    }
    // With assistance bubbles off, the clue shows the class and the text.
    {
        const t_atom_long was = preferences_getlong("assistance");
        preferences_setlong("assistance", 0);
        t_object *p = shown({source});
        ASSERT_NE(p, nullptr);
        tessel::test::moveAt(*canvas_, screen(44, 61));
        ASSERT_EQ(canvas_->hoverKind(), tessel::patcherview::kHitOutlet);
        EXPECT_TRUE(tessel::test::runUntil([] { return std::string(jclue_getheadline()) == "newobj"; }, 3000))
            << "the box's class, once the rest has passed";
        EXPECT_STRNE(jclue_gettext(), "");
        AssistanceComponent *holder = bubbleHolder();
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->bubble(), nullptr);
        EXPECT_FALSE(holder->bubble()->isVisible()) << "the bubble does not show itself";
        tessel::test::moveAt(*canvas_, screen(300, 250));
        preferences_setlong("assistance", int32_t(was));
    }
}

TEST_F(CordAssistance, TheSegmentBetweenTwoBendsShowsItsResizeCursorUntilTheCordGoes) {
    t_object *p = shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                         tessel::test::newobjBoxJson("dst", "t b", 200, 200, 1, 1)},
                        {"{\"source\": [\"src\", 0], \"destination\": [\"dst\", 0], \"midpoints\": [44.0, 100.0, 120.0, "
                         "100.0, 120.0, 150.0, 204.0, 150.0]}"});
    ASSERT_NE(p, nullptr);
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    // The vertical segment from (120, 100) to (120, 150).
    tessel::test::moveAt(*canvas_, screen(120, 125));
    ASSERT_EQ(canvas_->hoverKind(), tessel::patcherview::kHitCord);
    auto *line = canvas_->getPatchlineComponent(cord);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->hilite);
    EXPECT_EQ(canvas_->content().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::LeftRightResizeCursor));
    object_free(cord);
    tessel::test::runFor(20);
    EXPECT_EQ(canvas_->content().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor))
        << "a removed cord takes its cursor with it";
}

} // namespace
