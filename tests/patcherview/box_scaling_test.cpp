// The scaling tool, made by a rubber band drawn with Ctrl and used with
// real events: its right handle doubles the selection's width, scaling the
// boxes' distances from the left edge and (without Ctrl) their sizes.
#include <gtest/gtest.h>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/box_scaling_component.h"
#include "patcherview/box_sizing_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::patcherview::PatcherComponent;

// Draws a rubber band with Ctrl around three boxes, drags the right handle of the tool this makes,
// and compares the new rectangles, cord corners and undo history with worked-out values. show()
// sets patcher_ and canvas_, which the other helpers need, so it comes first. Points are given in
// canvas units and turned into screen points by screen(). The readout text is checked apart,
// without a window.
class BoxScaling : public tessel::test::WindowTest {
protected:
    // The boxes are 40 wide and start at x 40, 100 and 160, so together they span 40 to 200, a
    // width of 160. Cords are given as JSON texts.
    PatcherComponent *show(const std::vector<std::string> &cords = {}) {
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("a", 40, 40, 40, 20),
                                                      tessel::test::padBoxJson("b", 100, 40, 40, 20),
                                                      tessel::test::padBoxJson("c", 160, 40, 40, 20)},
                                                     cords, false));
        if (!p) return nullptr;
        patcher_ = p;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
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
    int growHandles() {
        int n = 0;
        // Other components may share the layer, so only those that are grow handles by type are
        // counted.
        for (juce::Component *c : canvas_->layer(PatcherComponent::kEditingAidLayer).getChildren())
            if (dynamic_cast<tessel::patcherview::BoxSizingComponent *>(c)) ++n;
        return n;
    }
    t_object *patcher_ = nullptr;
    PatcherComponent *canvas_ = nullptr;
};

TEST_F(BoxScaling, TheRightHandleDoublesDistancesFromTheLeftEdgeAndWithCtrlKeepsSizes) {
    // The drag doubles the width, so a box of 40 becomes 80. With Ctrl held only the distances
    // grow and it stays at 40.
    const struct {
        const char *what;
        int keys;
        double wantWidth;
    } cases[] = {{"scale", 0, 80}, {"scale spacing", juce::ModifierKeys::ctrlModifier, 40}};
    for (const auto &k : cases) {
        ASSERT_NE(show(), nullptr);
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        // The band from (20, 20) to (220, 70) encloses all three boxes. Ctrl is added to the left
        // button's flags, as the drag needs both at once.
        tessel::test::dragAt(*canvas_, screen(20, 20), screen(220, 70),
                             juce::ModifierKeys(left.getRawFlags() | juce::ModifierKeys::ctrlModifier));
        ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 3) << k.what;
        ASSERT_NE(canvas_->scalingTool(), nullptr) << "a band drawn with Ctrl makes the tool";
        EXPECT_EQ(growHandles(), 0) << k.what << ": the tool's handles stand in for the boxes' grow handles";
        // Counted after the band is drawn, so that only the scaling drag can add to it.
        const size_t before = tessel::editing::undoSteps(jpatcher_get_controller(patcher_)).size();

        // (200, 50) is the right edge of the boxes at half their height. Pulling it 160 to the
        // right takes the width from 160 to 320, a factor of 2.
        tessel::test::dragAt(*canvas_->scalingTool(), screen(200, 50), screen(360, 50),
                             juce::ModifierKeys(left.getRawFlags() | k.keys));
        // Distances are measured from the left edge at 40, so this box stays put, b goes to 40 +
        // 60 * 2 = 160 and c to 40 + 120 * 2 = 280, with or without Ctrl.
        EXPECT_EQ(rectOf("a").x, 40) << k.what;
        EXPECT_EQ(rectOf("b").x, 160) << k.what << ": 60 from the left edge becomes 120";
        EXPECT_EQ(rectOf("c").x, 280) << k.what;
        EXPECT_EQ(rectOf("b").width, k.wantWidth) << k.what;
        const auto history = tessel::editing::undoSteps(jpatcher_get_controller(patcher_));
        // Three boxes moved over a whole drag still make a single step to undo.
        ASSERT_EQ(history.size(), before + 1) << k.what;
        EXPECT_EQ(history.back().name, "Scale boxes") << k.what;
        tessel::test::saveSnapshot(*canvas_, "scaled");

        canvas_->toggleScalingTool();
        EXPECT_EQ(canvas_->scalingTool(), nullptr) << "toggled off";
        // Three selected boxes with four handles each.
        EXPECT_EQ(growHandles(), 3 * 4) << k.what << ": the selected boxes have their grow handles again";
        object_free(patcher_);
        // The freed patcher was the last one made, so it is the last entry that comes off the
        // list. The next round's show() sets patcher_ and canvas_ anew.
        made_.pop_back();
    }
}

