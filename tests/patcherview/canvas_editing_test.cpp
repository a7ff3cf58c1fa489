// Editing an unlocked patcher with the mouse, through real events posted to
// the window's peer: moving boxes, the rubber band, a double click making
// an object box, and a drag from an outlet to an inlet making a cord. The
// patcher itself is read afterwards, and each gesture is one step of the
// editing controller.
#include <gtest/gtest.h>

#include <string>

#include "editing/patcher_controller.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);

std::string newobjJson(const char *id, const char *text, double x, double y, int inlets, int outlets) {
    return std::string("{\"id\": \"") + id + "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
           "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) + ", 60.0, 22.0], \"numinlets\": " +
           std::to_string(inlets) + ", \"numoutlets\": " + std::to_string(outlets) + "}";
}

class CanvasEditing : public tessel::test::WindowTest {
protected:
    t_object *shown(const std::vector<std::string> &boxes) {
        t_object *p = make(tessel::test::patcherJson(boxes, {}, false));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        canvas_ = tessel::test::canvasOf(p);
        return p;
    }
    t_object *twoPads() {
        return shown({tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 140, 40, 60, 40)});
    }

    // The screen point of a canvas point.
    juce::Point<int> screen(double x, double y) {
        juce::Component &world = canvas_->world();
        return world.localPointToGlobal(canvas_->zoom().canvasToReference(x, y));
    }

    t_rect rectOf(t_object *p, const char *id) {
        t_rect r{};
        jbox_get_patching_rect(tessel::test::boxOf(p, id), &r);
        return r;
    }

    const std::vector<tessel::editing::Transaction> &history(t_object *p) {
        return tessel::editing::transactionHistory(jpatcher_get_controller(p));
    }

    PatcherComponent *canvas_ = nullptr;
};

TEST_F(CanvasEditing, DraggingABoxMovesItAsOneStepAndShiftKeepsTheMoveOnOneAxis) {
    struct Case {
        const char *what;
        int mods;
        double dx, dy;
        double wantX, wantY;
    } cases[] = {
        {"plain", 0, 30, 12, 70, 52},
        {"Shift, mostly across", juce::ModifierKeys::shiftModifier, 30, 8, 70, 40},
        {"Shift, enough down", juce::ModifierKeys::shiftModifier, 30, 12, 70, 52},
    };
    for (const Case &k : cases) {
        t_object *p = twoPads();
        ASSERT_NE(p, nullptr) << k.what;
        const size_t before = history(p).size();
        BoxComponent *a = tessel::test::boxComponentOf(p, "a");
        ASSERT_NE(a, nullptr);
        tessel::test::dragAt(*a, screen(60, 60), screen(60 + k.dx, 60 + k.dy),
                             juce::ModifierKeys(kLeft.getRawFlags() | k.mods));
        EXPECT_EQ(rectOf(p, "a").x, k.wantX) << k.what;
        EXPECT_EQ(rectOf(p, "a").y, k.wantY) << k.what;
        EXPECT_EQ(rectOf(p, "b").x, 140) << k.what << ": not selected, not moved";
        ASSERT_EQ(history(p).size(), before + 1) << k.what;
        EXPECT_EQ(history(p).back().name, "Move box") << k.what;
        object_free(p);
        made_.pop_back();
    }
}

TEST_F(CanvasEditing, TheRubberBandSelectsWhatItMeetsAndASelectionMovesTogether) {
    t_object *p = twoPads();
    ASSERT_NE(p, nullptr);
    BoxComponent *a = tessel::test::boxComponentOf(p, "a");
    ASSERT_NE(a, nullptr);
    // From empty canvas around the top of both boxes.
    tessel::test::dragAt(*a, screen(20, 20), screen(220, 45), kLeft);
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 2);
    tessel::test::dragAt(*a, screen(20, 20), screen(30, 30), kLeft);
    EXPECT_EQ(canvas_->boxSelection.getNumSelected(), 0) << "a band that meets only margins selects nothing";

    tessel::test::dragAt(*a, screen(20, 20), screen(220, 45), kLeft);
    const size_t before = history(p).size();
    tessel::test::dragAt(*a, screen(60, 60), screen(80, 90), kLeft);
    EXPECT_EQ(rectOf(p, "a").x, 60);
    EXPECT_EQ(rectOf(p, "a").y, 70);
    EXPECT_EQ(rectOf(p, "b").x, 160);
    EXPECT_EQ(rectOf(p, "b").y, 70);
    ASSERT_EQ(history(p).size(), before + 1);
    EXPECT_EQ(history(p).back().name, "Move boxes");
    EXPECT_EQ(history(p).back().changes, 10) << "five steps of two boxes";
}

TEST_F(CanvasEditing, ADoubleClickMakesAnObjectBoxAtThePointSnappedToTheGrid) {
    struct Case {
        bool gridsnap;
        double x, wantX;
    } cases[] = {{false, 22, 22}, {true, 22, 15}, {true, 23, 30}};
    for (const Case &k : cases) {
        t_object *p = shown({});
        ASSERT_NE(p, nullptr);
        jpatcher_set_gridsize(p, 15, 15);
        object_attr_setlong(tessel::test::firstView(p), gensym("gridsnap"), k.gridsnap ? 1 : 0);
        tessel::test::doubleClickAt(*canvas_, screen(k.x, 100));
        t_object *box = jpatcher_get_firstobject(p);
        ASSERT_NE(box, nullptr) << k.x;
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        EXPECT_EQ(r.x, k.wantX) << k.x << (k.gridsnap ? " snapped" : "");
        EXPECT_EQ(object_classname(box), gensym("newobj"));
        BoxComponent *c = canvas_->getBoxComponent(box);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(canvas_->editingBox(), c) << "its text is being edited";
        object_free(p);
        made_.pop_back();
    }
}

TEST_F(CanvasEditing, DraggingFromAnOutletToAnInletMakesACordThatSaves) {
    t_object *p = shown({newobjJson("src", "t b", 40, 40, 1, 1), newobjJson("dst", "t b", 40, 150, 1, 1)});
    ASSERT_NE(p, nullptr);
    t_object *src = tessel::test::boxOf(p, "src"), *dst = tessel::test::boxOf(p, "dst");
    ASSERT_TRUE(src && dst);
    ASSERT_GE(jbox_countoutlets(src), 1);
    ASSERT_GE(jbox_countinlets(dst), 1);
    BoxComponent *c = canvas_->getBoxComponent(src);
    ASSERT_NE(c, nullptr);
    const size_t before = history(p).size();
    // The outlet at the bottom left; the inlet at the top left of the other.
    tessel::test::dragAt(*c, screen(44, 60), screen(46, 152), kLeft);
    EXPECT_NE(jpatcher_findline(p, src, 0, dst, 0), nullptr);
    ASSERT_EQ(history(p).size(), before + 1);
    EXPECT_EQ(history(p).back().name, "connect");
    EXPECT_FALSE(canvas_->hasNewPatchlines());

    // A release on nothing makes no cord.
    tessel::test::dragAt(*canvas_->getBoxComponent(dst), screen(44, 170), screen(300, 400), kLeft);
    EXPECT_EQ(history(p).size(), before + 1);
    EXPECT_FALSE(canvas_->hasNewPatchlines());
}

} // namespace
