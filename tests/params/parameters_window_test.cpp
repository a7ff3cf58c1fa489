// The Parameters window under the test display: a locked patcher window
// whose table lists the hub's parameters, one row each in the hub's order,
// their settings in columns; a cell edited there is one undoable step of
// the parameter's own patcher. A picture goes to the test log.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

#include "dataview/ui/dataview_component.h"
#include "parameter_support.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "platform/window_manager_atoms.h"
#include "support/queue_drain.h"
#include "support/snapshot.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/types.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/outlet.h"

using namespace tessel::test;

namespace {

// Opens the Parameters window through a patcher's parameter hub and drives its table by sending
// the viewer the messages the table itself would send, with the parameter object as the row. Edits
// made that way are checked on the dial's own settings, and changes to the dial are checked in the
// cells. The window is held in one field: a test that frees it must clear the field, and must do
// so before opening another. Checks that need a real table or canvas are skipped when there is no
// display. A small box class at the end supplies a parameter whose value is a dictionary.
class ParametersWindow : public ParameterTest {
protected:
    static void SetUpTestSuite() { tessel::platform::ensureWindowManagerAtoms(); }
    void TearDown() override {
        // The window goes before the base class frees the patchers, because its rows are
        // parameters that belong to them.
        if (window_) object_free(window_);
        window_ = nullptr;
        ParameterTest::TearDown();
    }
    bool onDisplay() const { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
    // Returns null when the patcher has no hub or the hub gives no window. The field is
    // overwritten without freeing what it held, so a test opening a second window must close the
    // first.
    t_object *open(t_object *patcher) {
        t_object *hub = jpatcher_get_parameterhub(patcher);
        window_ = hub ? static_cast<t_object *>(object_method(hub, gensym("show_window"))) : nullptr;
        drainQueue();
        return window_;
    }
    // The viewer comes back through the pointer argument, not as the return value, so an
    // unanswered message leaves null.
    t_object *viewer() {
        t_object *v = nullptr;
        object_method(window_, gensym("getviewer"), &v);
        return v;
    }
    t_jdataview *dataView() { return static_cast<t_jdataview *>(object_attr_getobj(viewer(), gensym("dv"))); }
    std::string cell(const char *column, t_object *row) {
        // Zero-filled, so a cell that writes nothing reads as an empty string. The buffer size
        // travels as a pointer-sized argument, since the message call passes its arguments
        // untyped.
        char text[256] = {0};
        object_method(viewer(), gensym("getcelltext"), gensym(column), row, text, reinterpret_cast<void *>(256));
        return text;
    }
    t_object *window_ = nullptr;
};

// Names the parameter and sets its order, with the upper limit raised to 10 so that tests can turn
// the dial to values such as 6.
std::string dial(const char *id, const char *name, int order) {
    return dialBox(id, std::string("\"parameter_enable\": 1, \"saved_attribute_attributes\": {\"valueof\": {\"parameter_longname\": \"") +
                           name + "\", \"parameter_order\": " + std::to_string(order) +
                           ", \"parameter_mmax\": 10.0, \"parameter_unitstyle\": 4, \"parameter_speedlim\": 0.0}}");
}

} // namespace

TEST_F(ParametersWindow, ListsThePatchersParametersAndEditsOneUndoably) {
    // The orders are 2, 1 and 3, so the order of the boxes in the patcher differs from the order
    // of the parameters.
    t_object *p = make(patcherOf({dial("obj-1", "gain", 2), dial("obj-2", "pan", 1), dial("obj-3", "tone", 3)}));
    ASSERT_NE(p, nullptr);
    turnDial(box(p, "obj-1"), 6);
    ASSERT_NE(open(p), nullptr);
    ASSERT_NE(viewer(), nullptr);
    t_object *gain = object_parameter_lookup(box(p, "obj-1"));
    EXPECT_EQ(cell("parameter_longname", gain), "gain");
    // Cells write floats with a trailing point, "0. 10.", whereas the fixture's own reader gives
    // "0 10" for the same setting. Expected texts for the two are not interchangeable.
    EXPECT_EQ(cell("parameter_range", gain), "0. 10.");
    EXPECT_EQ(cell("parameter_unitstyle", gain), "Loudness (Decibels)");
    EXPECT_EQ(cell("parameter_maxval", gain), "6.");
    EXPECT_TRUE(object_method(viewer(), gensym("getcelleditable"), gensym("parameter_longname"), gain) != nullptr);
    // The edit of a text cell, as the table hands it over: the typed text as atoms.
    std::vector<t_atom> range = atomsOf("0 20");
    // The 2 is the number of atoms, cast to a pointer for the untyped call; it must match the
    // length of the array passed after it.
    object_method(viewer(), gensym("range_setvalue"), gensym("parameter_range"), gain, reinterpret_cast<void *>(2), range.data());
    t_atom text;
    EXPECT_EQ(get(box(p, "obj-1"), "parameter_range"), "0 20");
    object_method(jpatcher_get_controller(p), gensym("undo"));
    EXPECT_EQ(get(box(p, "obj-1"), "parameter_range"), "0 10") << "one undoable step of the dial's patcher";
    // A cell that shows a label takes a label back.
    atom_setsym(&text, gensym("Semitones"));
    object_method(viewer(), gensym("unitstyle_setvalue"), gensym("parameter_unitstyle"), gain, reinterpret_cast<void *>(1), &text);
    EXPECT_EQ(get(box(p, "obj-1"), "parameter_unitstyle"), "7");
    EXPECT_EQ(cell("parameter_unitstyle", gain), "Semitones");
    t_object *view = static_cast<t_object *>(object_method(window_, gensym("getpatcherview")));
    auto *table = view ? static_cast<tessel::dataview::DataViewComponent *>(jdataview_getcomponent(dataView(), view))
                       : nullptr;
    // Everything above talks to the viewer and works without a table. From here on the component
    // itself is needed, so the test stops early when there is none.
    if (!table || !table->listBox()) GTEST_SKIP() << "the window has no table without a display to show it on";
    EXPECT_EQ(table->listBox()->getNumRows(), 3);
    if (onDisplay()) {
        EXPECT_TRUE(table->isShowing());
    }
    saveSnapshot(*table, "three_parameters");
}

namespace {

// The Parameters window of the patcher of one dial with the given settings.
class ParametersWindowCells : public ParametersWindow {
protected:
    // Returns the parameter object, which the table uses as its row, and keeps the box itself in
    // the dial field for reading settings. Null means that the load, the patcher lookup or the
    // opening of the window failed.
    t_object *showDial(const std::string &settings) {
        dial_ = dialWith(settings);
        if (!dial_) return nullptr;
        t_object *patcher = nullptr;
        object_obex_lookup(dial_, gensym("#P"), &patcher);
        if (!patcher || !open(patcher)) return nullptr;
        return object_parameter_lookup(dial_);
    }
    struct Menu {
        std::vector<std::string> items;
        std::string enabled; // '1' or '0' per item
    };
    Menu menu(const char *column, t_object *row) {
        Menu m;
        t_atom items[32];
        // The count works both ways: it goes in as the room in the array, 32, and comes back as
        // the number of items. A column without a menu is expected to bring back 0.
        t_atom_long count = 32, current = -1;
        char *enabled = nullptr;
        object_method(viewer(), gensym("getcellmenu"), gensym(column), row, &count, items, &enabled, &current);
        for (t_atom_long i = 0; i < count; ++i) {
            m.items.push_back(atom_getsym(items + i)->s_name);
            // Flags become one text of ones and zeros, so a test can compare the whole menu at
            // once: "1001" means the first and last of four items are enabled. If no flag array
            // came back, the items read as 0.
            m.enabled += enabled && enabled[i] ? '1' : '0';
        }
        if (enabled) sysmem_freeptr(enabled);
        return m;
    }
    // Stands in for the table's call after a cell edit: column, row, atom count and atoms, in that
    // order. The text is parsed first, so "2" arrives as a number and "Bipolar" as a symbol.
    void edit(const char *message, const char *column, t_object *row, const std::string &atoms) {
        std::vector<t_atom> av = atomsOf(atoms);
        object_method(viewer(), gensym(message), gensym(column), row, reinterpret_cast<void *>(t_atom_long(av.size())),
                      av.data());
    }
    std::pair<t_atom_long, t_atom_long> component(const char *message, const char *column, t_object *row) {
        // Both start at -1, which no expected value below uses, so a message that goes unanswered
        // cannot pass by chance.
        t_atom_long kind = -1, options = -1;
        object_method(viewer(), gensym(message), gensym(column), row, &kind, &options);
        return {kind, options};
    }
    t_object *dial_ = nullptr;
};

} // namespace

TEST_F(ParametersWindowCells, MenusOfferWhatTheParametersTypeTakes) {
    t_object *p = showDial("\"parameter_longname\": \"amp\"");
    ASSERT_NE(p, nullptr);
    Menu mod = menu("parameter_modmode", p);
    EXPECT_EQ(mod.items, (std::vector<std::string>{"None", "Unipolar", "Bipolar", "Additive", "Absolute"}));
    EXPECT_EQ(mod.enabled, "11111") << "a Float parameter takes every mode";
    EXPECT_EQ(menu("parameter_type", p).enabled.substr(0, 3), "111");
    EXPECT_EQ(menu("parameter_type", p).enabled[4], '0') << "File is never offered";
    EXPECT_EQ(menu("parameter_invisible", p).enabled, "111");
    EXPECT_EQ(menu("parameter_unitstyle", p).items.size(), 11u);
    Menu tool = menu("tool", p);
    EXPECT_EQ(tool.items, (std::vector<std::string>{"Reveal in Patcher", "-", "Set to Initial Value", "Update Initial Value"}));
    // Enabled are Reveal and Update; the separator in second place reads 0, and so does Set to
    // Initial Value, because this dial was loaded without an initial value.
    EXPECT_EQ(tool.enabled, "1001") << "no initial value to set yet";
    set(dial_, "parameter_type", "1");
    // The menu is asked for again after the type change. Of the five modes the first and last stay
    // enabled, giving "10001", so the flags follow the parameter's current type.
    EXPECT_EQ(menu("parameter_modmode", p).enabled, "10001") << "an Int parameter: None and Absolute only";
    EXPECT_EQ(cell("parameter_type", p), "Int (0-255)");
    EXPECT_EQ(menu("parameter_liveval", p).items.size(), 0u) << "a text cell has no menu";
}

TEST_F(ParametersWindowCells, EachColumnNamesItsComponentAndTakesItsEdit) {
    t_object *p = showDial("\"parameter_longname\": \"amp\", \"parameter_mmax\": 10.0");
    ASSERT_NE(p, nullptr);
    struct Case {
        const char *message, *column;
        t_atom_long kind, options;
    } const cases[] = {
        {"tool_rowcomponent", "tool", 5, 13},
        {"order_rowcomponent", "parameter_order", 2, 0},
        {"linknames_rowcomponent", "parameter_linknames", 1, 0},
        {"type_rowcomponent", "parameter_type", 5, 0},
        {"unitstyle_rowcomponent", "parameter_unitstyle", 5, 0},
        {"defer_rowcomponent", "parameter_defer", 1, 0},
        {"maxval_rowcomponent", "parameter_maxval", 2, 0},
        {"info_rowcomponent", "parameter_info", 2, 0},
    };
    // A case gives the viewer message for a column and the pair it must answer with, so a failure
    // names the message that differs.
    for (const Case &c : cases) {
        auto [kind, options] = component(c.message, c.column, p);
        EXPECT_EQ(kind, c.kind) << c.message;
        EXPECT_EQ(options, c.options) << c.message;
    }
    // The edits run in this order on one dial and build on each other. "Percent" first moves the
    // unit style to 5, so the 10 expected after the unknown name must have been written by that
    // edit and is not left over from the earlier one.
    struct Edit {
        const char *message, *column, *atoms, *setting, *result;
    } const edits[] = {
        {"defer_setvalue", "parameter_defer", "1", "parameter_defer", "1"},
        {"modmode_setvalue", "parameter_modmode", "Bipolar", "parameter_modmode", "2"},
        {"unitstyle_setvalue", "parameter_unitstyle", "Native (Type-based)", "parameter_unitstyle", "10"},
        {"unitstyle_setvalue", "parameter_unitstyle", "Percent", "parameter_unitstyle", "5"},
        {"unitstyle_setvalue", "parameter_unitstyle", "nothing-like-it", "parameter_unitstyle", "10"},
        {"invisible_setvalue", "parameter_invisible", "Hidden", "parameter_invisible", "2"},
        {"maxval_setvalue", "parameter_maxval", "4.5", "parameter_maxval", "4.5"},
        {"shortname_setvalue", "parameter_shortname", "a", "parameter_shortname", "a"},
    };
    for (const Edit &e : edits) {
        edit(e.message, e.column, p, e.atoms);
        EXPECT_EQ(get(dial_, e.setting), e.result) << e.message << " " << e.atoms;
    }
    // The last edit of the Value column was 4.5, and it must have reached the box and not just the
    // setting that reports it.
    EXPECT_EQ(dialValue(dial_), 4.5) << "the Value column sets the dial";
    // The fraction is cut, not rounded: 5.7 gives 5, where rounding would give 6.
    edit("steps_setvalue", "parameter_steps", p, "5.7");
    EXPECT_EQ(get(dial_, "parameter_steps"), "5") << "an integer setting takes the integer part";
}

TEST_F(ParametersWindowCells, ToolMenuSetsAndTakesTheInitialValue) {
    t_object *p = showDial("\"parameter_longname\": \"amp\", \"parameter_mmax\": 10.0, \"parameter_initial_enable\": 1, "
                           "\"parameter_initial\": [3.0], \"parameter_speedlim\": 0.0");
    ASSERT_NE(p, nullptr);
    // With an initial value loaded, Set to Initial Value is now enabled too, so only the separator
    // reads 0.
    EXPECT_EQ(menu("tool", p).enabled, "1011");
    EXPECT_EQ(get(dial_, "parameter_initial_enable"), "1");
    // The dial is moved away from 3 first; otherwise the command could do nothing and the check
    // would still pass.
    turnDial(dial_, 7);
    edit("tool_setvalue", "tool", p, "2");
    EXPECT_EQ(dialValue(dial_), 3) << "Set to Initial Value";
    turnDial(dial_, 8);
    // The edit carries the item's position in the tool menu, counted from zero with the separator
    // included: 0 reveals, 2 sets the initial value and 3 updates it. Here the dial stands at 8,
    // so the stored initial value goes from 3 to 8.
    edit("tool_setvalue", "tool", p, "3");
    EXPECT_EQ(get(dial_, "parameter_initial"), "8") << "Update Initial Value";
}

TEST_F(ParametersWindowCells, ASelectedRowMarksItsBoxWhereShownAndRevealOpensItsPatcher) {
    t_object *p = showDial("\"parameter_longname\": \"amp\"");
    ASSERT_NE(p, nullptr);
    t_object *patcher = jbox_get_patcher(dial_);
    // The patcher has no view yet, so there is nowhere to mark the box, and the selection must not
    // create one.
    object_method(viewer(), gensym("selectedrow"), p);
    EXPECT_EQ(jpatcher_get_firstview(patcher), nullptr) << "selecting a row opens nothing";
    edit("tool_setvalue", "tool", p, "0");
    auto *shown = tessel::patcherview::asView(jpatcher_get_firstview(patcher));
    ASSERT_NE(shown, nullptr) << "Reveal in Patcher opens the dial's patcher";
    // The view record exists even when no canvas was made for it, so the component is checked
    // separately before it is used.
    if (!shown->component) GTEST_SKIP() << "no canvas without a display to show it on";
    EXPECT_EQ(shown->component->tingeCount(), 1u) << "and marks the dial there";
    object_method(viewer(), gensym("selectedrow"), p);
    // The count rises from 1 to 2, which shows that the selection added a mark of its own to the
    // one left by the reveal.
    EXPECT_EQ(shown->component->tingeCount(), 2u) << "a selected row marks its box in the open view";
}

TEST_F(ParametersWindowCells, GreyCellsForFixedSettingsBlueForLinkedNames) {
    t_object *p = showDial("\"parameter_longname\": \"amp\"");
    ASSERT_NE(p, nullptr);
    // Channels run from 0 to 1 and are turned into 0 to 255 with rounding, so 1.0 gives 255. The
    // colour starts as black, so "0 0 0" also stands for a handler that left it alone.
    auto colour = [&](const char *column) {
        t_jrgba c{0, 0, 0, 0};
        object_method(viewer(), gensym("getcelltextcolor"), gensym(column), p, &c);
        return std::to_string(int(c.red * 255 + 0.5)) + " " + std::to_string(int(c.green * 255 + 0.5)) + " " +
               std::to_string(int(c.blue * 255 + 0.5));
    };
    EXPECT_EQ(colour("parameter_longname"), "0 0 0") << "an editable name keeps the table's colour";
    EXPECT_EQ(colour("parameter_mapping_index"), "191 191 191") << "only a host's device maps parameters";
    set(dial_, "parameter_linknames", "1");
    EXPECT_EQ(colour("parameter_longname"), "73 190 255");
    // The reference flag starts at 0 and is expected to be 1, so the reply has to write it. The
    // two text buffers start empty for the same reason.
    char category[256] = {0}, item[256] = {0}, reference = 0, style = 1;
    object_method(viewer(), gensym("cellclue"), gensym("parameter_steps"), p, category, item, &reference, &style);
    EXPECT_STREQ(category, "paramswindow");
    EXPECT_STREQ(item, "parameter_steps");
    EXPECT_EQ(reference, 1);
}

TEST_F(ParametersWindow, TheNumberColumnSortsByOrderThenName) {
    // Two dials share order 1 and have names that differ in case alone, so the name has to decide
    // between them; the third has order 0.
    t_object *p = make(patcherOf({dial("obj-1", "b", 1), dial("obj-2", "B", 1), dial("obj-3", "a", 0)}));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(open(p), nullptr);
    t_object *b = object_parameter_lookup(box(p, "obj-1")), *B = object_parameter_lookup(box(p, "obj-2")),
             *a = object_parameter_lookup(box(p, "obj-3"));
    // The comparison follows the direction the table was last sorted in, so the sort has to be
    // called before the pairs are compared.
    jdataview_sort(dataView(), gensym("parameter_order"), 1);
    // A non-null answer means that the first row goes before the second.
    auto first = [&](t_object *x, t_object *y) { return object_method(viewer(), gensym("order_sort"), x, y) != nullptr; };
    EXPECT_TRUE(first(a, B)) << "order 0 before order 1";
    EXPECT_TRUE(first(B, b)) << "equal orders: \"B\" before \"b\" byte by byte";
    EXPECT_FALSE(first(b, B));
    // Descending turns both keys round: "b" now comes before "B" among equal orders, and order 0
    // no longer comes before order 1.
    jdataview_sort(dataView(), gensym("parameter_order"), 0);
    EXPECT_TRUE(first(b, B)) << "descending";
    EXPECT_FALSE(first(a, B));
}

TEST_F(ParametersWindowCells, ToolbarCommandsTakeASnapshotRestoreItAndSetInitialValues) {
    t_object *p = showDial("\"parameter_longname\": \"amp\", \"parameter_mmax\": 10.0, \"parameter_initial_enable\": 1, "
                           "\"parameter_initial\": [3.0], \"parameter_speedlim\": 0.0");
    ASSERT_NE(p, nullptr);
    auto enabled = [&](const char *command) {
        // Starts at -1, so a command the window does not answer for is told apart from one that is
        // disabled.
        int32_t on = -1;
        object_method(window_, gensym("updatecommand"), gensym(command), &on);
        return on;
    };
    // As the window's view hands a toolbar button's command to its owner.
    auto run = [&](const char *command) {
        t_object *view = static_cast<t_object *>(object_method(window_, gensym("getpatcherview")));
        t_atom a, rv;
        atom_setsym(&a, gensym(command));
        // With a view the command takes the toolbar's route through it; without one it goes
        // straight to the window, so the test also runs where no view was made.
        if (view) object_method_typed(view, gensym("command"), 1, &a, &rv);
        else object_method_typed(window_, gensym(command), 0, nullptr, &rv);
        drainQueue();
    };
    EXPECT_EQ(enabled("snapshotpatcher"), 1);
    EXPECT_EQ(enabled("backtodefault"), 1);
    // The values are chosen to differ at each step: 7 goes into the snapshot, 8 follows, the
    // defaults give 3, and the restore must give 7 again. A command that did nothing would leave
    // the previous number behind.
    turnDial(dial_, 7);
    run("snapshotpatcher");
    EXPECT_EQ(enabled("restorepatchersnapshot"), 1) << "a snapshot to restore";
    turnDial(dial_, 8);
    run("backtodefault");
    EXPECT_EQ(dialValue(dial_), 3) << "every parameter at its initial value";
    run("restorepatchersnapshot");
    EXPECT_EQ(dialValue(dial_), 7) << "the snapshot's value";
    // The toolbar's autosave check box reads and sets the patcher's autosave.
    t_object *patcher = nullptr;
    object_obex_lookup(dial_, gensym("#P"), &patcher);
    // The state is passed as a pointer-sized number and comes back the same way, so off reads as
    // null and on as non-null.
    object_method(window_, gensym("setautosavesnapshotstate"), reinterpret_cast<void *>(0));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("autosave")), 0);
    EXPECT_EQ(object_method(window_, gensym("getautosavesnapshotstate")), nullptr);
    object_method(window_, gensym("setautosavesnapshotstate"), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("autosave")), 1);
    EXPECT_NE(object_method(window_, gensym("getautosavesnapshotstate")), nullptr);
}

