// Snapping on the canvas: the numeric rules on their own, then boxes
// dragged with real events onto the grid, onto another box's edge and
// beside another box, and dragged positions snapped with their guides.
#include <gtest/gtest.h>

#include <cmath>

#include "patcherview/box_component.h"
#include "patcherview/canvas_snapping.h"
#include "patcherview/patcher_component.h"
#include "patcherview/sizing_listener.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::patcherview::EdgeDeltas;
using tessel::patcherview::PatcherComponent;
namespace pv = tessel::patcherview;

// Ctrl does not flip each switch separately. If either is on, both go off: grid alone with ctrl
// gives neither, not objects. If both are off, ctrl turns on snapping to objects but not to the
// grid.
TEST(CanvasSnapRules, CtrlInvertsTheSnapSwitchesAsAPair) {
    const struct {
        bool grid, objects, ctrl, wantGrid, wantObjects;
    } cases[] = {
        {true, false, false, true, false}, {true, false, true, false, false}, {false, true, true, false, false},
        {true, true, true, false, false},  {false, false, true, false, true}, {false, false, false, false, false},
    };
    for (const auto &c : cases) {
        const pv::SnapModes m = pv::effectiveSnapModes(c.grid, c.objects, c.ctrl);
        EXPECT_EQ(m.grid, c.wantGrid) << c.grid << c.objects << c.ctrl;
        EXPECT_EQ(m.objects, c.wantObjects) << c.grid << c.objects << c.ctrl;
    }
}

// The flags are bits: left 1, top 2, right 4, bottom 8. Handles run clockwise from the top-left
// corner, so handle 0 is 1 + 2 = 3, handle 4 at the bottom right is 4 + 8 = 12, and handle 6 at
// the bottom left is 1 + 8 = 9.
TEST(CanvasSnapRules, EachGrowHandleMovesItsOwnEdges) {
    const int want[8] = {3, 2, 6, 4, 12, 8, 9, 1};
    for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(pv::edgeFlagsOfHandle(kind), want[kind]) << kind;
    // Handle 8 is the frame, which moves no edge.
    EXPECT_EQ(pv::edgeFlagsOfHandle(8), 0);
    // 19 is left and top (3) plus 16, a bit that none of the handles use. It lets a move be told
    // apart from sizing the top-left corner.
    EXPECT_EQ(pv::kMoveEdges, 19);
}

TEST(CanvasSizingRules, ProportionsKeepTheStartAspectByTheHandle) {
    // Twice as wide as high, with edges at 10, 20, 110 and 70. Dragging the right edge to 210
    // makes the width 200, so the height becomes 100 about the middle at 45, giving -5 to 95. A
    // corner instead keeps the opposite corner fixed: handle 4 pulled to 160 is 150 wide and 75
    // high, so the bottom is 20 + 75 = 95.
    const t_rect start{10, 20, 100, 50};
    const struct Case {
        int handle;
        double left, top, right, bottom;             // the edges moved by the drag
        double wantL, wantT, wantR, wantB;           // kept in proportion
    } cases[] = {
        {3, 10, 20, 210, 70, 10, -5, 210, 95},       // right: the height grows about the middle
        {7, -90, 20, 110, 70, -90, -5, 110, 95},     // left: likewise
        {5, 10, 20, 110, 120, -40, 20, 160, 120},    // bottom: the width grows about the middle
        {1, 10, -30, 110, 70, -40, -30, 160, 70},    // top: likewise
        {4, 10, 20, 160, 70, 10, 20, 160, 95},       // mostly across: the bottom follows
        {4, 10, 20, 120, 170, 10, 20, 310, 170},     // mostly down: the right follows
        {2, 10, -30, 110, 70, 10, -30, 210, 70},     // mostly up: the right follows
        {6, -40, 20, 110, 70, -40, 20, 110, 95},     // mostly across: the bottom follows
        {0, -40, 20, 110, 70, -40, -5, 110, 70},     // mostly across: the top follows
        {8, 0, 0, 50, 50, 0, 0, 50, 50},             // the frame: nothing
    };
    for (const Case &c : cases) {
        // The edges are passed by reference and changed in place, so each case works on its own
        // copies.
        double l = c.left, t = c.top, r = c.right, b = c.bottom;
        tessel::patcherview::PatcherComponent::constrainProportions(c.handle, l, t, r, b, start);
        EXPECT_DOUBLE_EQ(l, c.wantL) << "handle " << c.handle;
        EXPECT_DOUBLE_EQ(t, c.wantT) << "handle " << c.handle;
        EXPECT_DOUBLE_EQ(r, c.wantR) << "handle " << c.handle;
        EXPECT_DOUBLE_EQ(b, c.wantB) << "handle " << c.handle;
    }
}

