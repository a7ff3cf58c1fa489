// Cord handles and the cord deleter, through real events posted to the
// window's peer: selecting a cord gives it a handle a little inside each
// end; dragging the inlet-end handle of several selected cords carries
// their ends together to another box as one step (the old cords go, or
// with Alt stay); dropping them where they came from leaves no step. In a
// locked view with "lockededit" on, the deleter over a cord removes it on
// a release, and keeps it when the pointer leaves first.
#include <gtest/gtest.h>

#include <string>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/patchline_deleter_component.h"
#include "patcherview/patchline_handle_component.h"
#include "patcherview_support.h"
#include "support/queue_drain.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::PatcherComponent;
using tessel::patcherview::PatchlineComponent;
using tessel::patcherview::PatchlineHandleComponent;

using tessel::test::kLeft;

// Drives cord editing through posted mouse events and checks the outcome in two places, the
// patcher's cords and its undo history. A test builds boxes and cords as JSON, shows them with
// shown(), turns canvas units into screen points, posts clicks, moves or drags there and calls
// settle() before looking. The geometry helpers and the handle lookup go through canvas_, which
// shown() sets to the latest patcher's canvas, so they must not be used before it or for an
// earlier patcher. The history size is noted before a gesture and compared afterwards.
std::string newobjJson(const char *id, const char *text, double x, double y, double w, int inlets) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
           "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) +
           ", 22.0], \"numinlets\": " + std::to_string(inlets) + ", \"numoutlets\": 1}";
}

// The cord leaves from outlet 0 in all cases; inlets count from 0, so inlet 2 is the third one.
std::string cordJson(const char *from, const char *to, int inlet) {
    return std::string("{\"source\": [\"") + from + "\", 0], \"destination\": [\"" + to + "\", " +
           std::to_string(inlet) + "]}";
}

class PatchlineHandles : public tessel::test::WindowTest {
protected:
    // The canvas is looked up only after the window has been shown and has settled. When the
    // patcher cannot be made, canvas_ keeps its former value, so callers assert on the result
    // first.
    t_object *shown(const std::vector<std::string> &boxes, const std::vector<std::string> &cords, bool locked = false) {
        t_object *p = make(tessel::test::patcherJson(boxes, cords, locked));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        settle();
        canvas_ = tessel::test::canvasOf(p);
        return p;
    }

    // Two steps: the zoom turns canvas units into the world component's own coordinates, and the
    // world then maps these to the screen. Skipping the first would miss the target at any zoom
    // other than the plain one.
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }

    // A point on the straight cord, the share of the way from its start.
    juce::Point<int> along(t_object *cord, double share) {
        // The ends are read when called, so the point is right for where the cord lies now. For
        // ends at (50, 62) and (50, 200), a share of 0.5 gives (50, 131).
        double sx = 0, sy = 0, ex = 0, ey = 0;
        jpatchline_get_startpoint(cord, &sx, &sy);
        jpatchline_get_endpoint(cord, &ex, &ey);
        return screen(sx + (ex - sx) * share, sy + (ey - sy) * share);
    }

    // The top centre of an inlet of a box, in canvas units.
    juce::Point<double> inletTop(t_object *p, const char *id, int inlet) {
        t_object *box = tessel::test::boxOf(p, id);
        t_rect r{}, io{};
        jbox_get_patching_rect(box, &r);
        // The inlet's rectangle is relative to its box, so the box's position is added; the extra
        // unit downwards puts the point just inside the inlet instead of on its edge.
        jbox_getiorect(box, inlet, tessel::test::firstView(p), 0, &io);
        return {r.x + io.x + io.width / 2, r.y + io.y + 1};
    }

    // A handle is told apart by its cord's component and its end together, since several selected
    // cords have handles at the same time. Null when there is no such handle.
    PatchlineHandleComponent *handleAt(PatchlineComponent *cord, PatchlineHandleComponent::End end) {
        for (PatchlineHandleComponent *h : canvas_->patchlineHandles())
            if (h->cordComponent() == cord && h->end() == end) return h;
        return nullptr;
    }

    std::vector<tessel::editing::UndoStep> history(t_object *p) {
        return tessel::editing::undoSteps(jpatcher_get_controller(p));
    }

    // The message loop, then the main-thread queue the canvas defers to.
    static void settle() {
        // The order counts: the posted events must be delivered first, because handling them is
        // what fills the queue drained next.
        tessel::test::runFor(30);
        tessel::test::drainQueue();
    }

    PatcherComponent *canvas_ = nullptr;
};

