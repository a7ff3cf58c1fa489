// Editing an unlocked patcher with the mouse, through real events posted to
// the window's peer: moving boxes, the rubber band, a double click making
// an object box, and a drag from an outlet to an inlet making a cord. The
// patcher itself is read afterwards, and each gesture is one step of the
// editing controller.
#include <gtest/gtest.h>

#include <string>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/textfield_component.h"
#include "patcherview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

using tessel::patcherview::BoxComponent;
using tessel::patcherview::PatcherComponent;

using tessel::test::kLeft;

// shown() hands back the patcher and keeps only its canvas. canvas_ thus belongs to the patcher
// shown last, and a test that frees its patcher has to show another before using canvas_ again.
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
    // The pads cover 40 to 100 and 140 to 200 across, and both 40 to 80 down. The distances in the
    // tests below are reckoned from these edges.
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

    // A double click on the empty canvas of an empty patcher: the new box
    // whose text is being edited, or null.
    BoxComponent *newBoxBeingTyped(t_object *p, double x, double y) {
        tessel::test::doubleClickAt(*canvas_, screen(x, y));
        // The first object is taken for the new box, which holds only because the patcher was
        // empty before the double click.
        t_object *box = jpatcher_get_firstobject(p);
        BoxComponent *c = box ? canvas_->getBoxComponent(box) : nullptr;
        // A box without an open editor counts as a failure too, so callers that got a component
        // can go straight to its editor.
        return c && c->textfieldComponent() && c->textfieldComponent()->editor() ? c : nullptr;
    }

    std::vector<tessel::editing::UndoStep> history(t_object *p) {
        return tessel::editing::undoSteps(jpatcher_get_controller(p));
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
        // A fresh patcher for each case, so every move starts from (40, 40) with nothing selected
        // beforehand.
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
        EXPECT_FALSE(a->isTransformed()) << k.what << ": the component stands at its place once the move ends";
        // The component reaches 7 units beyond the box's rectangle at the left and top: for a box
        // at (70, 52) it stands at (63, 45).
        EXPECT_EQ(a->getPosition(), canvas_->zoom().canvasToReference(k.wantX - 7, k.wantY - 7)) << k.what;
        tessel::test::saveSnapshot(*canvas_, "moved");
        object_free(p);
        // The freed patcher is taken off the fixture's list as well, so no pointer to it stays
        // behind.
        made_.pop_back();
    }
}

TEST_F(CanvasEditing, AnAltDragCopiesTheBoxAndMovesTheCopyWhileTheOriginalStays) {
    t_object *p = twoPads();
    ASSERT_NE(p, nullptr);
    BoxComponent *a = tessel::test::boxComponentOf(p, "a");
    ASSERT_NE(a, nullptr);
    // The pointer travels 30 across and 12 down, which puts the copy of the box from (40, 40) at
    // (70, 52).
    tessel::test::dragAt(*a, screen(60, 60), screen(90, 72),
                         juce::ModifierKeys(kLeft.getRawFlags() | juce::ModifierKeys::altModifier));
    EXPECT_EQ(rectOf(p, "a").x, 40);
    EXPECT_EQ(rectOf(p, "a").y, 40);
    // The copy's id isn't known to the test, so it is found as whatever box is neither "a" nor
    // "b".
    std::vector<t_object *> copies;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
        if (b != tessel::test::boxOf(p, "a") && b != tessel::test::boxOf(p, "b")) copies.push_back(b);
    ASSERT_EQ(copies.size(), 1u);
    t_rect r{};
    jbox_get_patching_rect(copies[0], &r);
    EXPECT_EQ(r.x, 70);
    EXPECT_EQ(r.y, 52);
    EXPECT_TRUE(canvas_->boxSelection.isSelected(canvas_->getBoxComponent(copies[0]))) << "the copy is selected";
}

// Counts the paints of the cords drawn by it: a plain line.
int countedCordPaints = 0;
// The ends are asked of the cord at each paint, so the line is right wherever its boxes stand. The
// counter runs on for the life of the program; the test compares differences and never its
// absolute value alone.
void countedCordPainter(t_object *cord, void *graphics) {
    ++countedCordPaints;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    jpatchline_startpoint(cord, &x1, &y1);
    jpatchline_endpoint(cord, &x2, &y2);
    auto *g = static_cast<t_jgraphics *>(graphics);
    jgraphics_move_to(g, x1, y1);
    jgraphics_line_to(g, x2, y2);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_stroke(g);
}