TEST(CanvasSnapRules, AMoveTakesTheLargerEdgeMovementOnEachAxisLeftwardSnapsIncluded) {
    // The edges start at left 100, top 100, right 160 and bottom 120; each delta is measured from
    // these.
    const t_rect start{100, 100, 60, 20};
    // With the right and bottom bits added, those edges compete with left and top, and the larger
    // movement by size wins whatever its sign. Left -3 against right +1 therefore shifts both by
    // -3.
    const int allEdges = pv::kMoveEdges | pv::kEdgeRight | pv::kEdgeBottom;
    const struct {
        const char *what;
        int flags;
        double l, t, r, b;
        EdgeDeltas want;
    } cases[] = {
        {"a move shifted 2 left by a right-edge snap", pv::kMoveEdges, 98, 100, 160, 120, {-2, 0, -2, 0}},
        {"a move shifted 3 up by a bottom-edge snap", pv::kMoveEdges, 100, 97, 160, 120, {0, -3, 0, -3}},
        {"all edges: the right one snapped 2 to the left", allEdges, 100, 100, 158, 120, {-2, 0, -2, 0}},
        {"all edges: the bottom one snapped 3 up", allEdges, 100, 100, 160, 117, {0, -3, 0, -3}},
        {"all edges: the left one moved more", allEdges, 97, 100, 161, 120, {-3, 0, -3, 0}},
        {"sizing the right edge leaves the left", pv::edgeFlagsOfHandle(3), 90, 95, 158, 125, {0, 0, -2, 0}},
        {"sizing the top-left corner", pv::edgeFlagsOfHandle(0), 95, 98, 170, 130, {-5, -2, 0, 0}},
    };
    for (const auto &c : cases) {
        // With kMoveEdges alone the right and bottom inputs do not count: left at 98 gives -2 for
        // both sides although right is still 160. When sizing, edges outside the handle's flags
        // report 0 even if their inputs differ, as with handle 3, where only right's 158 - 160 =
        // -2 remains.
        const EdgeDeltas d = pv::edgeDeltas(c.flags, start, c.l, c.t, c.r, c.b);
        EXPECT_EQ(d.left, c.want.left) << c.what;
        EXPECT_EQ(d.top, c.want.top) << c.what;
        EXPECT_EQ(d.right, c.want.right) << c.what;
        EXPECT_EQ(d.bottom, c.want.bottom) << c.what;
    }
}

class CanvasSnapping : public tessel::test::WindowTest {
protected:
    // The grid size belongs to the patcher and is set before the window opens; the snap switches
    // belong to the view, so they are set once "vis" has produced one. Calling this again points
    // patcher_ and canvas_ at the new patcher, and the helpers below then act on that one.
    PatcherComponent *show(const std::vector<std::string> &boxes, bool grid, bool objects,
                           const std::vector<std::string> &cords = {}) {
        t_object *p = make(tessel::test::patcherJson(boxes, cords, false));
        if (!p) return nullptr;
        patcher_ = p;
        t_atom size[2];
        atom_setfloat(size, 15);
        atom_setfloat(size + 1, 15);
        object_attr_setvalueof(p, gensym("gridsize"), 2, size);
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        object_attr_setlong(tessel::test::firstView(p), gensym("gridsnap"), grid);
        object_attr_setlong(tessel::test::firstView(p), gensym("snaptoobjects"), objects);
        canvas_ = tessel::test::canvasOf(p);
        return canvas_;
    }
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }
    t_rect rectOf(const char *id) {
        t_rect r{};
        jbox_get_patching_rect(tessel::test::boxOf(patcher_, id), &r);
        return r;
    }
    // Distances are in canvas units. The start point should lie inside the named box, since the
    // events go to that box's component. No ctrl is held, so the snap switches apply as set.
    void drag(const char *id, double fromX, double fromY, double dx, double dy) {
        tessel::test::dragAt(*tessel::test::boxComponentOf(patcher_, id), screen(fromX, fromY),
                             screen(fromX + dx, fromY + dy), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    }
    t_object *patcher_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
};

