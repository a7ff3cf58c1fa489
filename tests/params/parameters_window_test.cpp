// The Parameters window under the test display: a locked patcher window
// whose table lists the hub's parameters, one row each in the hub's order,
// their settings in columns; a cell edited there is one undoable step of
// the parameter's own patcher. A picture goes to the test log.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "dataview/ui/dataview_component.h"
#include "parameter_support.h"
#include "platform/window_manager_atoms.h"
#include "support/queue_drain.h"
#include "support/snapshot.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;

namespace {

class ParametersWindow : public ParameterTest {
protected:
    static void SetUpTestSuite() { tessel::platform::ensureWindowManagerAtoms(); }
    void TearDown() override {
        if (window_) object_free(window_);
        window_ = nullptr;
        ParameterTest::TearDown();
    }
    bool onDisplay() const { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
    t_object *open(t_object *patcher) {
        t_object *hub = jpatcher_get_parameterhub(patcher);
        window_ = hub ? static_cast<t_object *>(object_method(hub, gensym("show_window"))) : nullptr;
        drainQueue();
        return window_;
    }
    t_object *viewer() {
        t_object *v = nullptr;
        object_method(window_, gensym("getviewer"), &v);
        return v;
    }
    t_jdataview *dataView() { return static_cast<t_jdataview *>(object_attr_getobj(viewer(), gensym("dv"))); }
    std::string cell(const char *column, t_object *row) {
        char text[256] = {0};
        object_method(viewer(), gensym("getcelltext"), gensym(column), row, text, reinterpret_cast<void *>(256));
        return text;
    }
    t_object *window_ = nullptr;
};

std::string dial(const char *id, const char *name, int order) {
    return dialBox(id, std::string("\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"") +
                           name + "\", \"parameter_order\": " + std::to_string(order) +
                           ", \"parameter_mmax\": 10.0, \"parameter_unitstyle\": 4, \"parameter_speedlim\": 0.0}}");
}

} // namespace

TEST_F(ParametersWindow, ListsThePatchersParametersAndEditsOneUndoably) {
    t_object *p = make(patcherOf({dial("obj-1", "gain", 2), dial("obj-2", "pan", 1), dial("obj-3", "tone", 3)}));
    ASSERT_NE(p, nullptr);
    turnDial(box(p, "obj-1"), 6);
    ASSERT_NE(open(p), nullptr);
    ASSERT_NE(viewer(), nullptr);
    t_object *gain = object_parameter_lookup(box(p, "obj-1"));
    EXPECT_EQ(cell("parameter_longname", gain), "gain");
    EXPECT_EQ(cell("parameter_range", gain), "0. 10.");
    EXPECT_EQ(cell("parameter_unitstyle", gain), "Loudness (Decibels)");
    EXPECT_EQ(cell("parameter_maxval", gain), "6.0 dB") << "the value in its unit style";
    EXPECT_TRUE(object_method(viewer(), gensym("getcelleditable"), gensym("parameter_longname"), gain) != nullptr);
    // The edit of a cell, as the table hands it over.
    t_atom text;
    atom_setsym(&text, gensym("0 20"));
    object_method(viewer(), gensym("setparametervalue"), gensym("parameter_range"), gain, reinterpret_cast<void *>(1), &text);
    EXPECT_EQ(get(box(p, "obj-1"), "parameter_range"), "0 20");
    object_method(jpatcher_get_controller(p), gensym("undo"));
    EXPECT_EQ(get(box(p, "obj-1"), "parameter_range"), "0 10") << "one undoable step of the dial's patcher";
    // A cell that shows a label takes a label back.
    atom_setsym(&text, gensym("Semitones"));
    object_method(viewer(), gensym("setparametervalue"), gensym("parameter_unitstyle"), gain, reinterpret_cast<void *>(1), &text);
    EXPECT_EQ(get(box(p, "obj-1"), "parameter_unitstyle"), "7");
    EXPECT_EQ(cell("parameter_unitstyle", gain), "Semitones");
    t_object *view = static_cast<t_object *>(object_method(window_, gensym("getpatcherview")));
    auto *table = view ? static_cast<tessel::dataview::DataViewComponent *>(jdataview_getcomponent(dataView(), view))
                       : nullptr;
    if (!table || !table->listBox()) GTEST_SKIP() << "the window has no table without a display to show it on";
    EXPECT_EQ(table->listBox()->getNumRows(), 3);
    if (onDisplay()) {
        EXPECT_TRUE(table->isShowing());
    }
    saveSnapshot(*table, "three_parameters");
}
