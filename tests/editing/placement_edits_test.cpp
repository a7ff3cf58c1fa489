// Placing new boxes as the canvas asks for them: pushed aside from the boxes
// they cover, connected to the box or put into the cord that was selected,
// placed at the paste point and kept in view; each with the creation as one
// "insertobject" step that undo takes away whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "editing_support.h"
#include "patcher/patcher_record.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

class Placement : public EditingTest {
protected:
    void TearDown() override {
        preferences_setlong("autoconnectusesmouseposition", 0);
        for (t_dictionary *d : owned_) object_free(d);
        owned_.clear();
        EditingTest::TearDown();
    }
    // {"box": {...}} of an object box with the text and rectangle.
    t_atom boxDictionary(const char *id, const char *text, double x, double y, double w = 60) {
        t_dictionary *d = dictionaryOf("{\"box\": {\"id\": \"" + std::string(id) +
                                       "\", \"tesselclass\": \"newobj\", \"text\": \"" + text +
                                       "\", \"patching_rect\": [" + std::to_string(x) + ", " + std::to_string(y) +
                                       ", " + std::to_string(w) + ", 22]}}");
        owned_.push_back(d);
        t_atom a;
        atom_setobj(&a, d);
        return a;
    }
    // "newobjects" with the flags and the boxes, as the canvas sends it.
    void make(t_object *p, t_atom_long flags, std::vector<t_atom> boxes) {
        std::vector<t_atom> atoms(1);
        atom_setlong(&atoms[0], flags);
        atoms.insert(atoms.end(), boxes.begin(), boxes.end());
        send(p, "newobjects", atoms);
    }
    using EditingTest::make;
    t_rect rectOf(t_object *p, const char *id) {
        t_rect r{};
        jbox_get_patching_rect(box(p, id), &r);
        return r;
    }
    void select(t_object *view, const char *attr, t_object *thing) {
        t_atom a;
        atom_setobj(&a, thing);
        object_attr_setvalueof(view, gensym(attr), 1, &a);
    }
    bool joined(t_object *p, const char *from, t_atom_long outlet, const char *to, t_atom_long inlet) {
        return box(p, from) && box(p, to) && jpatcher_findline(p, box(p, from), outlet, box(p, to), inlet);
    }
    int cords(t_object *p) { return cordCount(p); }
    // The left edge of an inlet or outlet on the canvas.
    double ioLeft(t_object *p, const char *id, t_atom_long index, bool outlet) {
        t_rect io{};
        jbox_getiorect(box(p, id), index, nullptr, outlet ? 1 : 0, &io);
        return rectOf(p, id).x + io.x;
    }
    // The centre x of an inlet or outlet on the canvas.
    double ioCentre(t_object *p, const char *id, t_atom_long index, bool outlet) {
        t_rect io{};
        jbox_getiorect(box(p, id), index, nullptr, outlet ? 1 : 0, &io);
        return rectOf(p, id).x + io.x + io.width / 2;
    }
    std::vector<std::string> stepNames(t_object *p) {
        std::vector<std::string> names;
        for (const auto &s : tessel::editing::undoSteps(controllerOf(p))) names.push_back(s.name);
        return names;
    }
    std::vector<t_dictionary *> owned_;
};

} // namespace