TEST_F(CanvasEditing, AMovedBoxIsDrawnFromItsPictureWhileItMoves) {
    // a above b, a cord from a to b that the two carry along.
    t_object *p = shown({tessel::test::padBoxJson("a", 40, 40, 60, 40), tessel::test::padBoxJson("b", 40, 140, 60, 40),
                         tessel::test::padBoxJson("c", 240, 40, 60, 40)});
    ASSERT_NE(p, nullptr);
    BoxComponent *a = tessel::test::boxComponentOf(p, "a");
    ASSERT_NE(a, nullptr);
    // The test is about drawing from a cached picture, so it has no meaning unless the box has one
    // before the move.
    ASSERT_TRUE(a->hasCachedPicture());
    // The painter is registered under its name first; after that the cord is given the name and
    // told to look its painter up.
    jpatchline_addpaintmethod(gensym("pvtest_counted"), countedCordPainter, 1, 1);
    t_object *cord = jpatcher_makeline(p, tessel::test::boxOf(p, "a"), 0, tessel::test::boxOf(p, "b"), 0);
    ASSERT_NE(cord, nullptr);
    object_attr_setsym(cord, gensym("defpaintmethod"), gensym("pvtest_counted"));
    jpatchline_findpaintmethod(cord);
    // From (20, 20) to (120, 190) the band takes in "a" and "b", which end at 100 across and 180
    // down. "c" starts at 240 and stays out.
    tessel::test::dragAt(*a, screen(20, 20), screen(120, 190), kLeft); // a band over a and b
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 2);
    // A picture of the canvas draws every box through its cached picture,
    // as the window's paints do.
    auto picture = [this] { return canvas_->createComponentSnapshot(canvas_->getLocalBounds(), true, 1.0f); };
    // Unlike dragAt, this leaves the button down between the calls, so the state in the middle of
    // the move can be looked at.
    tessel::test::MouseGesture drag(*a, kLeft);
    drag.press(screen(60, 60));
    // The first 5 units start the move. A picture is taken before the counts are noted, so
    // whatever has to be painted once at the start is not charged to the steps that follow.
    drag.moveTo(screen(65, 62));
    picture();
    const int painted = tessel::test::padPaintCount(), cordPainted = countedCordPaints;
    // Shows that the counting painter really draws this cord; without it, an unchanged count below
    // would prove nothing.
    ASSERT_GT(cordPainted, 0);
    for (int i = 1; i <= 4; ++i) {
        // The pointer goes through 70, 75, 80 and 85, and a picture after each step gives the
        // canvas its chance to paint again.
        drag.moveTo(screen(65 + 5 * i, 62));
        picture();
    }
    EXPECT_TRUE(a->isTransformed()) << "the move is shown by translating the component";
    EXPECT_EQ(tessel::test::padPaintCount(), painted) << "no step paints the moved boxes again";
    EXPECT_EQ(countedCordPaints, cordPainted) << "nor the cord they carry";
    drag.release(screen(85, 62));
    // Taken after the release and before the counts are read, so that the painting the end of the
    // move calls for has happened. The pointer went from 60 to 85, hence "a" at 40 + 25 = 65.
    const juce::Image after = picture();
    EXPECT_EQ(rectOf(p, "a").x, 65);
    EXPECT_EQ(rectOf(p, "c").x, 240) << "not chosen, not moved";
    EXPECT_FALSE(a->isTransformed());
    // Two boxes moved, so 2 is one paint for each.
    EXPECT_LE(tessel::test::padPaintCount(), painted + 2) << "the end of the move paints them once";
    EXPECT_GT(countedCordPaints, cordPainted) << "and the cord at its place";
    // The picture is of the canvas at scale 1, so its pixels are canvas component coordinates and
    // the point is converted from the world to the canvas.
    const juce::Point<int> inside = canvas_->getLocalPoint(&canvas_->world(), canvas_->zoom().canvasToReference(90, 60));
    EXPECT_EQ(after.getPixelAt(inside.x, inside.y).getGreen(), 0x80) << "the box is drawn at its new place";
    tessel::test::saveSnapshot(*canvas_, "moved_from_picture");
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

    // The small band emptied the selection, so both boxes are selected again before the move.
    tessel::test::dragAt(*a, screen(20, 20), screen(220, 45), kLeft);
    const size_t before = history(p).size();
    // The press is on one selected box, and both move by the same 20 across and 30 down: "a" to
    // (60, 70), "b" to (160, 70).
    tessel::test::dragAt(*a, screen(60, 60), screen(80, 90), kLeft);
    EXPECT_EQ(rectOf(p, "a").x, 60);
    EXPECT_EQ(rectOf(p, "a").y, 70);
    EXPECT_EQ(rectOf(p, "b").x, 160);
    EXPECT_EQ(rectOf(p, "b").y, 70);
    ASSERT_EQ(history(p).size(), before + 1);
    EXPECT_EQ(history(p).back().name, "Move boxes");
    EXPECT_EQ(history(p).back().changes, 2) << "five steps of two boxes: each box's last rectangle";
    tessel::test::saveSnapshot(*canvas_, "moved_selection");
    // Undo and redo are sent to the patcher's controller, the same object whose steps history()
    // lists.
    object_method(jpatcher_get_controller(p), gensym("undo"));
    EXPECT_EQ(rectOf(p, "a").x, 40) << "one undo takes both boxes back to where the drag began";
    EXPECT_EQ(rectOf(p, "b").x, 140);
    object_method(jpatcher_get_controller(p), gensym("redo"));
    EXPECT_EQ(rectOf(p, "a").y, 70);
    EXPECT_EQ(rectOf(p, "b").x, 160);
}