TEST_F(PatchlineHandles, ASelectedCordGetsAHandleALittleInsideEachEnd) {
    const struct {
        double gap;   // the cord's length
        double inset; // of each handle's centre along the cord
    } cases[] = {{10, 2}, {100, 6.6}};
    for (const auto &k : cases) {
        // The upper box ends at 40 + 22 = 62 and the lower begins at 63 plus the gap, one unit
        // more than the cord's length; the check further down makes sure that the cord really
        // comes out as long as the gap.
        t_object *p = shown({newobjJson("a", "t b", 40, 40, 60, 1), newobjJson("b", "t b", 40, 63 + k.gap, 60, 1)},
                            {cordJson("a", "b", 0)});
        ASSERT_NE(p, nullptr);
        t_object *cord = jpatcher_get_firstline(p);
        PatchlineComponent *c = canvas_->getPatchlineComponent(cord);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(canvas_->patchlineHandles().empty()) << "an unselected cord has no handles";
        // Selected as a user does it: an Alt rubber band across its middle.
        const double mid = 62 + k.gap / 2;
        // With a gap of 10 the middle is 67 and the band runs from y 66 to 68, between the boxes
        // at 62 and 73. It starts on empty canvas at x 10, left of both boxes, and crosses nothing
        // but the cord.
        tessel::test::dragAt(*canvas_, screen(10, mid - 1), screen(120, mid + 1),
                             kLeft.withFlags(juce::ModifierKeys::altModifier), 4);
        settle();
        ASSERT_TRUE(c->isSelected()) << k.gap;
        ASSERT_EQ(canvas_->patchlineHandles().size(), 2u) << k.gap;
        double sx = 0, sy = 0, ex = 0, ey = 0;
        jpatchline_get_startpoint(cord, &sx, &sy);
        jpatchline_get_endpoint(cord, &ex, &ey);
        ASSERT_NEAR(ey - sy, k.gap, 0.01);
        PatchlineHandleComponent *out = handleAt(c, PatchlineHandleComponent::kOutletEnd);
        PatchlineHandleComponent *in = handleAt(c, PatchlineHandleComponent::kInletEnd);
        // Both handles must be there before their centres are read, as the lookup may return null.
        ASSERT_TRUE(out && in);
        // The drawn path sits on pixel centres: half a unit of play.
        EXPECT_NEAR(out->centre().y, sy + k.inset, 0.6) << k.gap;
        EXPECT_NEAR(in->centre().y, ey - k.inset, 0.6) << k.gap;
        EXPECT_NEAR(out->centre().x, sx, 0.6) << k.gap;
        EXPECT_TRUE(in->isVisible() && !in->getBounds().isEmpty());
        tessel::test::saveSnapshot(*canvas_, k.gap < 50 ? "short_cord_handles" : "long_cord_handles");

        // The boxes reach only to x 100, so this click lands on empty canvas and clears the
        // selection.
        tessel::test::clickAt(*canvas_, screen(250, 200), kLeft);
        settle();
        EXPECT_TRUE(canvas_->patchlineHandles().empty()) << "letting go of the cord takes its handles";
    }
}

