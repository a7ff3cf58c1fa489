// The inspector window on a display: the patcher view's "dialog" command
// opens it on the selected box, and the window's toolbar buttons reach the
// inspector controller: Revert brings back the value the row had, Add
// Attribute gives the box an instance attribute, the search field filters
// the rows; a colour popup closes with the view; the buttons are greyed
// and the toggles ticked as the inspector stands.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "app/window_toolbar_support.h"
#include "dataview/model/client_protocol.h"
#include "dataview/ui/colour_cell.h"
#include "dataview/sidebar/drawer_controller.h"
#include "graphics/gui_support.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/objectlist.h"
#include "platform/window_manager_atoms.h"
#include "support/patcher_json.h"
#include "support/temp_folder.h"
#include "tessel/app/jmenu.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/box/jbox.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"

namespace {

using tessel::test::runFor;

// A stand-in for the attribute control box class, which this system does
// not ship: a box with one outlet that keeps the attribute it is made for.
struct AttrControl {
    t_jbox b;
    t_symbol *attr;
};
t_class *attrControlClass = nullptr;
void registerAttrControl() {
    if (attrControlClass) return;
    t_class *c = class_new("attrui", reinterpret_cast<method>(+[](t_symbol *, t_atom_long ac, t_atom *av) -> void * {
        t_dictionary *d = object_dictionaryarg(ac, av);
        auto *x = static_cast<AttrControl *>(object_alloc(attrControlClass));
        if (!d || !x || jbox_new(&x->b, 0, ac, av) != KERNEL_ERR_NONE) return nullptr;
        outlet_new(x, nullptr);
        x->attr = gensym("");
        attr_dictionary_process(x, d);
        jbox_ready(&x->b);
        return x;
    }), reinterpret_cast<method>(+[](AttrControl *x) { jbox_free(&x->b); }), int32_t(sizeof(AttrControl)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("attr", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(AttrControl, attr))));
    class_register(gensym("box"), c);
    attrControlClass = c;
}

// The first component of the kind inside the component (a toolbar's search
// field's editor, a table's colour cell).
template <class Kind> Kind *componentIn(juce::Component &c) {
    if (auto *found = dynamic_cast<Kind *>(&c)) return found;
    for (juce::Component *child : c.getChildren())
        if (Kind *found = componentIn<Kind>(*child)) return found;
    return nullptr;
}

// The window's toolbar button of the command once it shows the enabled
// state wanted (or after two seconds): the toolbar follows its commands on
// a timer and may remake its buttons, so each look finds it again.
juce::Button *settledButton(juce::Component &window, const char *command, bool enabled) {
    juce::Button *button = nullptr;
    for (int i = 0; i < 100; ++i) {
        button = tessel::test::toolbarButton(window, command);
        if (button && button->isEnabled() == enabled) return button;
        runFor(20);
    }
    return button;
}

std::vector<std::string> shownRowNames(t_inspector *x) {
    std::vector<std::string> names;
    for (const auto &[name, row] : *x->rows)
        if (row->shown) names.emplace_back(name->s_name);
    return names;
}

class InspectorWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tessel::platform::ensureWindowManagerAtoms();
        tessel::test::haveDisplay();
        gui_ = new juce::ScopedJuceInitialiser_GUI;
        // The window's toolbar group as the shipped interface file has it.
        static tessel::test::TempFolder interface("inspector_interface");
        interface.write("tesselinterface.json", R"({"interface": {
          "commands": [{"message": "revert", "label": "Revert Attribute", "target": "owner"},
                       {"message": "addattr", "label": "Add Attribute", "target": "owner"},
                       {"message": "attr_ref", "label": "Open Attribute Reference", "target": "owner"},
                       {"message": "makeselectedattr", "label": "Make Attribute Control", "target": "owner"},
                       {"message": "sidebarpatcherinspector", "label": "Inspect Patcher When Nothing Is Selected",
                        "target": "owner"},
                       {"message": "closesidebar", "label": "Close Sidebar", "target": "owner"},
                       {"message": "showattrs", "label": "Show Attribute Names", "target": "owner"},
                       {"message": "freeze", "label": "Freeze Attribute", "target": "owner"}],
          "controls": [{"id": "sidebarsearchbarenabler", "label": "Search", "classname": "toolbarsearchbar",
                        "length": 140, "minlength": 90}],
          "toolbars": [{"id": "iw_tools", "commands": ["revert", "addattr", "attr_ref", "makeselectedattr",
                                                       "sidebarsearchbarenabler"]},
                       {"id": "iw_sidebar", "commands": ["sidebarpatcherinspector", "--", "closesidebar"]}],
          "toolbargroups": [{"id": "inspectorwindow", "toptoolbar": "iw_tools"},
                            {"id": "inspector", "toptoolbar": "iw_sidebar"}]}})");
        t_pathid folder = 0;
        char leaf[512] = "";
        path_frompathname(interface.path().c_str(), &folder, leaf);
        jmenu_interface_fromfile("tesselinterface.json", folder);
    }
    static void TearDownTestSuite() {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *InspectorWindow::gui_ = nullptr;

TEST_F(InspectorWindow, TheDialogCommandOpensItOnTheSelectionAndItsToolbarRevertsAndAdds) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    t_object *p = tessel::test::patcherOfJsonText(
        R"({"patcher": {"rect": [40.0, 40.0, 400.0, 300.0], "locked": 0, "boxes": [{"box": {"id": "a",
            "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, 20.0, 60.0, 22.0],
            "fontsize": 12.0}}], "lines": []}})");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    t_object *box = jpatcher_getboxbyid(p, gensym("a"));
    t_atom selected;
    atom_setobj(&selected, box);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
    t_atom command;
    atom_setsym(&command, gensym("dialog"));
    typedmess(view, gensym("command"), 1, &command);
    runFor(100);
    t_object *controller = tessel::inspector::inspectorcontroller_global();
    t_inspector *x = tessel::inspector::inspectorOf(tessel::inspector::inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr) << "the command made an inspector";
    ASSERT_EQ(x->inspectees->count, 1);
    EXPECT_EQ(x->inspectees->objects[0], box);
    t_object *window = tessel::inspector::inspectorcontroller_windowpatcher(controller);
    ASSERT_NE(window, nullptr);
    t_object *shown = jpatcher_get_firstview(window);
    ASSERT_NE(shown, nullptr);
    auto *table = static_cast<juce::Component *>(jdataview_getcomponent(x->dv, shown));
    ASSERT_NE(table, nullptr);
    juce::Component *top = table->getTopLevelComponent();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isOnDesktop());
    EXPECT_EQ(top->getName(), "trigger inspector") << "named by the class's help name";

    // No row selected: the row commands are greyed on the toolbar.
    {
        juce::Button *revert = settledButton(*top, "revert", false);
        ASSERT_NE(revert, nullptr);
        EXPECT_FALSE(revert->isEnabled()) << "no row to revert";
    }
    // A value typed into the font size's cell, then Revert on the selected
    // row: the box is back at the size it had when the inspector opened.
    t_attreditor *row = tessel::inspector::inspector_rowfor(x, gensym("fontsize"));
    ASSERT_NE(row, nullptr);
    t_jcolumn *value = jdataview_getnamedcolumn(x->dv, gensym("value"));
    const double before = object_attr_getfloat(box, gensym("fontsize"));
    t_atom size;
    atom_setfloat(&size, 20.0);
    tessel::dataview::sendBeginChange(x->dv, value, row);
    tessel::dataview::sendValue(x->dv, value, row, 1, &size);
    tessel::dataview::sendEndChange(x->dv, value, row, false);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("fontsize")), 20.0);
    jdataview_selectcell(x->dv, gensym("name"), row);
    runFor(50);
    ASSERT_EQ(tessel::inspector::inspector_getselectedrow(x), row);
    juce::Button *revert = settledButton(*top, "revert", true);
    ASSERT_NE(revert, nullptr) << "the window shows its toolbar";
    EXPECT_TRUE(revert->isEnabled()) << "the value differs from the row's first";
    revert->triggerClick();
    runFor(50);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("fontsize")), before);
    // Copy and paste of the selected attribute through the clipboard: the
    // value copied comes back over a later one as its own undo step.
    t_atom result;
    object_method_typed(controller, gensym("copyattribute"), 0, nullptr, &result);
    atom_setfloat(&size, 26.0);
    tessel::dataview::sendBeginChange(x->dv, value, row);
    tessel::dataview::sendValue(x->dv, value, row, 1, &size);
    tessel::dataview::sendEndChange(x->dv, value, row, false);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("fontsize")), 26.0);
    object_method_typed(controller, gensym("paste"), 0, nullptr, &result);
    runFor(50);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("fontsize")), before) << "pasted";
    // The attribute's reference: the global object is asked for the class's
    // reference page at the row's attribute.
    {
        struct DocRecorder {
            t_object ob;
        };
        static std::vector<std::string> asked;
        static t_class *recorderClass = [] {
            t_class *k = class_new("iw_docrecorder", nullptr, nullptr, int32_t(sizeof(DocRecorder)), nullptr, 0);
            class_addmethod(k, reinterpret_cast<method>(+[](DocRecorder *, t_symbol *, t_atom_long ac, t_atom *av) {
                for (t_atom_long i = 0; i < ac; ++i) asked.push_back(atom_getsym(av + i)->s_name);
            }), "showdoc", ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        auto *recorder = static_cast<t_object *>(object_alloc(recorderClass));
        void *global = gensym("tessel")->s_thing;
        gensym("tessel")->s_thing = recorder;
        juce::Button *ref = settledButton(*top, "attr_ref", true);
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->isEnabled()) << "a row is selected";
        ref->triggerClick();
        runFor(50);
        gensym("tessel")->s_thing = static_cast<t_object *>(global);
        object_free(recorder);
        EXPECT_EQ(asked, (std::vector<std::string>{"trigger.tesselref.xml", "reference", "fontsize"}));
    }
    // The toggles are ticked as they stand: the attribute names hidden, a
    // frozen attribute frozen.
    {
        auto tick = [controller](const char *command) {
            int32_t word = 0;
            object_method(controller, gensym("updatecommand"), gensym(command), &word);
            long state = -1;
            jmenu_command_getstate(gensym(command), &state);
            return state;
        };
        EXPECT_EQ(tick("showattrs"), x->attrvisible ? 1 : 0);
        EXPECT_EQ(tick("freeze"), 0);
        object_method_typed(controller, gensym("freeze"), 0, nullptr, &result);
        EXPECT_EQ(tick("freeze"), 1) << "the selected row's attribute is frozen";
        object_method_typed(controller, gensym("unfreeze"), 0, nullptr, &result);
        EXPECT_EQ(tick("freeze"), 0);
    }
    // The toolbar's search field filters the rows as it is typed in: the
    // shown rows are those whose name or label holds the text, in either
    // case; emptied, every row is back.
    {
        juce::TextEditor *search = componentIn<juce::TextEditor>(*top);
        ASSERT_NE(search, nullptr) << "the toolbar shows a search field";
        const size_t all = shownRowNames(x).size();
        search->setText("FONT", true);
        runFor(50);
        const std::vector<std::string> found = shownRowNames(x);
        EXPECT_FALSE(found.empty());
        EXPECT_LT(found.size(), all);
        for (const std::string &name : found) EXPECT_NE(name.find("font"), std::string::npos) << name;
        search->setText("", true);
        runFor(50);
        EXPECT_EQ(shownRowNames(x).size(), all);
        jdataview_selectcell(x->dv, gensym("name"), row); // a new search drops the selection
        runFor(50);
    }
    // A colour cell's popup does not outlive the hidden inspector view.
    {
        auto *cell = componentIn<tessel::dataview::ColorCustomComponent>(*top);
        ASSERT_NE(cell, nullptr) << "the box's colours have colour cells";
        cell->openPopup();
        runFor(50);
        ASSERT_TRUE(cell->popupOpen());
        object_method(controller, gensym("patcherview_invis"), shown);
        runFor(50);
        EXPECT_FALSE(cell->popupOpen());
    }
    // A control for the selected attribute: a box above the inspected one,
    // cabled into it and selected; one undo takes it away again.
    {
        registerAttrControl();
        juce::Button *make = settledButton(*top, "makeselectedattr", true);
        ASSERT_NE(make, nullptr);
        EXPECT_TRUE(make->isEnabled()) << "a box's row is selected";
        make->triggerClick();
        runFor(50);
        t_object *made = nullptr;
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            if (b != box) made = b;
        ASSERT_NE(made, nullptr) << "a control box was made";
        EXPECT_EQ(object_classname(jbox_get_object(made) ? jbox_get_object(made) : made), gensym("attrui"));
        EXPECT_EQ(object_attr_getsym(made, gensym("attr")), gensym("fontsize"));
        t_rect controlRect{}, boxRect{};
        jbox_get_patching_rect(made, &controlRect);
        jbox_get_patching_rect(box, &boxRect);
        EXPECT_DOUBLE_EQ(controlRect.y, boxRect.y - 30) << "30 above the inspected box";
        t_object *cord = jpatcher_get_firstline(p);
        ASSERT_NE(cord, nullptr) << "cabled into the box";
        EXPECT_EQ(jpatchline_get_box1(cord), made);
        EXPECT_EQ(jpatchline_get_box2(cord), box);
        EXPECT_EQ(jpatchline_get_inletnum(cord), 0);
        t_atom_long n = 0;
        t_atom *sel = nullptr;
        object_attr_getvalueof(view, gensym("selectedboxes"), &n, &sel);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(atom_getobj(sel), made) << "the new box is the selection";
        sysmem_freeptr(sel);
        t_atom undo;
        atom_setsym(&undo, gensym("undo"));
        typedmess(view, gensym("command"), 1, &undo);
        runFor(50);
        EXPECT_EQ(jbox_get_nextobject(jpatcher_get_firstobject(p)), nullptr) << "one undo removes it";
        EXPECT_EQ(jpatcher_get_firstline(p), nullptr);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("fontsize")), before) << "the box is left as it was";
        atom_setobj(&selected, box);
        object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
        runFor(50);
    }
    juce::Button *add = settledButton(*top, "addattr", true);
    ASSERT_NE(add, nullptr);
    add->triggerClick();
    runFor(50);
    EXPECT_NE(tessel::inspector::inspector_rowfor(x, gensym("untitled_attr_1")), nullptr);
    EXPECT_NE(object_attr_get(box, gensym("untitled_attr_1")), nullptr);
    object_free(window);
    object_free(p);
}

