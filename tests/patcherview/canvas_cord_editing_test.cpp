// Making and reshaping cords with real events posted to the window's peer:
// a connection completed with Shift goes on from the same outlet, a cord let
// go retracts (slowly with Shift), the direction of the gesture picks the
// target ahead of the pointer over a nearer one behind it, segmented cords
// bend at each press, and the segment between two bends drags as one step
// and goes with Ctrl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::PatcherComponent;
using CordMods = juce::ModifierKeys;

// The left button with no keys held, for the presses that are posted through event() directly
// instead of through gesture().
const CordMods kCordLeft(CordMods::leftButtonModifier);

// Each test calls shown() first: it sets patcher_ and canvas_, and the other helpers read them
// without checking. event() posts one mouse state, gesture() strings such states into press, drags
// and release, and history() tells how many undo steps came of it.
class CanvasCordEditing : public tessel::test::WindowTest {
protected:
    // Answers null when the patcher can't be made, and then leaves canvas_ as it was, so the tests
    // stop on that with an ASSERT before they post an event.
    t_object *shown(const std::vector<std::string> &boxes, const std::vector<std::string> &cords = {}) {
        patcher_ = make(tessel::test::patcherJson(boxes, cords, false, "[ 100.0, 100.0, 500.0, 400.0 ]"));
        if (!patcher_) return nullptr;
        object_method(patcher_, gensym("vis"));
        // The message loop runs for a moment between showing the patcher and asking for its
        // canvas.
        tessel::test::runFor(30);
        canvas_ = tessel::test::canvasOf(patcher_);
        return patcher_;
    }
    // The zoom turns canvas units into the world component's coordinates, and the world then gives
    // the screen point, so tests can use the same numbers as the box rectangles.
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }
    // One event at the canvas point with the buttons and keys given.
    void event(juce::Point<double> at, CordMods mods) {
        juce::ComponentPeer *peer = canvas_->getPeer();
        // A failed ASSERT in a helper returns from the helper alone; the test that called it goes
        // on, with the failure recorded.
        ASSERT_NE(peer, nullptr);
        // Each event is stamped 20 ms after the one before, so the times rise however fast the
        // test itself runs.
        clock_ += 20;
        // JUCE also keeps the modifiers in a global. It is set to the same keys as the event, so
        // code that asks there instead of reading the event gets the same answer.
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
        // The peer takes positions relative to its own window, hence the way back from the screen.
        // The buttons in the modifiers make the event a press, a drag or a release, by comparison
        // with the event before.
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                               peer->globalToLocal(screen(at.x, at.y).toFloat()), mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               clock_);
    }
    // A press at the first point, drags through the others and a release at
    // the last, the release with its own keys.
    void gesture(const std::vector<juce::Point<double>> &path, CordMods keys = {}, CordMods releaseKeys = {}) {
        // The pointer arrives without a button first, so that the next event is a press at a place
        // it already stands on. The path needs at least one point; with exactly one the loop below
        // does nothing and the gesture is a click.
        event(path.front(), keys);
        event(path.front(), keys.withFlags(CordMods::leftButtonModifier));
        for (size_t i = 1; i < path.size(); ++i) event(path[i], keys.withFlags(CordMods::leftButtonModifier));
        // These modifiers hold no button, which is what makes this the release. The keys of the
        // drag are not carried over: unless they are passed again, they count as let go by now.
        event(path.back(), releaseKeys);
        // The global outlives the gesture, so it is emptied here; otherwise a key held at the
        // release would still seem to be down later.
        juce::ModifierKeys::currentModifiers = {};
    }
    // Points from a to b in n equal steps (b included, a not).
    static std::vector<juce::Point<double>> steps(juce::Point<double> a, juce::Point<double> b, int n) {
        std::vector<juce::Point<double>> out;
        // From (44, 60) to (46, 152) in 5 steps the points are 0.4 and 18.4 apart: (44.4, 78.4)
        // first, and exactly b last, where i / n is 1. Since a is left out, callers put the press
        // point in the path themselves. An n below 1 gives no points.
        for (int i = 1; i <= n; ++i) out.push_back(a + (b - a) * (double(i) / n));
        return out;
    }
    // The answer is a list of its own, so a test notes the size before a gesture and calls this
    // again afterwards.
    std::vector<tessel::editing::UndoStep> history() {
        return tessel::editing::undoSteps(jpatcher_get_controller(patcher_));
    }
    t_object *box(const char *id) { return tessel::test::boxOf(patcher_, id); }
    // The numbers lie flat as x, y pairs: for two bends, 0 and 1 are the first bend and 2 and 3
    // the second.
    std::vector<double> midpoints(t_object *cord) { return tessel::test::numbersOf(cord, "midpoints"); }

    t_object *patcher_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
    // Starts 100 seconds ahead of the present time, so the posted events are stamped later than
    // what has happened up to now.
    juce::int64 clock_ = juce::Time::currentTimeMillis() + 100000;
};