TEST_F(CanvasEditing, ADoubleClickMakesAnObjectBoxAtThePointSnappedToTheGrid) {
    struct Case {
        bool gridsnap;
        double x, wantX;
    } cases[] = {{false, 22, 22}, {true, 22, 15}, {true, 23, 30}};
    for (const Case &k : cases) {
        t_object *p = shown({});
        ASSERT_NE(p, nullptr);
        // The grid size is set in the unsnapped case as well, so that 22 stays 22 there because of
        // the view's switch and not for want of a grid.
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
        // The double click not only makes the box but also opens it for typing.
        EXPECT_EQ(canvas_->editingBox(), c) << "its text is being edited";
        object_free(p);
        made_.pop_back();
    }
}

TEST_F(CanvasEditing, TypingIntoTheNewBoxAndReturnMakeTheObject) {
    t_object *p = shown({});
    ASSERT_NE(p, nullptr);
    BoxComponent *c = newBoxBeingTyped(p, 50, 50);
    ASSERT_NE(c, nullptr);
    // The keys are handed to the text editor itself, one character at a time, and not through the
    // window's peer as the mouse events are.
    for (char ch : std::string("t b i"))
        c->textfieldComponent()->editor()->keyPressed(juce::KeyPress(ch, juce::ModifierKeys(), juce::juce_wchar(ch)));
    tessel::test::runFor(30); // the editor tells of its changes from the message loop
    ASSERT_TRUE(c->textfieldComponent()->editor()) << "the editor stays open while its box is typed into";
    // Return is what ends the edit here; the object is made from the text after it.
    c->textfieldComponent()->editor()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    tessel::test::runFor(30);
    // Fetched from the patcher again instead of through c, since ending the edit may leave another
    // box in the place of the one that was typed into.
    t_object *box = jpatcher_get_firstobject(p);
    ASSERT_NE(box, nullptr);
    t_object *made = jbox_get_object(box);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object_classname(made), gensym("trigger"));
    // The two arguments, b and i, give an outlet each.
    EXPECT_EQ(jbox_countoutlets(box), 2) << "a trigger of two outlets";
    EXPECT_EQ(history(p).back().name, tessel::editing::transactionText("typing"));
    EXPECT_EQ(canvas_->editingBox(), nullptr);
    tessel::test::saveSnapshot(*canvas_, "typed_object");
}