TEST_F(ParametersWindow, TheMapColumnShowsForAHostsDevice) {
    t_symbol *nobox = gensym("nobox"), *deviceName = gensym("tfl_device");
    t_class *c = class_findbyname(nobox, deviceName);
    // Classes stay registered for the whole process, so a repeated run of this test finds the
    // class and must not register it again.
    if (!c) {
        c = class_new("tfl_device", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_register(nobox, c);
    }
    t_object *device = static_cast<t_object *>(object_alloc(c));
    // The device is stored before the load registers the parameters, as it would be in a patcher
    // that a host opens.
    t_object *hosted = make(patcherOf({dial("obj-1", "gain", 1)}), [&](t_object *patcher) {
        object_obex_storeflags(patcher, gensym("##plugdevice##"), device, 0);
    });
    ASSERT_NE(hosted, nullptr);
    ASSERT_NE(open(hosted), nullptr);
    EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(dataView(), gensym("parameter_mapping_index"))), 1);
    object_free(window_);
    // Cleared at once, because the next open overwrites the field and the teardown would otherwise
    // free the same window again.
    window_ = nullptr;
    // The same dial without a device is the counterpart: the column must be hidden here, so its
    // visibility depends on the host and not on the settings.
    t_object *plain = make(patcherOf({dial("obj-1", "gain", 1)}));
    ASSERT_NE(open(plain), nullptr);
    EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(dataView(), gensym("parameter_mapping_index"))), 0);
    object_free(window_);
    window_ = nullptr;
    // The patcher lives on until the teardown but the device is freed here, so the patcher's entry
    // is taken out first and no pointer to a freed object stays behind.
    object_obex_chuck(hosted, gensym("##plugdevice##"));
    object_free(device);
}