TEST_F(CanvasCordEditing, ShiftAtTheReleaseConnectsAndStartsTheNextCordFromTheSameOutlet) {
    ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                     tessel::test::newobjBoxJson("one", "t b", 40, 150, 1, 1),
                     tessel::test::newobjBoxJson("two", "t b", 200, 150, 1, 1)}),
              nullptr);
    // Counted once the patcher is up, so only the steps made by the gestures below enter the
    // comparison.
    const size_t before = history().size();
    std::vector<juce::Point<double>> path{{44, 60}};
    for (auto p : steps({44, 60}, {46, 152}, 5)) path.push_back(p);
    // Shift is down at the release alone; the press and the drags go without it.
    gesture(path, {}, CordMods(CordMods::shiftModifier));
    EXPECT_NE(jpatcher_findline(patcher_, box("src"), 0, box("one"), 0), nullptr);
    EXPECT_TRUE(canvas_->hasNewPatchlines()) << "a new cord hangs from the outlet";
    EXPECT_TRUE(canvas_->cordCompleted());

    // The free end follows the pointer to the other box; a click connects.
    event({205, 152}, {});
    // The pointer has already moved to the inlet with no button down, so this press and the
    // release after it complete the hanging cord without a drag.
    event({205, 152}, kCordLeft);
    event({205, 152}, {});
    EXPECT_NE(jpatcher_findline(patcher_, box("src"), 0, box("two"), 0), nullptr);
    EXPECT_FALSE(canvas_->hasNewPatchlines());
    // Two cords make two steps, although the second grew out of the first. This is an ASSERT
    // because the lines below index the two new entries.
    ASSERT_EQ(history().size(), before + 2);
    EXPECT_EQ(history()[before].name, "connect");
    EXPECT_EQ(history()[before + 1].name, "connect");
    tessel::test::saveSnapshot(*canvas_, "fanned_out");
}

TEST_F(CanvasCordEditing, AClickOnAnOutletLeavesTheCordWithThePointerUntilAClickOnAnInlet) {
    ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                     tessel::test::newobjBoxJson("dst", "t b", 200, 200, 1, 1)}),
              nullptr);
    event({44, 60}, {});
    // Press and release at one point, with no drag between them.
    event({44, 60}, kCordLeft);
    event({44, 60}, {});
    ASSERT_TRUE(canvas_->hasNewPatchlines()) << "the click leaves the cord attached";
    // These moves carry no button: the cord has to follow a pointer that is merely passing.
    for (auto p : steps({44, 60}, {205, 202}, 4)) event(p, {});
    event({205, 202}, kCordLeft);
    event({205, 202}, {});
    EXPECT_NE(jpatcher_findline(patcher_, box("src"), 0, box("dst"), 0), nullptr);
    EXPECT_FALSE(canvas_->hasNewPatchlines());

    // A click on the empty canvas lets such a cord go.
    event({44, 60}, {});
    event({44, 60}, kCordLeft);
    event({44, 60}, {});
    ASSERT_TRUE(canvas_->hasNewPatchlines());
    // (400, 100) lies well away from both boxes, which start at (40, 40) and (200, 200), so the
    // press there finds no inlet.
    event({400, 100}, {});
    event({400, 100}, kCordLeft);
    event({400, 100}, {});
    EXPECT_FALSE(canvas_->hasNewPatchlines());
}

TEST_F(CanvasCordEditing, ACordOverABoxIsWhatAPressThereTakesAndItsSegmentDragsFromThere) {
    // The cord's middle segment runs straight across the box "under".
    ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                     tessel::test::newobjBoxJson("dst", "t b", 300, 250, 1, 1),
                     tessel::test::newobjBoxJson("under", "t b", 120, 140, 1, 1)},
                    {"{\"source\": [\"src\", 0], \"destination\": [\"dst\", 0], \"midpoints\": [44.0, 150.0, 304.0, "
                     "150.0]}"}),
              nullptr);
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    const size_t before = history().size();
    // The point lies on the segment from (44, 150) to (304, 150) and also inside "under", whose
    // corner is at (120, 140), so the press has to choose between the two.
    std::vector<juce::Point<double>> path{{150, 150}};
    for (auto p : steps({150, 150}, {150, 170}, 2)) path.push_back(p);
    gesture(path);
    EXPECT_TRUE(canvas_->cordSelection.isSelected(canvas_->getPatchlineComponent(cord))) << "the cord, not the box";
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 0);
    const std::vector<double> moved = midpoints(cord);
    ASSERT_EQ(moved.size(), 4u);
    // The drag goes from 150 by way of 160 to 170, and the bend follows by the same 20.
    EXPECT_EQ(moved[1], 170) << "the segment went down with the pointer";
    t_rect r{};
    jbox_get_patching_rect(box("under"), &r);
    EXPECT_EQ(r.y, 140) << "the box stayed";
    // Two drag events were posted, yet the whole gesture adds a single step.
    ASSERT_EQ(history().size(), before + 1);
    EXPECT_EQ(history().back().name, "movesegment");
}