TEST_F(PatchlineHandles, DraggingTheInletHandleCarriesEverySelectedEndToTheNewBoxAsOneStep) {
    const struct {
        juce::ModifierKeys keys;
        const char *step;
        bool oldCordsStay;
    } cases[] = {{kLeft, "movelines", false}, {kLeft.withFlags(juce::ModifierKeys::altModifier), "dupconnection", true}};
    for (const auto &k : cases) {
        // The second pack box has to have six inlets, because the three cords are to land on its
        // last three. It starts at x 300, clear of the first one, which ends at 240.
        t_object *p = shown({newobjJson("src", "t b", 40, 40, 60, 1), newobjJson("one", "pack 0 0 0 0 0 0", 40, 200, 200, 6),
                             newobjJson("two", "pack 0 0 0 0 0 0", 300, 200, 200, 6)},
                            {cordJson("src", "one", 0), cordJson("src", "one", 1), cordJson("src", "one", 2)});
        ASSERT_NE(p, nullptr);
        t_object *src = tessel::test::boxOf(p, "src"), *one = tessel::test::boxOf(p, "one"),
                 *two = tessel::test::boxOf(p, "two");
        ASSERT_EQ(jbox_countinlets(two), 6);
        t_object *cords[3];
        // The cords are found by their source, outlet, destination and inlet, so cords[i] is the
        // one into inlet i whatever order the patcher keeps them in.
        for (int i = 0; i < 3; ++i) ASSERT_NE(cords[i] = jpatcher_findline(p, src, 0, one, i), nullptr);
        // The cords are selected as a user does: a click, then Shift-clicks.
        tessel::test::clickAt(*canvas_, along(cords[0], 0.85), kLeft);
        // The three cords leave the same outlet and fan out, so they are clicked at 0.85 of the
        // way, where they lie well apart; near the outlet a click could hit a neighbour.
        for (int i = 1; i < 3; ++i)
            tessel::test::clickAt(*canvas_, along(cords[i], 0.85), kLeft.withFlags(juce::ModifierKeys::shiftModifier));
        settle();
        ASSERT_EQ(canvas_->cordSelection.getNumSelected(), 3);
        // Only the first cord's handle is dragged; the other two ends have to follow because their
        // cords are selected.
        PatchlineHandleComponent *h = handleAt(canvas_->getPatchlineComponent(cords[0]), PatchlineHandleComponent::kInletEnd);
        ASSERT_NE(h, nullptr);
        const size_t before = history(p).size();
        // The grabbed cord came from inlet 0 and is dropped on inlet 3, so the others keep their
        // distance from it: 1 goes to 4 and 2 to 5.
        const juce::Point<double> to = inletTop(p, "two", 3);
        tessel::test::dragAt(*canvas_, screen(h->centre().x, h->centre().y), screen(to.x, to.y), k.keys, 8);
        settle();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(jpatcher_findline(p, src, 0, two, 3 + i), nullptr) << k.step << ": inlet " << 3 + i;
            // The old cords are checked as well, because the new ones look the same whether the
            // ends were moved or, with Alt, copied.
            EXPECT_EQ(jpatcher_findline(p, src, 0, one, i) != nullptr, k.oldCordsStay) << k.step << ": old " << i;
        }
        // Three cords change but the history grows by one, so a single undo covers them together.
        // The ASSERT also makes back() below valid.
        ASSERT_EQ(history(p).size(), before + 1) << k.step;
        EXPECT_EQ(history(p).back().name, k.step);
        EXPECT_FALSE(canvas_->hasNewPatchlines());
        // A depth of 0 means that the gesture closed any transaction it opened; one left open
        // would swallow the edits that follow.
        EXPECT_EQ(tessel::editing::transactionDepth(jpatcher_get_controller(p)), 0);
        tessel::test::saveSnapshot(*canvas_, k.step);
    }
}