TEST_F(Placement, ANewBoxIsPushedRightOfTheBoxesItCoversUnlessTheWallIsTooWide) {
    struct Case {
        const char *what;
        std::vector<double> wall; // x of 60-wide boxes at y 100 (the first 30 wide)
        double made, after;
    } cases[] = {
        {"next to a box 30 wide: 3 past its right edge", {100}, 110, 133},
        {"clear of everything: where it was made", {100}, 300, 300},
        {"a wall wider than 500: where it was made", {100, 130, 190, 250, 310, 370, 430, 490, 550, 610}, 110, 110},
    };
    for (const Case &k : cases) {
        std::vector<std::string> boxes;
        for (size_t i = 0; i < k.wall.size(); ++i)
            boxes.push_back("{\"box\": {\"id\": \"w" + std::to_string(i) +
                            "\", \"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [" +
                            std::to_string(k.wall[i]) + ", 100, " + (i ? "60" : "30") + ", 22]}}");
        t_object *p = make(patcherWith(boxes));
        ASSERT_NE(p, nullptr);
        editView(p);
        make(p, NEWOBJECTS_SELECT | NEWOBJECTS_PUSHASIDE, {boxDictionary("n", "t b", k.made, 100, 40)});
        ASSERT_NE(box(p, "n"), nullptr) << k.what;
        EXPECT_EQ(rectOf(p, "n").x, k.after) << k.what;
        EXPECT_EQ(stepNames(p), std::vector<std::string>{tessel::editing::transactionText("insertobject")}) << k.what;
        undo(p);
        EXPECT_EQ(box(p, "n"), nullptr) << k.what;
        redo(p);
        EXPECT_EQ(rectOf(p, "n").x, k.after) << k.what << ": redone where it was pushed";
    }
}

// Position mode (the preference off): the new box stays where it was made
// and is cabled from the selected box when it lies below it, into it when
// above; one undo takes the box and its cord.
TEST_F(Placement, ANewBoxIsCabledToTheSelectedBoxByWhereItStands) {
    struct Case {
        const char *what;
        double y;
        bool below;
    } cases[] = {{"made below", 200, true}, {"made above", 20, false}};
    for (const Case &k : cases) {
        t_object *p = make(patcherWith({objectBox("s", "t b b", 100, 100)}));
        ASSERT_NE(p, nullptr);
        t_object *view = editView(p);
        select(view, "selectedboxes", box(p, "s"));
        make(p, 0x451, {boxDictionary("n", "t b", 300, k.y)});
        ASSERT_NE(box(p, "n"), nullptr) << k.what;
        EXPECT_EQ(rectOf(p, "n").x, 300) << k.what << ": not moved";
        EXPECT_EQ(k.below ? joined(p, "s", 0, "n", 0) : joined(p, "n", 0, "s", 0), true) << k.what;
        EXPECT_EQ(cords(p), 1) << k.what;
        EXPECT_EQ(stepNames(p).size(), 1u) << k.what;
        undo(p);
        EXPECT_EQ(box(p, "n"), nullptr) << k.what;
        EXPECT_EQ(cords(p), 0) << k.what;
        redo(p);
        EXPECT_EQ(cords(p), 1) << k.what << ": redone with its cord";
    }
}

// Mouse mode: below the selected box at the outlet nearest the pointer, or
// above it into the nearest inlet, at a gap of the vertical grid (at most
// 10), on the grid when the view snaps.
TEST_F(Placement, WithTheMouseANewBoxStandsAtTheNearestOutletOrInletOnTheGrid) {
    struct Case {
        const char *what;
        double grid;
        bool snap;
        double pointerX, pointerY;
        bool below;
        double y; // the new box's y afterwards
    } cases[] = {
        // 100 + 22 + 10 = 132, + 8 = 140, - 140 mod 16 = 128.
        {"below, grid 16 with snap", 16, true, 178, 140, true, 128},
        {"below, grid 4: a gap of 4", 4, false, 178, 140, true, 126},
        {"below, grid 20: a gap of 10", 20, false, 178, 140, true, 132},
        // 100 - 22 - 10 = 68, + 8 = 76, - 76 mod 16 = 64.
        {"above, grid 16 with snap", 16, true, 178, 60, false, 64},
    };
    preferences_setlong("autoconnectusesmouseposition", 1);
    for (const Case &k : cases) {
        t_object *p = make(patcherWith({objectBox("s", "t b b b", 100, 100)}));
        ASSERT_NE(p, nullptr);
        double grid[2] = {k.grid, k.grid};
        object_attr_setdouble_array(p, gensym("gridsize"), 2, grid);
        t_object *view = editView(p);
        object_attr_setlong(view, gensym("gridsnap"), k.snap);
        double pointer[2] = {k.pointerX, k.pointerY};
        object_attr_setdouble_array(view, gensym("pointer"), 2, pointer);
        select(view, "selectedboxes", box(p, "s"));
        make(p, 0x451, {boxDictionary("n", "t b", 300, 300)});
        ASSERT_NE(box(p, "n"), nullptr) << k.what;
        EXPECT_EQ(rectOf(p, "n").y, k.y) << k.what;
        if (k.below) {
            // The pointer is nearest the right outlet (the third).
            EXPECT_TRUE(joined(p, "s", 2, "n", 0)) << k.what;
            EXPECT_EQ(ioLeft(p, "n", 0, false), ioLeft(p, "s", 2, true)) << k.what << ": its inlet under the outlet";
        } else {
            EXPECT_TRUE(joined(p, "n", 0, "s", 0)) << k.what << ": into the only inlet";
            EXPECT_EQ(ioLeft(p, "n", 0, true), ioLeft(p, "s", 0, false)) << k.what << ": its outlet over the inlet";
        }
        undo(p);
        EXPECT_EQ(box(p, "n"), nullptr) << k.what;
        EXPECT_EQ(cords(p), 0) << k.what;
    }
}