TEST_F(ParametersWindow, RenamingResortsByNameAndTheWindowReopensWhereItClosed) {
    t_object *p = make(patcherOf({dial("obj-1", "alpha", 1), dial("obj-2", "beta", 2)}));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(open(p), nullptr);
    t_object *view = static_cast<t_object *>(object_method(window_, gensym("getpatcherview")));
    if (!view || !jdataview_getcomponent(dataView(), view)) GTEST_SKIP() << "no table without a display to show it on";
    // Sorting by name before the rename makes the later change of rows depend on the name; by
    // order, "alpha" would stay first whatever it was called.
    jdataview_sort(dataView(), gensym("parameter_longname"), 1);
    auto firstRow = [&]() {
        // The row array belongs to the caller. The first row is copied out before the array is
        // freed; the row itself is a parameter and is not freed.
        t_rowref *rows = jdataview_getallrows(dataView());
        t_object *first = rows ? static_cast<t_object *>(rows[0]) : nullptr;
        if (rows) sysmem_freeptr(rows);
        return first ? cell("parameter_longname", first) : std::string("(none)");
    };
    drainQueue();
    EXPECT_EQ(firstRow(), "alpha");
    set(box(p, "obj-1"), "parameter_longname", "zulu");
    // The table takes up the new name from the queue, so the rows are read after it has run.
    drainQueue();
    EXPECT_EQ(firstRow(), "beta") << "the renamed parameter sorts after the other";
    // Closed at another place, the next window opens there.
    t_rect moved{120, 140, 700, 260};
    object_attr_set_rect(view, gensym("rect"), &moved);
    drainQueue();
    t_rect was{};
    // The rectangle is read back after the move, and the new window is compared with this one and
    // not with the numbers asked for, so the test does not depend on the view having taken them
    // exactly.
    object_attr_get_rect(view, gensym("rect"), &was);
    // Freeing the view's patcher closes the window, so the field is cleared below without another
    // free.
    object_free(object_attr_getobj(view, gensym("patcher")));
    window_ = nullptr;
    drainQueue();
    ASSERT_NE(open(p), nullptr);
    t_object *again = static_cast<t_object *>(object_method(window_, gensym("getpatcherview")));
    ASSERT_NE(again, nullptr);
    t_rect now{};
    object_attr_get_rect(again, gensym("rect"), &now);
    EXPECT_EQ(now.x, was.x);
    EXPECT_EQ(now.y, was.y);
    EXPECT_EQ(now.width, was.width);
    EXPECT_EQ(now.height, was.height);
}

