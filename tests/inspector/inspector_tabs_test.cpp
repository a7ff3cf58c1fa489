// The tab bars of the inspector windows, over a recording stand-in for the
// tab box class (which this system does not ship): the floating inspector
// names its tabs Basic, Layout, Recent and All, selects its first view
// through the bar and follows the tab the user picks; the All tab and the
// name's editing come with the edit-name flag; a single inspector's tabs
// select views by name ("Color": only the colour rows); both bars take the
// interface font when the look changes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dataview/model/dataview_record.h"
#include "graphics/gui_support.h"
#include "graphics/popup_menu.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/single_inspector.h"
#include "inspector_support.h"
#include "platform/window_manager_atoms.h"
#include "support/queue_drain.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using namespace tessel::inspector;

// The stand-in: keeps its tab names, the active tab (by number and name;
// setting either notifies its clients as the tab box does), the messages
// it was sent and the drag callback it was given.
struct Tabs {
    t_jbox b;
    t_atom_long ntabs;
    t_atom tabs[8];
    t_atom_long activetab;
    t_symbol *activetabname;
    std::vector<std::string> *heard;
    void *dragcallback;
    t_object *dragowner;
};

t_class *tabsClass = nullptr;
std::vector<std::string> heard;

t_symbol *tabName(Tabs *x, t_atom_long n) {
    return n >= 0 && n < x->ntabs ? atom_getsym(x->tabs + n) : gensym("");
}

void select(Tabs *x, t_atom_long n) {
    object_attr_setsym(x, gensym("activetabname"), tabName(x, n));
    object_attr_setlong(x, gensym("activetab"), n);
}