TEST(BoxScalingReadout, TheFrameGivesItsMoveAndTheHandlesTheNewSizeInPercent) {
    // The percentages are relative to this rectangle: 320 of 160 is 200, 80 of 160 is 50, and a
    // height of 25 of 20 is 125. The move is the difference of the corners, 52 - 40 = 12 and 37 -
    // 40 = -3.
    const t_rect start{40, 40, 160, 20};
    const struct {
        int handle;
        bool ctrl;
        t_rect now;
        std::string want;
    } cases[] = {
        {tessel::patcherview::BoxScalingComponent::kMoveHandle, false, {52, 37, 160, 20}, "move: \u0394x=12 \u0394y=-3"},
        {3, false, {40, 40, 320, 20}, "scale: width=200.0% height=100.0%"},
        {4, true, {40, 40, 80, 25}, "scale spacing: width=50.0% height=125.0%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tessel::patcherview::scalingReadout(c.handle, c.ctrl, start, c.now), c.want) << c.handle;
}

TEST_F(BoxScaling, TheCornersOfConnectedCordsScaleWithTheBoxes) {
    // The cord runs from a to c with corners at (120, 100) and (120, 130), both below the boxes,
    // which end at y 60.
    ASSERT_NE(show({"{\"source\": [\"a\", 0], \"destination\": [\"c\", 0], \"midpoints\": [120, 100, 120, 130]}"}),
              nullptr);
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    ASSERT_EQ(jpatchline_get_nummidpoints(cord), 2);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // The band stops at y 70, above both corners, so they can scale only because the boxes at the
    // cord's ends are selected.
    tessel::test::dragAt(*canvas_, screen(20, 20), screen(220, 70),
                         juce::ModifierKeys(left.getRawFlags() | juce::ModifierKeys::ctrlModifier));
    ASSERT_NE(canvas_->scalingTool(), nullptr);
    const size_t before = tessel::editing::undoSteps(jpatcher_get_controller(patcher_)).size();
    // The frame spans the cord too: its right handle is at the frame's middle.
    auto *tool = canvas_->scalingTool();
    // Taken from the tool's own size, six pixels in from its right edge, as the corners make the
    // frame taller than the boxes.
    const juce::Point<int> handle = tool->localPointToGlobal(juce::Point<int>(tool->getWidth() - 6, tool->getHeight() / 2));
    // Makes sure the point really is on the right handle, so a miss fails here and not as a
    // puzzling result after the drag.
    ASSERT_EQ(tool->handleAt(tool->getLocalPoint(nullptr, handle).toFloat()), 3);
    tessel::test::dragAt(*tool, handle, handle + juce::Point<int>(160, 0), left);
    t_atom_long n = 0;
    t_atom *points = nullptr;
    ASSERT_EQ(object_attr_getvalueof(cord, gensym("midpoints"), &n, &points), KERNEL_ERR_NONE);
    // Two corners come as four atoms, x and y in turn.
    ASSERT_EQ(n, 4);
    // The left edge is at 40, so x becomes 40 + (120 - 40) * 2 = 200.
    const double want[4] = {200, 100, 200, 130}; // x twice as far from the left edge, y kept
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(atom_getfloat(points + i), want[i]) << i;
    // n and points went in as zero and null, so the call allocated the array and it is freed here.
    sysmem_freeptr(points);
    const auto history = tessel::editing::undoSteps(jpatcher_get_controller(patcher_));
    ASSERT_EQ(history.size(), before + 1) << "the corners go with the boxes in one step";
    EXPECT_EQ(history.back().name, "Scale boxes");
}

} // namespace