TEST_F(CanvasEditing, TheNewBoxGrowsWithItsTextAndNoFurther) {
    t_object *p = shown({});
    ASSERT_NE(p, nullptr);
    BoxComponent *c = newBoxBeingTyped(p, 50, 50);
    ASSERT_NE(c, nullptr);
    // Keeping this pointer works because the edit stays open through the whole test; the box is
    // only in question once the edit ends.
    t_object *box = c->box();
    auto widthNow = [box] {
        t_rect r{};
        jbox_get_patching_rect(box, &r);
        return r.width;
    };
    // Each call adds to the text already there. The message loop runs afterwards because the
    // editor reports its changes from it, and the width would otherwise be read too early.
    auto type = [c](const std::string &text) {
        for (char ch : text)
            c->textfieldComponent()->editor()->keyPressed(juce::KeyPress(ch, juce::ModifierKeys(), juce::juce_wchar(ch)));
        tessel::test::runFor(30);
    };
    // Read before the typing, so that the limits below don't depend on anything the growing box
    // might do to the view.
    const t_rect seen = canvas_->visibleCanvasArea();
    type("t b");
    const double shortText = widthNow();
    EXPECT_LT(shortText, 120) << "a short text keeps a short box, not one to the window's edge at "
                              << seen.x + seen.width;
    type(" bang bang bang bang bang");
    EXPECT_GT(widthNow(), shortText) << "a longer text widens it";
    // The box starts at 50 and the limit leaves 5 at the right. If the visible area ran from 0 to
    // 500, the width would have to stay below 445.
    EXPECT_LT(widthNow(), seen.x + seen.width - 50 - 5) << "only as far as the text needs";
    // Two hundred characters are meant to need more room than there is, so here the limit decides
    // the width and not the text. The check allows 3 units over it.
    type(std::string(200, 'x'));
    EXPECT_LE(widthNow(), seen.x + seen.width - 50 - 5 + 3) << "never past the visible area";
}

TEST_F(CanvasEditing, EndingTheEditOfATypedBoxAnswersTheBoxStandingThereAfterwards) {
    t_object *p = shown({});
    ASSERT_NE(p, nullptr);
    BoxComponent *c = newBoxBeingTyped(p, 50, 50);
    ASSERT_NE(c, nullptr);
    // The whole text goes in at once, without key presses; the message loop then lets the editor
    // tell of it.
    c->textfieldComponent()->editor()->insertTextAtCaret("t b");
    tessel::test::runFor(30);
    // The view's answer is an untyped pointer to the box, and the test compares it with the box
    // found in the patcher afterwards.
    auto *answered = static_cast<t_object *>(object_method(tessel::test::firstView(p), gensym("endeditbox")));
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered, jpatcher_get_firstobject(p)) << "the box in the patcher now, not a freed one";
    EXPECT_EQ(object_classname(jbox_get_object(answered)), gensym("trigger"));
    EXPECT_EQ(canvas_->editingBox(), nullptr);
}

TEST_F(CanvasEditing, TypingANewSubpatcherOpensItsWindowUnlockedFromTheParentsTemplate) {
    t_object *p = shown({});
    ASSERT_NE(p, nullptr);
    // Set on the parent before the subpatcher exists, so that finding the same name on the
    // subpatcher later shows it was handed down.
    object_attr_setsym(p, gensym("subpatcher_template"), gensym("ce_template"));
    // The parent's window is already on the desktop and is part of this count.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    BoxComponent *c = newBoxBeingTyped(p, 50, 50);
    ASSERT_NE(c, nullptr);
    c->textfieldComponent()->editor()->insertTextAtCaret("p inner");
    tessel::test::runFor(30);
    object_method(tessel::test::firstView(p), gensym("endeditbox"));
    // The loop runs once more after the edit ends, so the subpatcher's window has time to appear.
    tessel::test::runFor(30);
    t_object *box = jpatcher_get_firstobject(p);
    ASSERT_NE(box, nullptr);
    // The object in a patcher box is the subpatcher itself, so it can be asked for its name and
    // its view directly.
    t_object *sub = jbox_get_object(box);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(object_classname(sub), gensym("jpatcher"));
    EXPECT_EQ(jpatcher_get_name(sub), gensym("inner"));
    EXPECT_EQ(object_attr_getsym(sub, gensym("subpatcher_template")), gensym("ce_template"));
    t_object *view = jpatcher_get_firstview(sub);
    ASSERT_NE(view, nullptr) << "the new subpatcher shows itself";
    EXPECT_EQ(patcherview_get_locked(view), 0) << "ready for its boxes";
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windowsBefore + 1);
    // Its window goes with the box that holds it.
    object_free(p);
    made_.pop_back();
    tessel::test::runFor(30);
    // One below the starting count, because the parent was in that count and the subpatcher was
    // not: a count of 1 goes to 2 and then to 0.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windowsBefore - 1) << "the parent's window went too";
}