void registerTabs() {
    if (tabsClass) return;
    t_class *c = class_new("tab", reinterpret_cast<method>(+[](t_symbol *, t_atom_long ac, t_atom *av) -> void * {
        t_dictionary *d = object_dictionaryarg(ac, av);
        auto *x = static_cast<Tabs *>(object_alloc(tabsClass));
        if (!d || !x || jbox_new(&x->b, 0, ac, av) != KERNEL_ERR_NONE) return nullptr;
        outlet_new(x, nullptr);
        x->activetabname = gensym("");
        attr_dictionary_process(x, d);
        jbox_ready(&x->b);
        return x;
    }), reinterpret_cast<method>(+[](Tabs *x) { jbox_free(&x->b); }), int32_t(sizeof(Tabs)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addattr(c, attr_offset_array_new("tabs", gensym("atom"), 8, 0, nullptr, nullptr,
                                           int32_t(offsetof(Tabs, ntabs)), int32_t(offsetof(Tabs, tabs))));
    class_addattr(c, attr_offset_new("activetab", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(Tabs, activetab))));
    class_addattr(c, attr_offset_new("activetabname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Tabs, activetabname))));
    class_addmethod(c, reinterpret_cast<method>(+[](Tabs *x, t_atom_long n) {
        heard.push_back("int " + std::to_string(n));
        select(x, n);
    }), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(+[](Tabs *x, t_symbol *name) {
        heard.push_back(std::string("symbol ") + name->s_name);
        for (t_atom_long i = 0; i < x->ntabs; ++i)
            if (atom_getsym(x->tabs + i) == name) select(x, i);
    }), "symbol", ATOMTYPE_SYM, 0);
    class_addmethod(c, reinterpret_cast<method>(+[](Tabs *x, void *callback, t_object *owner) {
        heard.push_back("setdragcallback");
        x->dragcallback = callback;
        x->dragowner = owner;
    }), "setdragcallback", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    tabsClass = c;
}

std::vector<std::string> tabNames(t_object *tabbar) {
    std::vector<std::string> out;
    Tabs *x = reinterpret_cast<Tabs *>(tabbar);
    for (t_atom_long i = 0; i < x->ntabs; ++i) out.emplace_back(atom_getsym(x->tabs + i)->s_name);
    return out;
}

std::vector<std::string> offered;

// Answers the category popup with its second item.
int answerPopup(t_jpopupmenu *menu, juce::Rectangle<int>) {
    for (juce::PopupMenu::MenuItemIterator it(menu->menu); it.next();) offered.push_back(it.getItem().text.toStdString());
    return 2;
}

t_object *tabBarOf(t_object *patcher) {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (object_classname(b) == gensym("tab")) return b;
    return nullptr;
}

class InspectorTabs : public ::testing::Test {
protected:
    void SetUp() override {
        tessel::platform::ensureWindowManagerAtoms();
        TESSEL_REQUIRE_DISPLAY();
        registerTabs();
        heard.clear();
    }
};

TEST_F(InspectorTabs, TheFloatingInspectorSelectsItsViewsThroughItsTabBar) {
    t_object *p = tessel::test::patcherOfBoxes({"t b"});
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    t_object *box = tessel::test::boxById(p, "a");
    t_atom selected;
    atom_setobj(&selected, box);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
    const t_atom_long savedTab = preferences_getlong("inspector_tab");
    preferences_setlong("inspector_tab", -1);
    t_atom command;
    atom_setsym(&command, gensym("dialog"));
    typedmess(view, gensym("command"), 1, &command);
    tessel::test::runFor(50);
    t_object *controller = inspectorcontroller_global();
    t_inspector *x = inspectorOf(inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr);
    t_object *window = inspectorcontroller_windowpatcher(controller);
    t_object *tabbar = tabBarOf(window);
    ASSERT_NE(tabbar, nullptr) << "a tab bar where the class is there";
    EXPECT_EQ(tabNames(tabbar), (std::vector<std::string>{"Basic", "Layout", "Recent", inspector_alltabname()->s_name}));
    // A new look of the interface gives the tab bar the interface font.
    object_attr_setsym(tabbar, gensym("fontname"), gensym("Courier"));
    object_method(controller, gensym("updatelookandfeel"));
    EXPECT_EQ(object_attr_getsym(tabbar, gensym("fontname")), preferences_uifontname());
    auto *tabs = reinterpret_cast<Tabs *>(tabbar);
    EXPECT_EQ(tabs->dragowner, reinterpret_cast<t_object *>(x)) << "a drag over a tab asks the inspector for its categories";
    EXPECT_NE(tabs->dragcallback, nullptr);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "int 1") << "an object box opens at its object's own attributes";
    EXPECT_EQ(x->view, kViewCommon);
    // The tab the user picks becomes the view, and the preference follows.
    object_attr_setlong(tabbar, gensym("activetab"), kViewBasic);
    EXPECT_EQ(x->view, kViewBasic);
    EXPECT_EQ(preferences_getlong("inspector_tab"), kViewBasic);
    // A drag over the All tab offers the categories; the one chosen is the
    // only section left open. Other tabs offer nothing.
    {
        using Popup = void (*)(t_inspector *, t_object *, t_symbol *, double);
        auto popup = reinterpret_cast<Popup>(tabs->dragcallback);
        offered.clear();
        tessel::graphics::setPopupMenuTracker(answerPopup);
        tessel::test::runUntil([] { return gettime() > 1100; }, 2000); // a popup needs a second since the last
        popup(x, tabbar, gensym("Basic"), 10);
        EXPECT_TRUE(offered.empty());
        inspector_selectview(x, kViewAll);
        popup(x, tabbar, inspector_alltabname(), 10);
        tessel::graphics::setPopupMenuTracker(nullptr);
        ASSERT_GE(offered.size(), 2u) << "the box's categories";
        EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end())) << "in byte order";
        tessel::test::drainQueue();
        for (t_atom_long i = 0, n = jdataview_getnumsections(x->dv); i < n; ++i) {
            t_jdataview_section *section = jdataview_getnthsection(x->dv, i);
            EXPECT_EQ(section->open != 0, section->name == gensym(offered[1].c_str())) << section->name->s_name;
        }
        popup(x, tabbar, nullptr, 0); // the drag leaves the tabs
    }
    // Asked to edit the name: the All tab, and the name's value open.
    inspector_openwindow(controller, true);
    EXPECT_EQ(heard.back(), "int 3");
    EXPECT_EQ(x->view, kViewAll);
    // The inspector of the next selection starts at the tab remembered for
    // the box.
    atom_setobj(&selected, nullptr);
    object_attr_setvalueof(view, gensym("selectedboxes"), 0, &selected);
    inspectorcontroller_checkselection(controller, false);
    heard.clear();
    atom_setobj(&selected, box);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &selected);
    inspectorcontroller_checkselection(controller, true);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), std::string("symbol ") + inspector_alltabname()->s_name);
    x = inspectorOf(inspectorcontroller_box(controller));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->view, kViewAll);
    preferences_setlong("inspector_tab", savedTab);
    object_free(window);
    object_free(p);
}

