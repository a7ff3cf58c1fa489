// The Object Defaults window and the skins: the application's "defaults"
// command opens the single inspector over the global defaults object, which
// gives the window its title, size, colour, tab bar and clue class, lists
// every default as a row and keeps the patchers' own in its common tab; a skin
// saved under a typed name joins the "Load Object Defaults" menu at once,
// and choosing it there reads its values back.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_support.h"
#include "app/tessel_support.h"
#include "editing/object_defaults.h"
#include "files/file_dialogs_internal.h"
#include "files/files_support.h"
#include "graphics/gui_support.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/single_inspector.h"
#include "platform/window_manager_atoms.h"
#include "tessel/app/jmenu.h"
#include "tessel/editing/defaults.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using tessel::test::Tree;

// A class with a default of its own, which the window lists under the
// class's name.
struct Shaded {
    t_object ob;
    double bgcolor[4];
};

void registerShaded() {
    static t_class *k = nullptr;
    if (k) return;
    k = class_new("dwtest_shaded", nullptr, nullptr, int32_t(sizeof(Shaded)), nullptr, 0);
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(Shaded, bgcolor))));
    class_attr_addattr_parse(k, "bgcolor", "defaultname", gensym("atom"), 0, "0.5 0.5 0.5 1.");
    class_register(gensym("box"), k);
    dictionary_prototypefromclass(k);
}

class ObjectDefaultsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tessel::platform::ensureWindowManagerAtoms();
        TESSEL_REQUIRE_DISPLAY();
        defs = defaults_get();
        ASSERT_NE(defs, nullptr);
        registerShaded();
    }
    t_object *defs = nullptr;
};