TEST_F(CanvasSnapping, ANudgeSnapsNothingAndItsGuideOfAnExactMatchLingers) {
    // b's left edge one pixel right of a's: a nudge left lines them up.
    PatcherComponent *c = show({tessel::test::padBoxJson("a", 40, 40, 60, 40),
                                tessel::test::padBoxJson("b", 43, 140, 60, 40)},
                               false, true);
    ASSERT_NE(c, nullptr);
    c->boxSelection.selectOnly(tessel::test::boxComponentOf(patcher_, "b"));
    // 43 - 2 = 41 leaves b only 1 unit from a's left edge at 40, close enough for a drag to snap,
    // yet a nudge moves exactly as far as asked.
    c->nudgeSelection(-2, 0);
    EXPECT_EQ(rectOf("b").x, 41) << "2 from an edge: no snap for a key";
    EXPECT_EQ(c->alignmentGuideCount(), 0u) << "and no guide";
    // 41 - 1 = 40 lines b up with a. Both boxes are 60 wide, so their right edges match as well,
    // but only one guide is counted.
    c->nudgeSelection(-1, 0);
    EXPECT_EQ(rectOf("b").x, 40);
    EXPECT_EQ(c->alignmentGuideCount(), 1u) << "an exact match shows its guide";
    tessel::test::runFor(300);
    EXPECT_EQ(c->alignmentGuideCount(), 1u) << "which stays a while after the nudge";
    // The guide is removed by the passage of time, so the test polls with a limit instead of
    // expecting an exact moment.
    EXPECT_TRUE(tessel::test::runUntil([c] { return c->alignmentGuideCount() == 0; }, 3000)) << "and then goes";
}

TEST_F(CanvasSnapping, GridSnapFifteenTakesADraggedBoxToTheNearestLine) {
    // Grid lines are 15 apart and the box starts at 10. 10 + 12 = 22 is 7 from 15 and 8 from 30,
    // so it goes back to 15; 10 + 13 = 23 is nearer to 30.
    const struct {
        double dx, wantX;
    } cases[] = {{12, 15}, {13, 30}};
    for (const auto &c : cases) {
        // A fresh patcher for each case puts the box back at x 10. Its y of 45 is already on a
        // grid line, so the vertical position has no reason to change.
        ASSERT_NE(show({tessel::test::padBoxJson("a", 10, 45, 60, 40)}, true, false), nullptr);
        drag("a", 30, 60, c.dx, 0);
        EXPECT_EQ(rectOf("a").x, c.wantX) << "x " << 10 + c.dx;
        EXPECT_EQ(rectOf("a").y, 45);
        tessel::test::saveSnapshot(*canvas_, "grid");
    }
}

TEST_F(CanvasSnapping, ABoxLandsOnAnEdgeWithinThreeAndBesideANeighbourWithTheSnapMargin) {
    ASSERT_NE(show({tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 150, 150, 60, 40)},
                   false, true),
              nullptr);
    // 40 + 108 = 148, which is 2 short of b's left edge at 150 and within the reach of 3.
    drag("a", 60, 60, 108, 0);
    EXPECT_EQ(rectOf("a").x, 150) << "2 short of the other's left edge";
    EXPECT_EQ(rectOf("a").y, 40);
    EXPECT_EQ(canvas_->alignmentGuideCount(), 0u) << "the guides go with the gesture";

    ASSERT_NE(show({tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 140, 40, 60, 40)},
                   false, true),
              nullptr);
    // 40 + 37 = 77 puts a's right edge at 137. The snap target is 138, the neighbour's left edge
    // at 140 less a margin of 2, so the box moves 1 further and the gap stays open.
    drag("a", 60, 60, 37, 0);
    EXPECT_EQ(rectOf("a").x + 60, 140 - 2) << "right edge 2 before the neighbour's left";
    EXPECT_EQ(rectOf("a").y, 40);
    tessel::test::saveSnapshot(*canvas_, "abutting");
}