TEST_F(PatchlineHandles, EndsDroppedWhereTheyCameFromLeaveNoStepAndOnNothingTheCordGoes) {
    const struct {
        bool back;
    } cases[] = {{true}, {false}};
    for (const auto &k : cases) {
        t_object *p = shown({newobjJson("src", "t b", 40, 40, 60, 1), newobjJson("dst", "t b", 40, 200, 60, 1)},
                            {cordJson("src", "dst", 0)});
        ASSERT_NE(p, nullptr);
        t_object *src = tessel::test::boxOf(p, "src"), *dst = tessel::test::boxOf(p, "dst");
        t_object *cord = jpatcher_get_firstline(p);
        tessel::test::clickAt(*canvas_, along(cord, 0.5), kLeft);
        settle();
        PatchlineHandleComponent *h =
            handleAt(canvas_->getPatchlineComponent(cord), PatchlineHandleComponent::kInletEnd);
        ASSERT_NE(h, nullptr);
        const size_t before = history(p).size();
        const juce::Point<double> inlet = inletTop(p, "dst", 0);
        // The miss is 250 to the right and 60 above the inlet, beyond both boxes, which end at x
        // 100, and still inside the window.
        const juce::Point<double> to = k.back ? inlet : juce::Point<double>(inlet.x + 250, inlet.y - 60);
        tessel::test::dragAt(*canvas_, screen(h->centre().x, h->centre().y), screen(to.x, to.y), kLeft, 6);
        settle();
        // One check serves both cases: the cord must exist after being put back and must be gone
        // after the miss.
        EXPECT_EQ(jpatcher_findline(p, src, 0, dst, 0) != nullptr, k.back);
        if (k.back) {
            EXPECT_EQ(history(p).size(), before) << "put back where it was, the cord leaves no step";
        } else {
            ASSERT_EQ(history(p).size(), before + 1);
            EXPECT_EQ(history(p).back().name, "removeline");
        }
        EXPECT_EQ(tessel::editing::transactionDepth(jpatcher_get_controller(p)), 0);
        EXPECT_FALSE(canvas_->hasNewPatchlines());
    }
}

TEST_F(PatchlineHandles, TheDeleterOfALockedViewRemovesTheCordOnlyOnARelease) {
    const struct {
        bool leaveFirst;
    } cases[] = {{false}, {true}};
    for (const auto &k : cases) {
        t_object *p = shown({newobjJson("src", "t b", 40, 40, 60, 1), newobjJson("dst", "t b", 40, 200, 60, 1)},
                            {cordJson("src", "dst", 0)}, true);
        ASSERT_NE(p, nullptr);
        // The patcher is shown locked and the attribute is switched on afterwards, before the
        // pointer moves, so that the hover already finds it set.
        object_attr_setlong(p, gensym("lockededit"), 1);
        t_object *cord = jpatcher_get_firstline(p);
        const juce::Point<int> over = along(cord, 0.5);
        // The pointer first rests on empty canvas, so that the next move really enters the cord
        // from outside.
        tessel::test::moveAt(*canvas_, screen(300, 120));
        tessel::test::moveAt(*canvas_, over);
        settle();
        ASSERT_NE(canvas_->patchlineDeleter(), nullptr) << "the deleter shows over the cord";
        tessel::test::saveSnapshot(*canvas_, k.leaveFirst ? "deleter_left" : "deleter");
        const size_t before = history(p).size();
        // The drag presses on the deleter and lets go 60 pixels to the right, off the upright
        // cord; the click presses and lets go on the same spot.
        if (k.leaveFirst) tessel::test::dragAt(*canvas_, over, over + juce::Point<int>(60, 0), kLeft, 3);
        else tessel::test::clickAt(*canvas_, over, kLeft);
        settle();
        // The patcher is asked for its first line again, because the cord pointer may be stale
        // once the deleter has done its work.
        EXPECT_EQ(jpatcher_get_firstline(p) != nullptr, k.leaveFirst);
        EXPECT_EQ(history(p).size(), before + (k.leaveFirst ? 0 : 1));
        if (!k.leaveFirst) {
            EXPECT_EQ(history(p).back().name, "removeline");
        }
        // The deleter is gone either way, whether its cord was removed or the pointer went away
        // from it.
        EXPECT_EQ(canvas_->patchlineDeleter(), nullptr);
    }
}

} // namespace