TEST_F(CanvasEditing, AGrowHandleWidensAWidthOnlyBoxAsOneStep) {
    t_object *p = twoPads();
    ASSERT_NE(p, nullptr);
    BoxComponent *a = tessel::test::boxComponentOf(p, "a");
    ASSERT_NE(a, nullptr);
    // The selection is made directly, and before the steps are counted, so that the drag on the
    // handle is the one thing measured.
    canvas_->boxSelection.selectOnly(a);
    const size_t before = history(p).size();
    // The handle at the top-right corner moves the right edge.
    tessel::test::dragAt(*a, screen(99, 41), screen(119, 61), kLeft);
    EXPECT_EQ(rectOf(p, "a").x, 40);
    EXPECT_EQ(rectOf(p, "a").width, 80);
    EXPECT_EQ(rectOf(p, "a").height, 40) << "a width-only box keeps its height";
    ASSERT_EQ(history(p).size(), before + 1);
    EXPECT_EQ(history(p).back().name, "sizebox");
    tessel::test::saveSnapshot(*canvas_, "sized_box");
}

TEST_F(CanvasEditing, AWidthOnlyTextBoxSizedWithShiftScalesWithItsFontUntilShiftIsLetGo) {
    t_object *p = shown({tessel::test::newobjBoxJson("n", "t b", 40, 40, 1, 1)});
    ASSERT_NE(p, nullptr);
    t_object *box = tessel::test::boxOf(p, "n");
    BoxComponent *c = tessel::test::boxComponentOf(p, "n");
    ASSERT_NE(c, nullptr);
    canvas_->boxSelection.selectOnly(c);
    const double font = object_attr_getfloat(box, gensym("fontsize"));
    ASSERT_GT(font, 0);
    // The size and the font at the start are what every later value is measured against, while
    // Shift is down and after it is let go.
    const t_rect start = rectOf(p, "n");
    const size_t before = history(p).size();
    const juce::ModifierKeys shifted(kLeft.getRawFlags() | juce::ModifierKeys::shiftModifier);
    // The handle at the top-right corner of a width-only box moves the
    // right edge; with Shift the box keeps its proportions.
    tessel::test::MouseGesture size(*c, shifted);
    // One unit inside the right edge, so that the press lands on the handle and not beside it.
    const double edge = start.x + start.width - 1;
    size.press(screen(edge, start.y + 1));
    size.moveTo(screen(edge + 15, start.y + 1));
    // The width is reckoned from where the drag began: after moves to 15 and then 30 the box is 30
    // wider, not 45.
    size.moveTo(screen(edge + 30, start.y + 1));
    const t_rect scaled = rectOf(p, "n");
    EXPECT_EQ(scaled.width, start.width + 30);
    // The height grows by the same factor as the width. A box of 60 by 22 made 90 wide would be 33
    // high; the half unit allows for rounding.
    EXPECT_NEAR(scaled.height, start.height * scaled.width / start.width, 0.5) << "taller in proportion";
    EXPECT_NEAR(object_attr_getfloat(box, gensym("fontsize")), font * scaled.height / start.height, 0.5)
        << "its font grows with its height";
    tessel::test::saveSnapshot(*canvas_, "scaled_with_font");
    // The keys change with the button still down. It remains one gesture, and the next move is the
    // one that acts on it.
    size.hold(kLeft);
    size.moveTo(screen(edge + 20, start.y + 1));
    EXPECT_EQ(object_attr_getfloat(box, gensym("fontsize")), font) << "Shift let go: the font as it began";
    EXPECT_EQ(rectOf(p, "n").height, start.height) << "and the height too";
    EXPECT_EQ(rectOf(p, "n").width, start.width + 20);
    size.release(screen(edge + 20, start.y + 1));
    // Scaling with the font and then plain widening happen within one press and release, so a
    // single undo covers both.
    ASSERT_EQ(history(p).size(), before + 1) << "one step";
    EXPECT_EQ(history(p).back().name, "sizebox");
}