TEST_F(CanvasSnapping, ABoxDraggedNearlyUnderAnOutletStraightensItsCord) {
    auto newobj = [](const char *id, const char *text, double x, double y, int outlets) {
        return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
               "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) +
               ", 60.0, 22.0], \"numinlets\": 1, \"numoutlets\": " + std::to_string(outlets) + "}";
    };
    // The cord leaves the source's right outlet, so no box edge lines up
    // with it: only the cord can take the box there.
    ASSERT_NE(show({newobj("src", "t b b", 40, 40, 2), newobj("dst", "t b", 200, 150, 1)}, false, true,
                   {"{\"source\": [\"src\", 1], \"destination\": [\"dst\", 0]}"}),
              nullptr);
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(cord, &sx, &sy);
    jpatchline_get_endpoint(cord, &ex, &ey);
    // Aims the cord's end about 2 units right of its start. Rounding to a whole distance shifts
    // that by at most 0.5, so the remaining slant is between 1.5 and 2.5, enough to see and still
    // within the snap's reach of 3. The two asserts confirm this before the drag.
    const double dx = std::round(sx + 2 - ex);
    ASSERT_GT(std::abs(ex + dx - sx), 0.5) << "the drag alone leaves the cord slanted";
    ASSERT_LE(std::abs(ex + dx - sx), 3.0);
    drag("dst", 220, 160, dx, 0);
    // The end points were copied out before the drag, so they have to be read again.
    jpatchline_get_startpoint(cord, &sx, &sy);
    jpatchline_get_endpoint(cord, &ex, &ey);
    EXPECT_DOUBLE_EQ(ex, sx) << "the cord runs straight down";
    EXPECT_EQ(rectOf("dst").y, 150);
    tessel::test::saveSnapshot(*canvas_, "straight_cord");
}

TEST_F(CanvasSnapping, ADraggedPositionAlignsWithABoxEdgeShowingAGuideOrGoesOnTheGrid) {
    ASSERT_NE(show({tessel::test::padBoxJson("b", 150, 150, 60, 40)}, true, true), nullptr);
    juce::Point<int> at = screen(148, 100);
    // Takes screen coordinates by reference and changes them in place. 148 is 2 from the box's
    // left edge at 150, so x snaps to it. With an edge matched, y stays at 100 even though the
    // grid is on and 100 is not on a line.
    canvas_->snapDragPosition(at.x, at.y);
    EXPECT_EQ(at, screen(150, 100)) << "onto the left edge";
    EXPECT_EQ(canvas_->alignmentGuideCount(), 1u) << "one vertical guide up to the box's top";
    canvas_->removeAlignmentGuides();
    EXPECT_EQ(canvas_->alignmentGuideCount(), 0u);

    // With no edge in reach, both axes go to the nearest multiple of 15: x 22 becomes 15, x 23
    // becomes 30, and y 40 becomes 45.
    const struct {
        double x, wantX;
    } cases[] = {{22, 15}, {23, 30}};
    for (const auto &c : cases) {
        at = screen(c.x, 40);
        canvas_->snapDragPosition(at.x, at.y);
        EXPECT_EQ(at, screen(c.wantX, 45)) << "far from any box: the grid";
    }

    // The same point snapped to 150 while the view was unlocked, so an unchanged result here is
    // due to the lock alone.
    object_method(tessel::test::firstView(patcher_), gensym("setlocked"), reinterpret_cast<void *>(1));
    at = screen(148, 100);
    canvas_->snapDragPosition(at.x, at.y);
    EXPECT_EQ(at, screen(148, 100)) << "a locked view does not snap";
}

} // namespace

namespace {

TEST(CanvasReadouts, MoveAndSizeReadoutsNameOneBoxAndGiveOnlyTheChangeForSeveral) {
    // For one box the readout has its name, the change and the resulting values; for several, the
    // name and the resulting values are dropped. With the second flag of sizeReadout false, the
    // single-box text leaves out the height, but the text for several boxes still shows its
    // change.
    const struct {
        std::string got, want;
    } cases[] = {
        {pv::moveReadout("pad", true, 12, -3, 52, 37), "pad: dx: 12 dy: -3, x: 52 y: 37"},
        {pv::moveReadout("pad", false, 12, -3, 52, 37), "dx: 12 dy: -3"},
        {pv::sizeReadout("pad", true, true, 10, 5, 110, 25), "pad: \u0394w: 10 \u0394h: 5, w: 110 h: 25"},
        {pv::sizeReadout("pad", true, false, 10, 0, 110, 20), "pad: \u0394w: 10, w: 110 h: 20"},
        {pv::sizeReadout("", false, false, 10, 5, 110, 25), "\u0394w: 10 \u0394h: 5"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.got, c.want);
}

} // namespace