// The window's layout with a search field: beside the tabs from 325 pixels
// on, out of sight in a narrower window, where the tabs take the width.
TEST_F(InspectorTabs, TheSearchFieldStandsBesideTheTabsOnlyInAWideWindow) {
    t_object *p = tessel::test::patcherOfBoxes({});
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    // Boxes of the stand-in, which take any size.
    auto make = [p] { return newobject_sprintf(p, "@tesselclass tab @patching_rect 0 0 10 10"); };
    t_object *box = make(), *tabs = make(), *search = make(), *line = make();
    ASSERT_TRUE(box && tabs && search && line);
    auto rectOf = [](t_object *b) {
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(b, gensym("patching_rect"), 4, r);
        return std::vector<double>{r[0], r[1], r[2], r[3]};
    };
    struct Case {
        double width;
        std::vector<double> tabs, search, line;
    };
    // A box keeps at least 10 by 10: the line's 2 and the hidden field's 1
    // by 1 read as 10.
    const Case cases[] = {
        {400, {0, 0, 260, 29}, {266, 2, 130, 28}, {0, 29, 260, 10}},
        {325, {0, 0, 260, 29}, {266, 2, 55, 28}, {0, 29, 260, 10}},
        {324, {0, 0, 324, 30}, {-10, -10, 10, 10}, {0, 29, 324, 10}},
    };
    for (const Case &k : cases) {
        double r[4] = {50, 50, k.width, 300};
        object_attr_setdouble_array(view, gensym("rect"), 4, r);
        tessel::test::runFor(20);
        object_attr_getdouble_array(view, gensym("rect"), 4, r);
        ASSERT_DOUBLE_EQ(r[2], k.width) << "the view takes the width";
        inspector_layoutwindow(p, box, nullptr, tabs, search, line, 30);
        EXPECT_EQ(rectOf(tabs), k.tabs) << k.width;
        EXPECT_EQ(rectOf(search), k.search) << k.width;
        EXPECT_EQ(rectOf(line), k.line) << k.width;
        EXPECT_EQ(rectOf(box), (std::vector<double>{0, 30, k.width, r[3] - 30})) << k.width;
    }
    object_free(p);
}

TEST_F(InspectorTabs, ASingleInspectorsTabsSelectViewsByName) {
    tessel::test::Probe *probe = tessel::test::newProbe();
    ASSERT_NE(probe, nullptr);
    auto *single = static_cast<t_object *>(object_new(gensym("nobox"), gensym("singleinspector"), probe));
    ASSERT_NE(single, nullptr);
    tessel::test::runFor(50);
    t_object *window = singleInspectorPatcher(single);
    ASSERT_NE(window, nullptr);
    t_object *tabbar = tabBarOf(window);
    ASSERT_NE(tabbar, nullptr);
    EXPECT_EQ(tabNames(tabbar), (std::vector<std::string>{"Basic", "Color", "Recent", inspector_alltabname()->s_name}));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "int 0") << "a class without a remembered tab starts at Basic";
    object_attr_setsym(tabbar, gensym("fontname"), gensym("Courier"));
    object_method(single, gensym("updatelookandfeel"));
    EXPECT_EQ(object_attr_getsym(tabbar, gensym("fontname")), preferences_uifontname());
    t_inspector *x = inspectorOf(singleInspectorBox(single));
    ASSERT_NE(x, nullptr);
    object_method(tabbar, gensym("symbol"), gensym("Color"));
    EXPECT_EQ(tessel::test::shownRows(x), (std::vector<std::string>{"shade"})) << "only the colour rows";
    // Show Attribute Names only where the object allows it.
    int32_t word = 7;
    object_method(single, gensym("updatecommand"), gensym("showattrs"), &word);
    EXPECT_EQ(word, 0);
    object_attr_setchar(single, gensym("canshowattrs"), 1);
    object_method(single, gensym("updatecommand"), gensym("showattrs"), &word);
    EXPECT_EQ(word, 1);
    const char shownBefore = x->attrvisible;
    t_atom rv;
    object_method_typed(single, gensym("showattrs"), 0, nullptr, &rv);
    EXPECT_NE(x->attrvisible, shownBefore);
    object_method_typed(single, gensym("showattrs"), 0, nullptr, &rv);
    object_attr_setchar(single, gensym("canshowattrs"), 0);
    singleInspectorClose(single);
    // The class's last tab comes back with its next window.
    heard.clear();
    EXPECT_EQ(object_new(gensym("nobox"), gensym("singleinspector"), probe), single);
    tessel::test::runFor(50);
    ASSERT_NE(tabBarOf(singleInspectorPatcher(single)), nullptr);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "symbol Color"), heard.end());
    object_free(probe);
}

} // namespace