TEST_F(CanvasCordEditing, APressOnABoxOrOnAnOutletLetsTheSelectedCordsGo) {
    ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                     tessel::test::newobjBoxJson("dst", "t b", 300, 250, 1, 1),
                     tessel::test::newobjBoxJson("other", "t b", 200, 40, 1, 1)},
                    {"{\"source\": [\"src\", 0], \"destination\": [\"dst\", 0], \"midpoints\": [44.0, 150.0, 304.0, "
                     "150.0]}"}),
              nullptr);
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    // The component is looked up anew at each call, so no pointer to it is kept across the edits
    // in between.
    auto cordSelected = [&] { return canvas_->cordSelection.isSelected(canvas_->getPatchlineComponent(cord)); };
    // A path of one point is a click, here on the middle segment; it selects the cord without
    // moving it.
    gesture({{150, 150}});
    ASSERT_TRUE(cordSelected());
    // A press on a box selects the box alone: a Delete then takes only it.
    gesture({{230, 50}});
    EXPECT_FALSE(cordSelected());
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 1);

    // A new cord drawn from the selected box's outlet is all that is
    // selected once it connects.
    std::vector<juce::Point<double>> path{{204, 60}};
    for (auto p : steps({204, 60}, {305, 252}, 5)) path.push_back(p);
    gesture(path);
    t_object *made = jpatcher_findline(patcher_, box("other"), 0, box("dst"), 0);
    ASSERT_NE(made, nullptr);
    // The box was selected by the click before, so this shows that drawing the cord cleared the
    // box selection as well.
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 0);
    EXPECT_FALSE(cordSelected());
}

TEST_F(CanvasCordEditing, ACordLetGoRetractsQuicklyOrSlowlyWithShift) {
    struct Case {
        const char *what;
        CordMods release;
        bool goneAfter300;
    } cases[] = {{"plain", {}, true}, {"Shift", CordMods(CordMods::shiftModifier), false}};
    for (const Case &k : cases) {
        // The source is the only box, so wherever the cord is let go there is nothing for it to
        // connect to.
        ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1)}), nullptr) << k.what;
        std::vector<juce::Point<double>> path{{44, 60}};
        for (auto p : steps({44, 60}, {250, 300}, 5)) path.push_back(p);
        gesture(path, {}, k.release);
        EXPECT_FALSE(canvas_->hasNewPatchlines()) << k.what;
        // Counted straight after the release, before the message loop has run, so the cord is
        // still on its way in both cases.
        EXPECT_EQ(canvas_->retractingCordCount(), 1u) << k.what << ": it glides back";
        // 300 ms is long enough for the plain retraction to end and too short for the slow one,
        // which is how the test tells them apart.
        tessel::test::runFor(300);
        EXPECT_EQ(canvas_->retractingCordCount(), k.goneAfter300 ? 0u : 1u) << k.what;
        EXPECT_EQ(jpatcher_get_firstline(patcher_), nullptr) << k.what;
        object_free(patcher_);
        // The patcher has just been freed, so its entry leaves made_ too; the list would otherwise
        // keep a pointer to a freed object. The next round makes a patcher of its own.
        made_.pop_back();
    }
}

TEST_F(CanvasCordEditing, TheGestureChoosesATargetAheadOverANearerOneBehind) {
    struct Case {
        const char *what;
        bool horizontal; // the last stretch runs to the right
        // The id of the box that the cord should end on.
        const char *want;
    } cases[] = {{"straight from the outlet", false, "behind"}, {"coming from the left", true, "ahead"}};
    for (const Case &k : cases) {
        ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                         tessel::test::newobjBoxJson("behind", "t b", 90, 150, 1, 1),
                         tessel::test::newobjBoxJson("ahead", "t b", 230, 150, 1, 1)}),
                  nullptr)
            << k.what;
        std::vector<juce::Point<double>> path{{44, 60}};
        // Both boxes have their top at 150, so the release is 30 above them and inside neither.
        // The left edge of "behind" (90) is 60 away and that of "ahead" (230) is 80 away: by
        // distance alone "behind" would win both cases.
        const juce::Point<double> end{150, 120};
        if (k.horizontal) {
            // Straight down first, then 106 to the right in 12 small moves of almost 9 each, so
            // that the last stretch of the gesture is plainly horizontal. The other case reaches
            // the same end point on one slanting line, which leaves the way the pointer came as
            // the difference between them.
            for (auto p : steps({44, 60}, {44, 120}, 4)) path.push_back(p);
            for (auto p : steps({44, 120}, end, 12)) path.push_back(p);
        } else {
            for (auto p : steps({44, 60}, end, 8)) path.push_back(p);
        }
        gesture(path);
        EXPECT_NE(jpatcher_findline(patcher_, box("src"), 0, box(k.want), 0), nullptr) << k.what;
        object_free(patcher_);
        made_.pop_back();
    }
}

