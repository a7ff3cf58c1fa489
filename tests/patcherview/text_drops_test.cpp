// Text dragged in from another program through the toolkit's text-drop
// calls: "object:" and a class name dropped on an unlocked canvas makes a
// box of the class at the drop point; a target that takes no such text
// leaves the text last taken standing, so that the canvas that took it
// still drops it.
#include <gtest/gtest.h>

#include "editing/drag_service.h"
#include "editing/patcher_controller.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

using tessel::patcherview::PatcherComponent;

class TextDrops : public tessel::test::WindowTest {
protected:
    t_object *shown(bool locked, const char *rect) {
        t_object *p = make(tessel::test::patcherJson({}, {}, locked, rect));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        object_attr_setlong(tessel::test::firstView(p), gensym("gridsnap"), 0);
        object_attr_setlong(tessel::test::firstView(p), gensym("snaptoobjects"), 0);
        return p;
    }
    static int boxCount(t_object *p) {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    static juce::Point<int> local(PatcherComponent *c, double x, double y) {
        return c->getLocalPoint(nullptr, c->world().localPointToGlobal(c->zoom().canvasToReference(x, y)));
    }
};

TEST_F(TextDrops, AClassNameFromAnotherProgramMakesItsBoxWhereItIsDropped) {
    t_object *open = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 250, 200, 60, 40)}, {}, false,
                                                    "[ 60.0, 60.0, 400.0, 300.0 ]"));
    ASSERT_NE(open, nullptr);
    object_method(open, gensym("vis"));
    tessel::test::runFor(30);
    object_attr_setlong(tessel::test::firstView(open), gensym("gridsnap"), 0);
    object_attr_setlong(tessel::test::firstView(open), gensym("snaptoobjects"), 0);
    PatcherComponent *canvas = tessel::test::canvasOf(open);
    auto *pad = tessel::test::boxComponentOf(open, "pad");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(pad, nullptr);
    const juce::String text("object:t");
    const juce::Point<int> at = local(canvas, 80, 90);
    ASSERT_TRUE(canvas->isInterestedInTextDrag(text));
    canvas->textDragEnter(text, at.x, at.y);
    EXPECT_FALSE(pad->isInterestedInTextDrag(juce::String("object:metro"))) << "the box takes no class name";
    // The canvas's answer stands: its drop still finds its text.
    canvas->textDragMove(text, at.x, at.y);
    canvas->textDropped(text, at.x, at.y);
    tessel::test::runFor(20);
    ASSERT_EQ(boxCount(open), 2) << "the class name made a box";
    t_object *made = nullptr;
    for (t_object *b = jpatcher_get_firstobject(open); b; b = jbox_get_nextobject(b))
        if (b != tessel::test::boxOf(open, "pad")) made = b;
    t_rect r{};
    jbox_get_patching_rect(made, &r);
    EXPECT_NEAR(r.x, 80, 1);
    EXPECT_NEAR(r.y, 90, 1);
    // The new box opens for typing with the class name; typing ends first.
    canvas->endEditingBox();
    tessel::test::runFor(20);
    ASSERT_EQ(boxCount(open), 2);
    // Making the box and typing into it are two steps, as for a box made on
    // the canvas by hand.
    jpatchercontroller_undo(jpatcher_get_controller(open));
    jpatchercontroller_undo(jpatcher_get_controller(open));
    EXPECT_EQ(boxCount(open), 1);
}

} // namespace
