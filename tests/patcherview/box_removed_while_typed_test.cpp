// A box that goes while its text is being typed (a script deletes it, or an
// undo takes back the box being made): the canvas ends the edit, keeps no
// empty place in its list of box components, and the typed text brings
// nothing back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;

// Opens an editor on a box in a real window, types into it, takes the box away and then compares
// the canvas with the patcher. shown() sets canvas_, which screen() and expectConsistent() rely
// on. One test removes the box by direct calls; the other undoes the making of a new box and then
// redoes it.
class BoxRemovedWhileTyped : public tessel::test::WindowTest {
protected:
    t_object *shown(const std::vector<std::string> &boxes) {
        t_object *p = make(tessel::test::patcherJson(boxes, {}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        canvas_ = tessel::test::canvasOf(p);
        return p;
    }

    // Goes from canvas units through the zoom to the reference component and from there to the
    // screen, where the mouse events are aimed.
    juce::Point<int> screen(double x, double y) {
        return canvas_->world().localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }

    // Walks the patcher's own chain of boxes, so the count doesn't depend on the canvas's list it
    // is compared with.
    static int boxCount(t_object *p) {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    }

    // Every box of the patcher has its component, and no place is empty.
    void expectConsistent(t_object *p, const char *what) {
        int empty = 0;
        for (const auto &c : canvas_->boxComponents())
            if (!c) ++empty;
        EXPECT_EQ(empty, 0) << what << ": an empty place in the canvas's box list";
        // With no empty place, equal sizes and a component found for each box below, the list
        // holds nothing left over from a removed box.
        EXPECT_EQ(int(canvas_->boxComponents().size()), boxCount(p)) << what;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            EXPECT_NE(canvas_->getBoxComponent(b), nullptr) << what;
        EXPECT_EQ(canvas_->editingBox(), nullptr) << what << ": the edit ended with its box";
    }

    PatcherComponent *canvas_ = nullptr;
};

TEST_F(BoxRemovedWhileTyped, TheCanvasEndsTheEditAndDropsTheComponentCleanly) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    // One case goes through the patcher, the other frees the box directly; the canvas has to
    // notice both.
    struct Case {
        const char *what;
        // Takes the box being typed away.
        std::function<void(t_object *patcher, t_object *box)> remove;
    } cases[] = {
        {"deleted by script", [](t_object *p, t_object *box) { jpatcher_deleteobj(p, box); }},
        {"freed", [](t_object *, t_object *box) { object_free(box); }},
    };
    for (const Case &k : cases) {
        // The box to be typed in is listed between two others, so a place left empty would lie in
        // the middle of the list and not at its end.
        t_object *p = shown({tessel::test::newobjBoxJson("keep", "t b", 40, 120, 1, 1),
                             tessel::test::newobjBoxJson("n", "t b", 40, 40, 1, 1),
                             tessel::test::newobjBoxJson("last", "t b", 40, 200, 1, 1)});
        ASSERT_NE(p, nullptr) << k.what;
        t_object *box = tessel::test::boxOf(p, "n");
        ASSERT_NE(box, nullptr) << k.what;
        ASSERT_NE(object_method(tessel::test::firstView(p), gensym("begineditbox"), box), nullptr) << k.what;
        tessel::test::runFor(30);
        BoxComponent *c = canvas_->editingBox();
        ASSERT_NE(c, nullptr) << k.what;
        // The text now differs from the box's own and has not been entered, so an edit that
        // entered it on closing would try to make a box from it.
        c->textfieldComponent()->editor()->insertTextAtCaret(" b b");
        tessel::test::runFor(30);
        // Neither box nor c is used after this, since the component goes with its box.
        k.remove(p, box);
        tessel::test::runFor(60);
        EXPECT_EQ(boxCount(p), 2) << k.what << ": the typed text makes no box again";
        expectConsistent(p, k.what);
        object_free(p);
        // made_ lists the patchers made, so one freed here comes off it too, or the list would
        // keep a dead pointer.
        made_.pop_back();
    }
}

TEST_F(BoxRemovedWhileTyped, AnUndoTakingBackTheBoxBeingTypedEndsTheEdit) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = shown({tessel::test::newobjBoxJson("keep", "t b", 40, 120, 1, 1)});
    ASSERT_NE(p, nullptr);
    tessel::test::doubleClickAt(*canvas_, screen(200, 50));
    tessel::test::runFor(30);
    // The new box is in the patcher as soon as its editor opens, before any text is entered, so
    // there is already a step to undo.
    ASSERT_EQ(boxCount(p), 2);
    BoxComponent *c = canvas_->editingBox();
    ASSERT_NE(c, nullptr);
    c->textfieldComponent()->editor()->insertTextAtCaret("t b b");
    tessel::test::runFor(30);
    // The editor is still open with text in it when the undo takes its box.
    object_method(jpatcher_get_controller(p), gensym("undo"));
    tessel::test::runFor(60);
    EXPECT_EQ(boxCount(p), 1) << "the undo took the new box back";
    expectConsistent(p, "undone");
    // Recording a new step after an undo would drop the steps that can be redone, so a redo still
    // on offer shows that the typed text recorded none.
    EXPECT_NE(object_method(jpatcher_get_controller(p), gensym("canredo")), nullptr)
        << "the text left unentered records no step of its own";
    object_method(jpatcher_get_controller(p), gensym("redo"));
    tessel::test::runFor(30);
    EXPECT_EQ(boxCount(p), 2) << "a redo brings the box back";
    // The redone box comes back without an open editor, which the same check covers.
    expectConsistent(p, "redone");
}

} // namespace
