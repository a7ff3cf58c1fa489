// The Watchpoints window's list box on real watched cords: one row per
// watchpoint in the order of their numbers, a row added and removed as
// watchpoints come and go, the cells' texts (the History cell after the
// messages 1 to 5 reads "4 3 2"), the row menu's enabled items, and mode
// changes that go through the cord's patcher as undoable steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/trace_mode.h"
#include "editing/patcher_controller.h"
#include "inspector/watchpoints/tap_window.h"
#include "support/patcher_json.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::app::traceState;

// One inlet and one outlet each lets box d both end the cord from c and start the one to e.
std::string box(const char *id, double y) {
    return std::string(R"({"box": {"id": ")") + id +
           R"(", "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, )" + std::to_string(y) +
           R"(, 60.0, 22.0], "numinlets": 1, "numoutlets": 1}})";
}

// Keeps two patchers apart: patcher_ holds the watched cords, window_ only the list box. What the
// list box shows of the cords therefore has to reach it through the watchpoints, not through its
// own patcher.
class WatchpointsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Two cords, watched as 2 (watch) and 1 (break), a third unwatched.
        patcher_ = tessel::test::patcherOfJsonText(
            R"({"patcher": {"rect": [0, 0, 400, 300], "boxes": [)" + box("a", 20) + ", " + box("b", 60) + ", " +
            box("c", 100) + ", " + box("d", 140) + ", " + box("e", 180) +
            R"(], "lines": [{"patchline": {"source": ["a", 0], "destination": ["b", 0], "watchpoint_id": 2, "watchpoint_flags": 1}},
              {"patchline": {"source": ["c", 0], "destination": ["d", 0], "watchpoint_id": 1, "watchpoint_flags": 2}},
              {"patchline": {"source": ["d", 0], "destination": ["e", 0]}}]}})");
        ASSERT_NE(patcher_, nullptr);
        window_ = tessel::test::patcherOfJsonText(R"({"patcher": {"rect": [0, 0, 380, 400], "boxes": [], "lines": []}})");
        ASSERT_NE(window_, nullptr);
        // The box's attributes go into a dictionary that is wrapped under the key "box", the same
        // shape a box has in a patcher's text.
        t_dictionary *d = dictionary_sprintf("@tesselclass tapviewer @patching_rect 0. 0. 380. 400. @rowheight 21.");
        t_dictionary *entry = dictionary_new();
        dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(d));
        listbox_ = newobject_fromdictionary(window_, entry);
        // Only the outer dictionary is freed; d was appended to it and is not freed separately.
        object_free(entry);
        ASSERT_NE(listbox_, nullptr);
        ASSERT_EQ(tessel::inspector::tapviewer_current(), listbox_);
        // The data view is the list box's own. It is only borrowed here, so TearDown does not free
        // it and it is not usable once window_ is gone.
        dv_ = static_cast<t_jdataview *>(object_attr_getobj(listbox_, gensym("dv")));
        ASSERT_NE(dv_, nullptr);
    }
    // The list box goes first, while the watchpoints it shows still exist; the trace state is
    // reset last, after freeing the watchpoints can no longer change it.
    void TearDown() override {
        if (window_) object_free(window_);
        if (patcher_) object_free(patcher_);
        traceState() = {};
    }
    t_object *cordFrom(const char *id) {
        for (t_object *l = jpatcher_get_firstline(patcher_); l; l = jpatchline_get_nextline(l))
            if (jpatchline_get_box1(l) == jpatcher_getboxbyid(patcher_, gensym(id))) return l;
        return nullptr;
    }
    // Reads the rows in display order, or none if there is no section. The list is a copy of the
    // moment, so it has to be fetched again after a watchpoint is added or removed.
    std::vector<t_rowref> rows() {
        std::vector<t_rowref> out;
        t_jdataview_section *s = jdataview_getnthsection(dv_, 0);
        for (t_atom_long i = 0, n = s ? jdataview_section_getnumrows(s) : 0; i < n; ++i)
            out.push_back(jdataview_section_getnthrow(s, i));
        return out;
    }
    // The 256 passed along is the size of the buffer and must change with it. The buffer starts
    // out empty, so a cell that writes nothing reads as "".
    std::string cell(const char *column, t_rowref row) {
        char text[256] = "";
        object_method(listbox_, gensym("getcelltext"), gensym(column), row, text, reinterpret_cast<void *>(256));
        return text;
    }
    // Reads the pointer lying directly behind the t_object header of the row's display object.
    // This rests on the watchpoint being the first field there, so a field put before it would
    // break these tests.
    t_object *watchpointOfRow(t_rowref row) {
        auto *display = static_cast<t_object *>(object_method(listbox_, gensym("getrowobject"), row));
        return display ? *reinterpret_cast<t_object **>(reinterpret_cast<char *>(display) + sizeof(t_object))
                       : nullptr;
    }
    t_object *patcher_ = nullptr, *window_ = nullptr, *listbox_ = nullptr;
    t_jdataview *dv_ = nullptr;
};

