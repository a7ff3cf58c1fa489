// The floating inspector's controller across a rebuild: a selection that
// changes inside an edit is shown once, when the edit ends, by a new
// inspector that keeps the sections the user opened and closed and the rows'
// scroll position, so the rebuild does not show.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "dataview/model/dataview_record.h"
#include "graphics/gui_support.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/objectlist.h"
#include "inspector_support.h"
#include "platform/window_manager_atoms.h"
#include "tessel/app/preferences.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/transactions.h"

namespace {

using namespace tessel::inspector;

std::vector<bool> openFlags(t_inspector *x) {
    std::vector<bool> out;
    for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i)
        out.push_back(jdataview_section_isopen(jdataview_getnthsection(x->dv, i)) != 0);
    return out;
}

double scrolledTo(t_inspector *x) {
    double start = -1;
    jdataview_getvertscrollvalues(x->dv, nullptr, nullptr, &start, nullptr);
    return start;
}

class InspectorController : public ::testing::Test {
protected:
    void SetUp() override {
        tessel::platform::ensureWindowManagerAtoms();
        TESSEL_REQUIRE_DISPLAY();
    }
};

TEST_F(InspectorController, ASelectionChangedInAnEditKeepsTheOpenSectionsAndTheScrollPosition) {
    t_object *p = tessel::test::patcherOfBoxes({});
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    // Boxes of a class no other inspector test shows (object boxes are all
    // of one class): the tab remembered for the class reaches no other test.
    t_object *first = newobject_sprintf(p, "@tesselclass colorwell @patching_rect 10 10 40 40");
    t_object *second = newobject_sprintf(p, "@tesselclass colorwell @patching_rect 60 10 40 40");
    ASSERT_TRUE(first && second);
    t_atom selected;
    atom_setobj(&selected, first);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
    t_atom command;
    atom_setsym(&command, gensym("dialog"));
    typedmess(view, gensym("command"), 1, &command);
    tessel::test::runFor(50);
    t_object *controller = inspectorcontroller_global();
    t_object *window = inspectorcontroller_windowpatcher(controller);
    t_inspector *x = inspectorOf(inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr);
    inspector_selectview(x, kViewAll);
    tessel::test::runFor(50);
    ASSERT_GE(jdataview_getnumsections(x->dv), 2) << "a section to close and one to scroll in";
    // The user closes the first section and scrolls the rows.
    jdataview_section_setopen(x->dv, jdataview_getnthsection(x->dv, 0), 0);
    tessel::test::runFor(20);
    double min = 0, max = 0, start = 0, size = 0;
    ASSERT_EQ(jdataview_getvertscrollvalues(x->dv, &min, &max, &start, &size), 0) << "the rows are shown";
    const double scrolled = 48;
    ASSERT_GT(max - size, scrolled) << "more rows than the window shows";
    jdataview_setvertscrollvalues(x->dv, scrolled, size);
    tessel::test::runFor(20);
    ASSERT_DOUBLE_EQ(scrolledTo(x), scrolled);
    const std::vector<bool> open = openFlags(x);
    // The selection changes inside an edit: the inspector is made again
    // when the edit ends. (A new controller follows selections once the
    // canvas has reported the end of a mouse drag.)
    object_notify(view, gensym("enddrag"), nullptr);
    jpatcher_notify_begintransaction(p, view);
    atom_setobj(&selected, second);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
    jpatcher_notify_endtransaction(p, view);
    t_inspector *y = inspectorOf(inspectorcontroller_box(controller));
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(objectlist_first(y->inspectees), second) << "the new selection is inspected";
    EXPECT_EQ(openFlags(y), open) << "the sections as the user left them";
    EXPECT_DOUBLE_EQ(scrolledTo(y), scrolled) << "the rows where the user scrolled them";
    tessel::test::runFor(50);
    EXPECT_DOUBLE_EQ(scrolledTo(y), scrolled) << "and still there once the window has drawn";
    object_free(window);
    object_free(p);
}

} // namespace