TEST_F(CanvasCordEditing, ASegmentedCordBendsAtEachPressAndConnectsOnATarget) {
    ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                     tessel::test::newobjBoxJson("dst", "t b", 200, 200, 1, 1)}),
              nullptr);
    const size_t before = history().size();
    // Shift at the press switches segmented cords on (the preference is off).
    std::vector<juce::Point<double>> path{{44, 60}};
    for (auto p : steps({44, 60}, {44, 120}, 3)) path.push_back(p);
    // Shift is passed for the release too, because gesture() would otherwise let it go there.
    gesture(path, CordMods(CordMods::shiftModifier), CordMods(CordMods::shiftModifier));
    ASSERT_TRUE(canvas_->hasNewPatchlines()) << "the release does not end a segmented cord";
    EXPECT_TRUE(canvas_->segmentedCord());
    // This press sets the first bend and the one at (204, 120) the second. The cord hangs on
    // between them, as their releases don't end it.
    event({44, 120}, kCordLeft);
    event({44, 120}, {});
    event({204, 120}, kCordLeft);
    event({204, 120}, {});
    // Over the target box, then a press on it.
    event({205, 202}, {});
    // On an inlet the press connects instead of bending, so the cord ends with two midpoints and
    // not three.
    event({205, 202}, kCordLeft);
    event({205, 202}, {});
    t_object *cord = jpatcher_findline(patcher_, box("src"), 0, box("dst"), 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_nummidpoints(cord), 2);
    ASSERT_EQ(history().size(), before + 1) << "the cord and its bends are one step";
    EXPECT_EQ(history().back().name, "connect");
    tessel::test::saveSnapshot(*canvas_, "segmented");
}

TEST_F(CanvasCordEditing, TheSegmentBetweenTwoBendsDragsAsOneStepAndCtrlRemovesABend) {
    ASSERT_NE(shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1),
                     tessel::test::newobjBoxJson("dst", "t b", 200, 200, 1, 1)},
                    {"{\"source\": [\"src\", 0], \"destination\": [\"dst\", 0], \"midpoints\": [44.0, 100.0, 204.0, "
                     "100.0]}"}),
              nullptr);
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    ASSERT_EQ(jpatchline_get_nummidpoints(cord), 2);
    // The bends are read back from the cord, and what follows is measured against these values
    // instead of the numbers in the JSON.
    const std::vector<double> start = midpoints(cord);
    // Halfway between the bends: with bends at (44, 100) and (204, 100) this is (124, 100), far
    // enough from either to take the segment and not a cord's end.
    const juce::Point<double> middle{(start[0] + start[2]) / 2, (start[1] + start[3]) / 2};
    const size_t before = history().size();
    std::vector<juce::Point<double>> path{middle};
    // Three moves of 10 straight down, so the y of both bends goes from 100 to 130.
    for (auto p : steps(middle, middle + juce::Point<double>(0, 30), 3)) path.push_back(p);
    gesture(path);
    const std::vector<double> moved = midpoints(cord);
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[1], start[1] + 30) << "both ends of the segment move down";
    EXPECT_EQ(moved[3], start[3] + 30);
    ASSERT_EQ(history().size(), before + 1);
    EXPECT_EQ(history().back().name, "movesegment");

    // Ctrl on the second segment removes the first bend.
    const juce::Point<double> again{(moved[0] + moved[2]) / 2, (moved[1] + moved[3]) / 2};
    event(again, CordMods(CordMods::ctrlModifier));
    event(again, CordMods(CordMods::ctrlModifier | CordMods::leftButtonModifier));
    event(again, CordMods(CordMods::ctrlModifier));
    // event() leaves the keys of its last call in JUCE's global state, and gesture(), which would
    // clear them, was not used here.
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_EQ(jpatchline_get_nummidpoints(cord), 1);
    // One step more than after the drag: removing the bend is undone separately from the move.
    ASSERT_EQ(history().size(), before + 2);
    EXPECT_EQ(history().back().name, "removesegment");
}

} // namespace