// A box made while one cord is selected goes into it: the cord is replaced
// by two with its look, the box lines up under the source's outlet and the
// three boxes stand at equal gaps; one undo brings the old cord back.
TEST_F(Placement, ANewBoxPutIntoASelectedCordTakesItsPlaceAndLook) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 100, 100), objectBox("z", "t b", 100, 200)},
                                   {"{\"patchline\": {\"source\": [\"a\", 0], \"destination\": [\"z\", 0], "
                                    "\"color\": [1.0, 0.0, 0.0, 1.0]}}"}));
    ASSERT_NE(p, nullptr);
    t_object *view = editView(p);
    select(view, "selectedlines", jpatcher_get_firstline(p));
    make(p, 0x451, {boxDictionary("n", "t b", 300, 40)});
    ASSERT_NE(box(p, "n"), nullptr);
    EXPECT_EQ(cords(p), 2);
    EXPECT_TRUE(joined(p, "a", 0, "n", 0));
    EXPECT_TRUE(joined(p, "n", 0, "z", 0));
    for (t_object *c = jpatcher_get_firstline(p); c; c = jpatchline_get_nextline(c)) {
        t_jrgba color{};
        jpatchline_get_color(c, &color);
        EXPECT_EQ(color.red, 1) << "the old cord's colour";
        EXPECT_EQ(color.green, 0);
    }
    EXPECT_EQ(ioCentre(p, "n", 0, false), ioCentre(p, "a", 0, true)) << "lined up under the outlet";
    const t_rect a = rectOf(p, "a"), n = rectOf(p, "n"), z = rectOf(p, "z");
    EXPECT_EQ(n.y - (a.y + a.height), z.y - (n.y + n.height)) << "equal gaps";
    EXPECT_EQ(z.y, 200) << "the ends stay";
    EXPECT_EQ(stepNames(p).size(), 1u);
    undo(p);
    EXPECT_EQ(box(p, "n"), nullptr);
    ASSERT_EQ(cords(p), 1);
    EXPECT_TRUE(joined(p, "a", 0, "z", 0));
    redo(p);
    EXPECT_TRUE(joined(p, "a", 0, "n", 0));
    EXPECT_TRUE(joined(p, "n", 0, "z", 0));
    EXPECT_EQ(cords(p), 2);
}