// The selection rules of the floating inspector while its window is shown.
TEST_F(InspectorWindow, TheShownInspectorFollowsTheSelectionOfItsView) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    t_object *p = tessel::test::patcherOfJsonText(
        R"({"patcher": {"rect": [60.0, 60.0, 400.0, 300.0], "locked": 0, "boxes": [
            {"box": {"id": "a", "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, 20.0, 60.0, 22.0]}},
            {"box": {"id": "b", "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, 80.0, 60.0, 22.0]}}],
            "lines": []}})");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    auto select = [view](std::vector<t_object *> boxes) {
        std::vector<t_atom> atoms(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&atoms[i], boxes[i]);
        object_attr_setvalueof(view, gensym("selectedboxes"), t_atom_long(atoms.size()), atoms.data());
        runFor(30);
    };
    select({a});
    t_atom command;
    atom_setsym(&command, gensym("dialog"));
    typedmess(view, gensym("command"), 1, &command);
    runFor(100);
    t_object *controller = tessel::inspector::inspectorcontroller_global();
    // A drag ends before the controller takes selection changes (a new one
    // starts as if dragging).
    object_notify(view, gensym("enddrag"), nullptr);
    runFor(30);
    auto current = [controller] { return tessel::inspector::inspectorcontroller_box(controller); };
    // A mark on the inspector box shows whether it was made anew (a new
    // box may take the old one's address).
    auto mark = [&current] { tessel::inspector::inspectorOf(current())->untitled = 99; };
    auto kept = [&current] { return tessel::inspector::inspectorOf(current())->untitled == 99; };
    ASSERT_NE(tessel::inspector::inspectorOf(current()), nullptr);
    mark();
    select({a});
    EXPECT_TRUE(kept()) << "the same boxes again keep the inspector";
    select({a, b});
    EXPECT_FALSE(kept()) << "a new selection gets a new inspector";
    EXPECT_EQ(tessel::inspector::inspectorOf(current())->inspectees->count, 2);
    // The view keeps its selection in its own order; asked directly, the
    // same boxes in another order are another inspection.
    mark();
    t_atom reversed[2];
    atom_setobj(reversed, b);
    atom_setobj(reversed + 1, a);
    tessel::inspector::inspector_inspect(view, 2, reversed, false);
    EXPECT_FALSE(kept()) << "the same boxes in another order are another selection";
    EXPECT_EQ(tessel::inspector::inspectorOf(current())->inspectees->objects[0], b);
    mark();
    tessel::inspector::inspector_inspect(view, 2, reversed, false);
    EXPECT_TRUE(kept());
    // Nothing selected: the floating inspector shows the patcher.
    select({});
    t_inspector *patcherInspector = tessel::inspector::inspectorOf(current());
    ASSERT_NE(patcherInspector, nullptr);
    EXPECT_EQ(patcherInspector->inspectees->objects[0], p);
    EXPECT_EQ(patcherInspector->boxtarget, 0);
    // Closing the window leaves the controller without one; Ctrl+I again
    // opens it at the rectangle it was closed at.
    t_object *window = tessel::inspector::inspectorcontroller_windowpatcher(controller);
    ASSERT_NE(window, nullptr);
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(jpatcher_get_firstview(window), gensym("rect"), 4, r);
    object_free(window);
    EXPECT_EQ(tessel::inspector::inspectorcontroller_windowpatcher(controller), nullptr);
    select({a});
    EXPECT_EQ(tessel::inspector::inspectorcontroller_windowpatcher(controller), nullptr)
        << "no window is built while none is shown";
    typedmess(view, gensym("command"), 1, &command);
    runFor(100);
    window = tessel::inspector::inspectorcontroller_windowpatcher(controller);
    ASSERT_NE(window, nullptr);
    double again[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(jpatcher_get_firstview(window), gensym("rect"), 4, again);
    EXPECT_EQ(std::vector<double>(again, again + 4), std::vector<double>(r, r + 4));
    object_free(window);
    object_free(p);
}

} // namespace