TEST_F(CanvasEditing, DraggingFromAnOutletToAnInletMakesACordThatSaves) {
    t_object *p = shown({tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1), tessel::test::newobjBoxJson("dst", "t b", 40, 150, 1, 1)});
    ASSERT_NE(p, nullptr);
    t_object *src = tessel::test::boxOf(p, "src"), *dst = tessel::test::boxOf(p, "dst");
    ASSERT_TRUE(src && dst);
    // The gesture needs an outlet to start from and an inlet to end on, so their absence is told
    // here and not as a cord that fails to appear.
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
    tessel::test::saveSnapshot(*canvas_, "connected");
    t_dictionary *saved = dictionary_new();
    jpatcher_appendtodictionary(p, saved);
    t_object *copy = tessel::test::patcherFromDictionary(saved);
    // The second patcher has been built by now, and the test lets go of the dictionary it made.
    object_free(saved);
    ASSERT_NE(copy, nullptr);
    // This patcher did not come from make(), so it is put on the fixture's list by hand.
    made_.push_back(copy);
    // The copy has boxes of its own: they are found by their ids in the copy, as src and dst
    // belong to the first patcher.
    EXPECT_NE(jpatcher_findline(copy, tessel::test::boxOf(copy, "src"), 0, tessel::test::boxOf(copy, "dst"), 0), nullptr)
        << "the cord is read back";

    // A release on nothing makes no cord.
    tessel::test::dragAt(*canvas_->getBoxComponent(dst), screen(44, 170), screen(300, 400), kLeft);
    // A cord that connects to nothing leaves no step behind, so there is nothing empty to undo.
    EXPECT_EQ(history(p).size(), before + 1);
    EXPECT_FALSE(canvas_->hasNewPatchlines());
}

TEST_F(CanvasEditing, CopyPasteCutAndDuplicateMakeCopiesWithTheirCordsAsOneStepEach) {
    // Built here step by step because the fixture's shown() takes boxes only, and this test needs
    // a cord from the start.
    t_object *p = make(tessel::test::patcherJson(
        {tessel::test::newobjBoxJson("src", "t b", 40, 40, 1, 1), tessel::test::newobjBoxJson("dst", "t b", 40, 150, 1, 1)},
        {"{\"source\": [\"src\", 0], \"destination\": [\"dst\", 0]}"}, false));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(30);
    canvas_ = tessel::test::canvasOf(p);
    t_object *view = tessel::test::firstView(p);
    t_object *src = tessel::test::boxOf(p, "src"), *dst = tessel::test::boxOf(p, "dst");
    ASSERT_NE(jpatcher_findline(p, src, 0, dst, 0), nullptr);
    auto boxCount = [p] {
        int n = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) ++n;
        return n;
    };
    auto selected = [this](int i) { return canvas_->boxSelection.getSelectedItem(i)->getObject(); };
    // The edit commands are typed messages, as the menus send them.
    auto command = [view](const char *name) {
        t_atom rv;
        object_method_typed(view, gensym(name), 0, nullptr, &rv);
    };

    canvas_->boxSelection.addToSelection(canvas_->getBoxComponent(src));
    canvas_->boxSelection.addToSelection(canvas_->getBoxComponent(dst));
    command("copy");
    command("paste");
    EXPECT_EQ(boxCount(), 4);
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 2) << "the copies are the selection";
    EXPECT_EQ(history(p).back().name, "paste");
    // The order of the copies in the selection isn't relied on: either may be the copy of "src",
    // so the checks below accept both ways round.
    t_object *copy1 = selected(0), *copy2 = selected(1);
    t_rect r{};
    jbox_get_patching_rect(copy1, &r);
    // The copies stand 15 across and 15 down from their originals: (40, 40) gives (55, 55) and
    // (40, 150) gives (55, 165).
    EXPECT_TRUE((r.x == 55 && r.y == 55) || (r.x == 55 && r.y == 165)) << r.x << " " << r.y;
    EXPECT_TRUE(jpatcher_findline(p, copy1, 0, copy2, 0) || jpatcher_findline(p, copy2, 0, copy1, 0))
        << "the copies are joined as the boxes were";

    // A duplicate stands 15 units from what it copies, a moved copy too.
    canvas_->boxSelection.selectOnly(canvas_->getBoxComponent(src));
    command("dup");
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 1);
    t_object *dup1 = selected(0);
    jbox_get_patching_rect(dup1, &r);
    EXPECT_EQ(r.x, 55);
    EXPECT_EQ(r.y, 55);
    // The duplicate moves from (55, 55) to (85, 55), and the next duplicate lands at (100, 70).
    // The distance is thus taken from the box being copied where it stands now, not from the first
    // original.
    canvas_->nudgeSelection(30, 0);
    command("dup");
    ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 1);
    jbox_get_patching_rect(selected(0), &r);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 70);
    EXPECT_EQ(history(p).back().name, "dup");

    // Counted after the copies above, so cutting and pasting can be checked as one box less and
    // then the same number again.
    const int before = boxCount();
    canvas_->boxSelection.selectOnly(canvas_->getBoxComponent(dst));
    command("cut");
    EXPECT_EQ(boxCount(), before - 1);
    // The box that was cut is gone under its id. Pasting is checked by the number of boxes alone.
    EXPECT_EQ(tessel::test::boxOf(p, "dst"), nullptr);
    command("paste");
    EXPECT_EQ(boxCount(), before);
    tessel::test::saveSnapshot(*canvas_, "pasted");
}