namespace {

// A box whose value is a dictionary it owns (null while it holds none): a
// Blob parameter.
struct Bag {
    // This has to stay the first member: the class treats a pointer to the struct as a pointer to
    // the box, and the test casts the box it looks up back to this struct.
    t_jbox b;
    // Freed along with the box, so a test that puts a dictionary here gives it away and must not
    // free it.
    t_dictionary *value;
};
t_class *bagClass = nullptr;
// The class keeps the address of this number and not a copy, so it must live as long as the class
// does.
int32_t bagType = PARAM_TYPE_BLOB;

// The box is initialised first, then the saved parameter settings are read from the dictionary
// among the arguments, and the box is declared ready last, when its fields are set. A box made
// without a dictionary skips the settings.
void *bagNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Bag *>(object_alloc(bagClass));
    if (!x || jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) return nullptr;
    x->value = nullptr;
    outlet_append(x, nullptr, nullptr);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) object_parameter_dictionary_process(&x->b.b_ob, d);
    jbox_ready(&x->b);
    return x;
}
void bagFree(Bag *x) {
    // The parameter is released while the box and its value still exist, since reading the
    // parameter goes through the getter below. The box's own part is freed last.
    object_parameter_free(&x->b.b_ob);
    if (x->value) object_free(x->value);
    jbox_free(&x->b);
}
// Hands out the pointer to the dictionary, which still belongs to the box, so a caller must not
// free it. While there is no dictionary the atom holds a null object, which the window has to cope
// with.
t_max_err bagGet(Bag *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    atom_setobj(*av, x->value);
    return KERNEL_ERR_NONE;
}
// Accepts a value and ignores it, so the dictionary changes only when the test assigns it
// directly.
t_max_err bagSet(Bag *, t_atom_long, t_atom *) { return KERNEL_ERR_NONE; }