namespace {

// The inspector in a patcher window's sidebar: the drawer's "Inspector" tab
// shows the window's selection in an inspector of the window's own (not the
// floating one), which follows the selection, shows nothing for no
// selection unless asked to show the patcher, and closes the sidebar.
TEST_F(InspectorWindow, TheSidebarInspectorShowsTheSelectionOfItsWindow) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    t_object *p = tessel::test::patcherOfJsonText(
        R"({"patcher": {"rect": [80.0, 80.0, 500.0, 340.0], "locked": 0, "boxes": [
            {"box": {"id": "a", "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, 20.0, 60.0, 22.0]}},
            {"box": {"id": "b", "tesselclass": "newobj", "text": "t b", "patching_rect": [20.0, 80.0, 60.0, 22.0]}}],
            "lines": []}})");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    auto *drawer = static_cast<t_object *>(object_attr_getobj(view, gensym("drawercontroller")));
    ASSERT_NE(drawer, nullptr) << "a window's view has a sidebar";
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    auto select = [view](t_object *box) {
        t_atom atom;
        atom_setobj(&atom, box);
        object_attr_setvalueof(view, gensym("selectedboxes"), box ? 1 : 0, &atom);
        runFor(30);
    };
    select(a);
    tessel::dataview::drawercontroller_tabclicked(drawer, gensym("Inspector"));
    runFor(50);
    EXPECT_EQ(object_attr_getsym(drawer, gensym("activeviewname")), gensym("Inspector"));
    auto *shown = static_cast<t_object *>(object_attr_getobj(drawer, gensym("activeview")));
    ASSERT_NE(shown, nullptr) << "the drawer shows the inspector's view";
    // The window's own controller: the one asked again for this window.
    t_atom atom;
    atom_setobj(&atom, a);
    t_object *controller = tessel::inspector::inspector_inspect(view, 1, &atom, true);
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller, tessel::inspector::inspectorcontroller_global());
    t_inspector *x = tessel::inspector::inspectorOf(tessel::inspector::inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->inspectees->count, 1);
    EXPECT_EQ(x->inspectees->objects[0], a);
    EXPECT_EQ(jpatcher_get_firstview(tessel::inspector::inspectorcontroller_windowpatcher(controller)), shown)
        << "shown in the sidebar, not in a window of its own";
    EXPECT_NE(object_attr_getlong(view, gensym("patcherdraweropen")), 0);
    // It follows the window's selection.
    select(b);
    tessel::inspector::inspectorcontroller_checkselection(controller, false);
    x = tessel::inspector::inspectorOf(tessel::inspector::inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->inspectees->objects[0], b);
    // Nothing selected: nothing shown, unless the patcher is asked for.
    select(nullptr);
    tessel::inspector::inspectorcontroller_checkselection(controller, false);
    EXPECT_EQ(tessel::inspector::inspectorcontroller_box(controller), nullptr);
    // The sidebar's toolbar: the patcher shown when nothing is selected,
    // and Close Sidebar.
    void *content = nullptr;
    object_method(shown, gensym("getcomponent"), &content);
    ASSERT_NE(content, nullptr);
    juce::Component *sidebar = static_cast<juce::Component *>(content);
    juce::Button *patcherButton = settledButton(*sidebar, "sidebarpatcherinspector", true);
    ASSERT_NE(patcherButton, nullptr) << "the sidebar shows its toolbar";
    patcherButton->triggerClick();
    runFor(50);
    x = tessel::inspector::inspectorOf(tessel::inspector::inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr) << "the patcher is inspected";
    EXPECT_EQ(x->inspectees->objects[0], p);
    t_atom result;
    object_method_typed(controller, gensym("sidebarpatcherinspector"), 0, nullptr, &result);
    juce::Button *close = settledButton(*sidebar, "closesidebar", true);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isEnabled()) << "a sidebar's inspector closes its sidebar";
    close->triggerClick();
    EXPECT_TRUE(tessel::test::runUntil([view] { return object_attr_getlong(view, gensym("patcherdraweropen")) == 0; },
                                       3000))
        << "the sidebar closed (its slide ended)";
    object_free(p);
}

} // namespace