TEST_F(CanvasEditing, DuplicatedAndPastedBoxesLieOverTheBoxesTheyCopy) {
    t_object *p = twoPads();
    ASSERT_NE(p, nullptr);
    t_object *view = tessel::test::firstView(p), *a = tessel::test::boxOf(p, "a");
    auto command = [view](const char *name) {
        t_atom rv;
        object_method_typed(view, gensym(name), 0, nullptr, &rv);
    };
    // Where the copy, 15 down and right of "a", overlaps it.
    const juce::Point<int> overlap = canvas_->world().getLocalPoint(nullptr, screen(60, 60));
    // A box's position in the patcher's list, or -1 for a box that isn't in it, which would fail
    // the comparison below.
    auto place = [p](t_object *box) {
        int i = 0;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b), ++i)
            if (b == box) return i;
        return -1;
    };
    for (const char *how : {"dup", "paste"}) {
        // The round before left its copy selected and then deleted it, so the original is chosen
        // again each time.
        canvas_->boxSelection.selectOnly(canvas_->getBoxComponent(a));
        // Pasting needs something copied first, whereas a duplicate works from the selection
        // directly.
        if (std::string(how) == "paste") command("copy");
        command(how);
        ASSERT_EQ(canvas_->boxSelection.getNumSelected(), 1) << how;
        t_object *copy = canvas_->boxSelection.getSelectedItem(0)->getObject();
        ASSERT_NE(copy, a) << how;
        EXPECT_GT(place(copy), place(a)) << how << ": after the original in the patcher's order";
        juce::Component *hit = canvas_->world().getComponentAt(overlap);
        // getComponentAt answers the innermost component, which may be a part inside a box, so the
        // search goes up from there to the box it belongs to. It is null when nothing lies under
        // the point.
        BoxComponent *top = hit ? (dynamic_cast<BoxComponent *>(hit) ? dynamic_cast<BoxComponent *>(hit)
                                                                      : hit->findParentComponentOfClass<BoxComponent>())
                                : nullptr;
        ASSERT_NE(top, nullptr) << how;
        EXPECT_EQ(top->box(), copy) << how << ": drawn over the original, so a click there takes the copy";
        // The copy goes before the next round, so that the following copy is compared with "a"
        // alone and not with one left lying at the same place.
        jpatcher_deleteobj(p, copy);
        tessel::test::runFor(20);
    }
}

} // namespace
