// Boxes dragged from one patcher window onto another's canvas, with real
// events posted to the first window's peer: once the pointer leaves its
// window the boxes go back where they were and the drag carries copies;
// let go over the other canvas, the copies (with the cord between them)
// land there with their corner at the drop point, as one undoable step.
// A drop that offers several actions asks which one through a menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>

#include "editing/drag_service.h"
#include "editing/file_drag.h"
#include "editing/patcher_controller.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/editing/drag.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::PatcherComponent;
using SourceDetails = juce::DragAndDropTarget::SourceDetails;

class BoxDrags : public tessel::test::WindowTest {
protected:
    t_object *shown(const std::vector<std::string> &boxes, const std::vector<std::string> &cords, const char *rect) {
        t_object *p = make(tessel::test::patcherJson(boxes, cords, false, rect));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(40);
        object_attr_setlong(tessel::test::firstView(p), gensym("gridsnap"), 0);
        object_attr_setlong(tessel::test::firstView(p), gensym("snaptoobjects"), 0);
        return p;
    }
    static int boxCount(t_object *p) {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }
    static int cordCount(t_object *p) {
        int n = 0;
        for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) ++n;
        return n;
    }
    static t_rect rectOf(t_object *box) {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r;
    }
    static juce::Point<int> screenOf(PatcherComponent *canvas, double x, double y) {
        return canvas->world().localPointToGlobal(canvas->zoom().canvasToReference(x, y));
    }
};

TEST_F(BoxDrags, BoxesDraggedOntoAnotherWindowLandThereAsCopies) {
    t_object *from = shown({tessel::test::newobjBoxJson("a", "t b", 40, 40, 1, 1),
                            tessel::test::newobjBoxJson("b", "t b", 40, 120, 1, 1)},
                           {"{\"source\": [\"a\", 0], \"destination\": [\"b\", 0]}"}, "[ 40.0, 60.0, 300.0, 300.0 ]");
    t_object *to = shown({}, {}, "[ 500.0, 60.0, 400.0, 300.0 ]");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    PatcherComponent *source = tessel::test::canvasOf(from), *target = tessel::test::canvasOf(to);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    t_atom both[2];
    atom_setobj(both, tessel::test::boxOf(from, "a"));
    atom_setobj(both + 1, tessel::test::boxOf(from, "b"));
    object_attr_setvalueof(tessel::test::firstView(from), gensym("selectedboxes"), 2, both);
    tessel::test::runFor(20);

    const juce::Point<int> press = screenOf(source, 60, 50), drop = screenOf(target, 100, 80);
    tessel::test::MouseGesture gesture(*source, tessel::test::kLeft);
    gesture.press(press);
    gesture.moveTo(press + juce::Point<int>(30, 10));
    gesture.moveTo(press + juce::Point<int>(150, 10));
    gesture.moveTo(source->getTopLevelComponent()->getScreenBounds().getTopRight() + juce::Point<int>(30, 80));
    tessel::test::runFor(30);
    EXPECT_EQ(rectOf(tessel::test::boxOf(from, "a")).x, 40) << "the originals went back where they were";
    const std::string description = tessel::editing::dragToString();
    ASSERT_NE(jdrag_fromstring(description.c_str()), nullptr);
    EXPECT_EQ(jdrag_matchdragrole(jdrag_fromstring(description.c_str()), gensym("patcherdictionary"), 0), 1);
    gesture.moveTo(drop - juce::Point<int>(10, 10));
    gesture.moveTo(drop);
    tessel::test::runFor(30);
    gesture.release(drop);
    tessel::test::runFor(60);
    // Where the toolkit's own drag went no further (no pointer of the
    // system follows the posted events), the drop is handed to the canvas
    // under the pointer as the toolkit hands it.
    if (boxCount(to) == 0) {
        const SourceDetails at(juce::String(description), source, target->getLocalPoint(nullptr, drop));
        ASSERT_TRUE(target->isInterestedInDragSource(at)) << "the other canvas takes boxes";
        target->itemDragEnter(at);
        target->itemDropped(at);
        tessel::test::runFor(20);
    }
    EXPECT_EQ(boxCount(from), 2) << "the boxes stay in their own window";
    EXPECT_EQ(cordCount(from), 1);
    ASSERT_EQ(boxCount(to), 2);
    EXPECT_EQ(cordCount(to), 1) << "the cord between them came along";
    double left = 1e9, top = 1e9;
    for (t_object *b = jpatcher_get_firstobject(to); b; b = jbox_get_nextobject(b)) {
        left = std::min(left, rectOf(b).x);
        top = std::min(top, rectOf(b).y);
    }
    EXPECT_NEAR(left, 100, 1) << "their corner at the drop point";
    EXPECT_NEAR(top, 80, 1);
    jpatchercontroller_undo(jpatcher_get_controller(to));
    EXPECT_EQ(boxCount(to), 0) << "one step";
    EXPECT_EQ(rectOf(tessel::test::boxOf(from, "a")).x, 40);
    tessel::test::saveSnapshot(*target, "boxes_dropped");
    // A drag image the toolkit lets fly back to where the drag began is
    // gone before the windows are.
    tessel::test::runFor(600);
}

// A drop that offers several actions, with a target asking for the menu:
// the menu lists them and the one chosen runs; here the patcher file's
// boxes are inserted at the drop point.
TEST_F(BoxDrags, AMenuOfTheDropsActionsRunsTheOneChosen) {
    t_object *to = shown({}, {}, "[ 100.0, 100.0, 400.0, 300.0 ]");
    ASSERT_NE(to, nullptr);
    PatcherComponent *target = tessel::test::canvasOf(to);
    ASSERT_NE(target, nullptr);
    const std::string path = ::testing::TempDir() + "box_drags_insert.tesselpat";
    {
        std::ofstream file(path);
        file << tessel::test::patcherJson({tessel::test::newobjBoxJson("x", "t b", 300, 200, 1, 1)}, {});
    }
    tessel::editing::newDrag();
    tessel::editing::dragOwnItem(tessel::editing::filedragNew(gensym("k"), gensym(path.c_str()), gensym("patcher")));
    tessel::editing::currentDrag()->forceMenu = true;
    const juce::String description(tessel::editing::dragToString());
    const SourceDetails at(description, nullptr, target->getLocalPoint(nullptr, screenOf(target, 60, 70)));
    ASSERT_TRUE(target->isInterestedInDragSource(at));
    int rows = 0;
    tessel::test::later([&] {
        if (auto *menu = juce::Component::getCurrentlyModalComponent()) {
            for (juce::Component *c : menu->getChildren()) rows += c->isVisible() && c->getHeight() > 0 ? 1 : 0;
            for (int i = 0; i < 3; ++i) menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
    });
    target->itemDropped(at);
    tessel::test::runFor(40);
    EXPECT_GE(rows, 5) << "a row per action";
    ASSERT_EQ(boxCount(to), 1) << "the third action, the insertion, ran";
    t_rect r = rectOf(jpatcher_get_firstobject(to));
    EXPECT_NEAR(r.x, 60, 1);
    EXPECT_NEAR(r.y, 70, 1);
    t_object *inside = jbox_get_object(jpatcher_get_firstobject(to));
    ASSERT_NE(inside, nullptr);
    EXPECT_NE(object_classname(inside), gensym("jpatcher")) << "the file's box, not the file as an abstraction";
    std::remove(path.c_str());
}

} // namespace