TEST_F(ObjectDefaultsWindow, TheDefaultsCommandOpensTheInspectorOverTheGlobalDefaults) {
    typedmess(tessel::test::tesselOb(), gensym("defaults"), 0, nullptr);
    tessel::test::runFor(50);
    // Asked again for the same object, the single inspector is the one open.
    auto *single = static_cast<t_object *>(object_new(gensym("nobox"), gensym("singleinspector"), defs));
    ASSERT_NE(single, nullptr);
    t_object *window = tessel::inspector::singleInspectorPatcher(single);
    ASSERT_NE(window, nullptr) << "the command opened the window";
    EXPECT_EQ(object_attr_getsym(window, gensym("title")), gensym("Object Defaults"));
    double rect[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(jpatcher_get_firstview(window), gensym("rect"), 4, rect);
    EXPECT_EQ(rect[2], 500);
    EXPECT_GE(rect[3], 400) << "the content, below the window's toolbar";
    double bg[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(window, gensym("bgcolor"), 4, bg);
    EXPECT_EQ(std::vector<double>(bg, bg + 4), (std::vector<double>{0.9, 0.9, 0.9, 1.0}));
    t_inspector *box = tessel::inspector::inspectorOf(tessel::inspector::singleInspectorBox(single));
    ASSERT_NE(box, nullptr);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("name_width")), 240.0);
    EXPECT_EQ(object_attr_getsym(box, gensym("clueclass")), gensym("defaults"));
    t_rect r{};
    jbox_get_patching_rect(&box->box.b_ob, &r);
    EXPECT_DOUBLE_EQ(r.y, 30) << "below a tab bar of the height the object gives";
    // A row per default; the common tab keeps the patchers' own.
    ASSERT_NE(box->rows, nullptr);
    tessel::inspector::CommonTabFilter common = nullptr;
    object_method(single, gensym("getcommontabfiltermethod"), &common);
    ASSERT_NE(common, nullptr);
    const auto patcherRow = box->rows->find(gensym("jpatcher_locked_bgcolor"));
    const auto classRow = box->rows->find(gensym("dwtest_shaded_bgcolor"));
    ASSERT_NE(patcherRow, box->rows->end()) << "a patcher's default is listed";
    ASSERT_NE(classRow, box->rows->end()) << "a class's default is listed";
    EXPECT_TRUE(common(&patcherRow->second->ob));
    EXPECT_FALSE(common(&classRow->second->ob)) << "in its class's tab only";
    // A value the row is given is the default new objects are made with.
    t_atom blue[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(blue + i, i >= 2 ? 1 : 0);
    tessel::inspector::inspector_setvalue(box, classRow->second, 4, blue);
    double now[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(defs, gensym("dwtest_shaded_bgcolor"), 4, now);
    EXPECT_EQ(std::vector<double>(now, now + 4), (std::vector<double>{0, 0, 1, 1}));
    typedmess(defs, gensym("defaultdefaults"), 0, nullptr);
    tessel::inspector::singleInspectorClose(single);
}

juce::Button *buttonNamed(juce::Component &c, const juce::String &text) {
    for (juce::Component *child : c.getChildren()) {
        if (auto *b = dynamic_cast<juce::Button *>(child); b && b->getButtonText() == text) return b;
        if (juce::Button *inner = buttonNamed(*child, text)) return inner;
    }
    return nullptr;
}

// Types the name into the prompt once it is up and presses OK; whatever
// is still modal after a while is closed, so the test never waits on it.
void typeIntoPrompt(const juce::String &name) {
    auto tries = std::make_shared<int>(0);
    auto attempt = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = attempt;
    *attempt = [name, tries, self] {
        juce::Component *modal = juce::Component::getCurrentlyModalComponent();
        if (auto *alert = dynamic_cast<juce::AlertWindow *>(modal); alert && alert->isShowing()) {
            if (juce::TextEditor *field = alert->getTextEditor("dialtext")) field->setText(name);
            if (juce::Button *ok = buttonNamed(*alert, "OK")) ok->triggerClick();
            return;
        }
        if (++*tries > 200) {
            if (modal) modal->exitModalState(-2);
            return;
        }
        if (auto again = self.lock()) juce::Timer::callAfterDelay(10, [again] { (*again)(); });
    };
    juce::Timer::callAfterDelay(20, [attempt] { (*attempt)(); });
}

t_atom_long probeValue(t_object *defs) {
    t_atom_long ac = 0, value = -1;
    t_atom *av = nullptr;
    if (tessel::editing::defaultOf(defs, gensym("dfw_probe"), &ac, &av) == KERNEL_ERR_NONE && ac > 0)
        value = atom_getlong(av);
    sysmem_freeptr(av);
    return value;
}

TEST_F(ObjectDefaultsWindow, ASavedSkinJoinsTheLoadMenuAndIsReadBackFromIt) {
    Tree tree("dfw_skins");
    tree.put("settings/default-settings/day.tesseldefaults", R"({"defaults": {"dfw_probe": 7}})");
    tree.put("settings/default-settings/notes.txt", "not a skin");
    ASSERT_EQ(pathlist_addpathbyname(PATHLIST_SEARCH, gensym((tree.path() / "settings").string().c_str()), 1), 0);
    t_jcommand *load = tessel::test::makeCommand("loadskin", "Load Object Defaults", "defs", "defs", "listskinfiles",
                                                 JCOMMAND_ENUMSUBMENU);
    ASSERT_NE(load, nullptr);
    t_jmenu *menu = tessel::test::makeMenu("dfw_options");
    jmenu_addcommand(menu, load);
    t_jmenu *skins = jmenu_lookup(gensym("loadskin_submenu"));
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(tessel::test::menuItemTexts(skins), (std::vector<std::string>{"day"})) << "only the skins, by name";

    // Chosen in the menu, a skin's values come in.
    jmenu_process(tessel::test::menuItem(skins, 0)->id, nullptr);
    EXPECT_EQ(probeValue(defs), 7);
    // Saved under a typed name: the menu lists it at once.
    const t_atom_long suppressed = tessel::files::dialogSuppression();
    tessel::files::setDialogSuppression(0);
    typeIntoPrompt("night");
    typedmess(defs, gensym("saveskin"), 0, nullptr);
    tessel::files::setDialogSuppression(suppressed);
    EXPECT_TRUE(tree.exists("settings/default-settings/night.tesseldefaults"));
    skins = jmenu_lookup(gensym("loadskin_submenu"));
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(tessel::test::menuItemTexts(skins), (std::vector<std::string>{"day", "night"}));
    // A later change, then the saved skin chosen again, brings the value back.
    t_atom one;
    atom_setlong(&one, 1);
    typedmess(defs, gensym("dfw_probe"), 1, &one);
    ASSERT_EQ(probeValue(defs), 1);
    jmenu_process(tessel::test::menuItem(skins, 1)->id, nullptr);
    EXPECT_EQ(probeValue(defs), 7);
    searchpath_removebyname((tree.path() / "settings").string().c_str());
}

} // namespace