TEST_F(WatchpointsWindow, ShowsOneRowPerWatchpointInNumberOrderAndFollowsThem) {
    std::vector<t_rowref> r = rows();
    ASSERT_EQ(r.size(), 2u);
    // The cord from c is second in the patcher's text but has number 1, so this order can only
    // come from the numbers.
    EXPECT_EQ(watchpointOfRow(r[0]), jpatchline_get_wiretap(cordFrom("c"))) << "number 1 first";
    EXPECT_EQ(watchpointOfRow(r[1]), jpatchline_get_wiretap(cordFrom("a")));

    // Numbers 1 and 2 are taken, so the new watchpoint sorts behind both.
    object_method(cordFrom("d"), gensym("addwiretap"), nullptr, reinterpret_cast<void *>(1));
    r = rows();
    ASSERT_EQ(r.size(), 3u) << "a new watchpoint is a new last row";
    EXPECT_EQ(watchpointOfRow(r[2]), jpatchline_get_wiretap(cordFrom("d")));

    object_method(cordFrom("a"), gensym("removewiretap"));
    r = rows();
    ASSERT_EQ(r.size(), 2u) << "a freed watchpoint's row goes at once";
    EXPECT_EQ(watchpointOfRow(r[0]), jpatchline_get_wiretap(cordFrom("c")));
}

TEST_F(WatchpointsWindow, CellsShowTheLastValueTheCountAndTheRecentHistory) {
    // Row 1 is watchpoint 2 on the cord from a, which is in watch mode; row 0 belongs to the cord
    // in break mode.
    t_rowref row = rows().at(1);
    t_outlet *o = outlet_nth(jbox_get_object(jpatcher_getboxbyid(patcher_, gensym("a"))), 0);
    EXPECT_EQ(cell("history", row), "");
    traceState().on = 1;
    for (int i = 1; i <= 5; ++i) outlet_int(o, i);
    EXPECT_EQ(cell("value", row), "5");
    EXPECT_EQ(cell("count", row), "5");
    EXPECT_EQ(cell("history", row), "4 3 2");
    // The expected name is asked of the sending object itself, not taken from the box text "t b".
    EXPECT_EQ(cell("classname", row), std::string(object_classname(jbox_get_object(jpatcher_getboxbyid(patcher_, gensym("a"))))->s_name));

    // "Reset Count" (item 2) and "Clear History" (item 5) of the row menu.
    t_atom item;
    atom_setlong(&item, 2);
    // Choosing a menu item means setting the cell's value: the item's index is passed as one atom,
    // and the 1 is the number of atoms.
    object_method(listbox_, gensym("number_setvalue"), gensym("number"), row, reinterpret_cast<void *>(1), &item);
    EXPECT_EQ(cell("count", row), "0");
    atom_setlong(&item, 5);
    object_method(listbox_, gensym("number_setvalue"), gensym("number"), row, reinterpret_cast<void *>(1), &item);
    EXPECT_EQ(cell("history", row), "");
    EXPECT_EQ(cell("value", row), "5") << "the last value stays";
}

TEST_F(WatchpointsWindow, TheRowMenuEnablesItsItemsByTheTraceAndTheHistory) {
    t_rowref row = rows().at(1);
    // Gives one digit per menu item, 1 for enabled. The count goes in as the room in items, 16,
    // and comes back as the number of entries; the block of flags is handed to the caller and
    // freed here.
    auto enabled = [&] {
        t_atom items[16];
        t_atom_long count = 16, current = -1;
        char *on = nullptr;
        object_method(listbox_, gensym("getcellmenu"), gensym("number"), row, &count, items, &on, &current);
        std::string flags;
        for (t_atom_long i = 0; on && i < count; ++i) flags += on[i] ? '1' : '0';
        sysmem_freeptr(on);
        return flags;
    };
    // Digits count from item 0, "Remove Watchpoint". Items 5 and 6 act on the history and are
    // still off, as nothing has been sent.
    EXPECT_EQ(enabled(), "1110100") << "an empty history can be neither cleared nor shown";
    traceState().on = 1;
    outlet_int(outlet_nth(jbox_get_object(jpatcher_getboxbyid(patcher_, gensym("a"))), 0), 1);
    EXPECT_EQ(enabled(), "1110111");
    // Set by hand, so nothing really waits at a break; the menu goes by the state alone, and only
    // item 0 changes.
    traceState().paused = 1;
    EXPECT_EQ(enabled(), "0110111") << "no removing while execution is held at a break";
}

TEST_F(WatchpointsWindow, AModeChoiceIsOneUndoableStepOfTheCordsPatcher) {
    t_rowref row = rows().at(1);
    t_object *tap = jpatchline_get_wiretap(cordFrom("a"));
    // Taken from the patcher that holds the cord, not from the window's, so the checks below show
    // where the undo step was made.
    t_object *controller = jpatcher_get_controller(patcher_);
    ASSERT_NE(controller, nullptr);
    auto choose = [&](t_atom_long index) {
        t_atom a;
        atom_setlong(&a, index);
        object_method(listbox_, gensym("action_setvalue"), gensym("action"), row, reinterpret_cast<void *>(1), &a);
    };
    // The cord was loaded with flags 1, so index 1 changes nothing and must leave nothing to undo.
    choose(1);
    EXPECT_FALSE(object_method(controller, gensym("canundo"))) << "the mode it has already makes no step";
    choose(3);
    EXPECT_EQ(object_attr_getlong(tap, gensym("flags")), 3);
    ASSERT_TRUE(object_method(controller, gensym("canundo")));
    jpatchercontroller_undo(controller);
    // The watchpoint is fetched from the cord again instead of using tap, so the check does not
    // depend on undo keeping the same object.
    EXPECT_EQ(object_attr_getlong(jpatchline_get_wiretap(cordFrom("a")), gensym("flags")), 1);
}

} // namespace