// Registers the class once per process; later calls find the pointer set and do nothing.
void registerBagClass() {
    if (!bagClass) {
        t_class *c = class_new("ptest_bag", reinterpret_cast<method>(bagNew), reinterpret_cast<method>(bagFree),
                               int32_t(sizeof(Bag)), nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(c, 0);
        class_addmethod(c, reinterpret_cast<method>(bagGet), "getvalueof", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(bagSet), "setvalueof", ATOMTYPE_CANT, 0);
        // The flag marks the entry as plain data, because the pointer is to a number and must not
        // be treated as an object to free.
        class_extra_storeflags(c, gensym("paramtype"), reinterpret_cast<t_object *>(&bagType), COLLFLAG_DATA);
        class_register(gensym("box"), c);
        bagClass = c;
    }
}

} // namespace

TEST_F(ParametersWindow, ABlobParameterShowsHowManyEntriesItsDictionaryHolds) {
    registerBagClass();
    // The JSON is written out by hand because the box is of the class registered above and not a
    // dial.
    t_object *p = make("{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"ptest_bag\", "
                       "\"patching_rect\": [10.0, 10.0, 40.0, 40.0], \"parameter_enable\": 1, \"saved_attribute_attributes\": "
                       "{\"valueof\": {\"parameter_longname\": \"bag\", \"parameter_type\": 3}}}}], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    auto *bag = reinterpret_cast<Bag *>(box(p, "obj-1"));
    ASSERT_NE(bag, nullptr);
    ASSERT_NE(open(p), nullptr);
    t_object *row = object_parameter_lookup(&bag->b.b_ob);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(cell("parameter_type", row), "Blob");
    EXPECT_EQ(cell("parameter_maxval", row), "empty") << "no dictionary yet";
    EXPECT_EQ(cell("parameter_range", row), "") << "a Blob shows no range";
    // The dictionary is assigned straight to the box with no notification, so the new text shows
    // that the cell reads the value when asked and does not keep an older one.
    bag->value = dictionary_new();
    dictionary_appendlong(bag->value, gensym("a"), 1);
    // One entry takes the singular, and the second one added below turns the text into "2
    // entries".
    EXPECT_EQ(cell("parameter_maxval", row), "1 entry");
    dictionary_appendlong(bag->value, gensym("b"), 2);
    EXPECT_EQ(cell("parameter_maxval", row), "2 entries");
    t_atom value[4];
    t_atom_long n = 4;
    object_method(viewer(), gensym("getcellvalue"), gensym("parameter_maxval"), row, &n, value);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getsym(value), gensym("2 entries"));
    // The call before wrote the number of atoms it returned into this count, so the room for four
    // has to be restored before it is used again.
    n = 4;
    object_method(viewer(), gensym("getcellvalue"), gensym("parameter_steps"), row, &n, value);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getlong(value), 0) << "a numeric column a Blob does not show";
}