// Two selected boxes, or a box and a cord: nothing is connected.
TEST_F(Placement, ASelectionOfMoreThanOneThingConnectsNothing) {
    t_object *p = make(patcherWith({objectBox("a", "t b", 100, 100), objectBox("b", "t b", 200, 100)},
                                   {cordBetween("a", 0, "b", 0)}));
    ASSERT_NE(p, nullptr);
    t_object *view = editView(p);
    t_atom two[2];
    atom_setobj(two, box(p, "a"));
    atom_setobj(two + 1, box(p, "b"));
    object_attr_setvalueof(view, gensym("selectedboxes"), 2, two);
    select(view, "selectedlines", jpatcher_get_firstline(p));
    make(p, 0x451, {boxDictionary("n", "t b", 300, 300)});
    EXPECT_EQ(cords(p), 1);
    EXPECT_EQ(rectOf(p, "n").y, 300);
}

TEST_F(Placement, LiningUpMovesTheBoxAtTheFirstInletOrOutletOnly) {
    t_object *p = make(patcherWith({objectBox("a", "t b b", 100, 100), objectBox("b", "pack 0 0 0", 170, 200)},
                                   {cordBetween("a", 1, "b", 2)}));
    ASSERT_NE(p, nullptr);
    t_object *c = controllerOf(p);
    EXPECT_EQ(jpatchercontroller_lineupconnections(c, box(p, "a"), box(p, "b")), KERNEL_ERR_NONE);
    EXPECT_EQ(rectOf(p, "a").x, 100);
    EXPECT_EQ(rectOf(p, "b").x, 170) << "outlet 1 to inlet 2: nothing moves";
    EXPECT_TRUE(tessel::editing::undoSteps(c).empty());
    // From outlet 1 into inlet 0 the destination moves under the outlet.
    jpatchercontroller_connectobjects(c, box(p, "a"), 1, box(p, "b"), 0, nullptr);
    jpatchercontroller_lineupconnections(c, box(p, "a"), box(p, "b"));
    EXPECT_EQ(ioCentre(p, "b", 0, false), ioCentre(p, "a", 1, true));
    t_jcommand *command = jcommand_lookup(gensym("lineupconnections"));
    EXPECT_EQ(tessel::editing::undoSteps(c).back().name, command && command->label ? command->label->s_name : "");
    undo(p);
    EXPECT_EQ(rectOf(p, "b").x, 170);
}

// Pasted at a point: the boxes' top-left corner goes to the patcher's
// paste point; kept in view: boxes made outside the visible part move into
// it at the paste offset, which starts again at 15 when it has grown past
// the visible rectangle.
TEST_F(Placement, NewBoxesGoToThePastePointAndIntoView) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    editView(p);
    auto *record = reinterpret_cast<t_jpatcher *>(p);
    record->pastepoint[0] = 50;
    record->pastepoint[1] = 70;
    make(p, NEWOBJECTS_ATPASTEPOINT | NEWOBJECTS_SELECT,
         {boxDictionary("a", "t b", 200, 300), boxDictionary("b", "t b", 260, 340)});
    EXPECT_EQ(rectOf(p, "a").x, 50);
    EXPECT_EQ(rectOf(p, "a").y, 70);
    EXPECT_EQ(rectOf(p, "b").x, 110) << "the boxes keep their places among themselves";
    EXPECT_EQ(rectOf(p, "b").y, 110);
    undo(p);
    redo(p);
    EXPECT_EQ(rectOf(p, "a").x, 50) << "redone where it was placed";
    record->pastepoint[0] = record->pastepoint[1] = 0;

    auto *c = jpatchercontroller_cast(controllerOf(p));
    c->pasteoffset[0] = 40;
    c->pasteoffset[1] = 500;
    make(p, NEWOBJECTS_KEEPVISIBLE | NEWOBJECTS_SELECT, {boxDictionary("far", "t b", 900, 900)});
    EXPECT_EQ(c->pasteoffset[0], 15);
    EXPECT_EQ(c->pasteoffset[1], 15) << "past the visible bottom edge: back to 15";
    EXPECT_EQ(rectOf(p, "far").x, 15);
    EXPECT_EQ(rectOf(p, "far").y, 15);
}
