#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/preferences_internal.h"
#include "app/preferences_window.h"
#include "inspector/inspector_rows_view.h"
#include "inspector/single_inspector.h"
#include "files/files_support.h"
#include "graphics/gui_support.h"
#include "platform/document_opener.h"
#include "platform/window_manager_atoms.h"
#include "app/menu_support.h"
#include "app/window_toolbar_support.h"
#include "tessel/app/toolbar.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/memory.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "support/console_capture.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/sysmenu.h"
#include "app/tessel_support.h"

using tessel::test::ConsoleCapture;
using tessel::test::ScopedAppFolders;
using tessel::test::Tree;
using tessel::test::runFor;

namespace {

using tessel::test::tesselOb;

// The Preferences window: the single inspector of tessel and its parts.
t_object *prefsInspector() { return tessel::inspector::singleInspectorOf(tesselOb()); }
t_object *prefsPatcher() { return tessel::inspector::singleInspectorPatcher(prefsInspector()); }
tessel::inspector::InspectorRowsView *prefsRows() { return tessel::inspector::singleInspectorRows(prefsInspector()); }
void closePrefs() { tessel::inspector::singleInspectorClose(prefsInspector()); }

std::string symAnswer(const char *selector) {
    t_symbol *s = nullptr;
    object_method(tesselOb(), gensym(selector), &s);
    return s ? s->s_name : "(null)";
}

TEST(PreferencesWindowMethods, TheClassOfTesselAnswersTheInspector) {
    struct Case {
        const char *selector, *answer;
    } cases[] = {{"inspector_title", "Preferences"},
                 {"inspector_clueclass", "tessel"},
                 {"inspector_toolbarid", "preferenceswindow"},
                 {"inspector_getcommontabname", "Patching"}};
    for (const Case &c : cases) EXPECT_EQ(symAnswer(c.selector), c.answer) << c.selector;
    double r[4] = {-1, -1, -1, -1};
    object_method(tesselOb(), gensym("inspector_rect"), r, r + 1, r + 2, r + 3);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{0, 0, 640, 360}));
    t_symbol *font[3] = {};
    object_method(tesselOb(), gensym("inspector_fontattr"), font, font + 1, font + 2);
    EXPECT_EQ(font[0], gensym("default_fontname"));
    EXPECT_EQ(font[1], gensym("default_fontsize"));
    EXPECT_EQ(font[2], gensym("default_fontface"));
    method enable = object_method_direct_getmethod(tesselOb(), gensym("command_enable"));
    ASSERT_NE(enable, nullptr);
    auto ask = reinterpret_cast<t_atom_long (*)(t_object *, t_symbol *)>(enable);
    EXPECT_EQ(ask(tesselOb(), gensym("showprefsfolder")), 1);
    EXPECT_EQ(ask(tesselOb(), gensym("preferences")), 0);
}

// The desktop's opener replaced by a script that writes down what it got.
class RecordingOpener {
public:
    RecordingOpener() : tree_("prefs_opener") {
        tree_.put("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + tree_.file("opened.txt") + "'\n");
        std::filesystem::permissions(tree_.path() / "opener.sh", std::filesystem::perms::owner_all);
        tessel::platform::setDesktopOpener(tree_.file("opener.sh"));
    }
    ~RecordingOpener() { tessel::platform::setDesktopOpener(""); }
    std::string opened() const {
        for (int i = 0; i < 100 && tree_.read("opened.txt").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return tree_.read("opened.txt");
    }

private:
    Tree tree_;
};

std::string preferencesFolderText() {
    t_pathid folder = 0;
    char text[MAX_PATH_CHARS] = "";
    if (preferences_path(nullptr, 1, &folder) == 0) path_toabsolutesystempath(folder, "", text);
    return text;
}

TEST(PreferencesWindowMethods, ShowPrefsFolderHandsTheFolderToTheFileBrowser) {
    RecordingOpener opener;
    object_method(tesselOb(), gensym("showprefsfolder"));
    EXPECT_EQ(opener.opened(), preferencesFolderText());
}

const char *kEditor = R"({"patcher": {"fileversion": 1, "globalpatchername": "pw_colors", "boxes": [], "lines": []}})";

t_object *openedAs(const char *globalName) {
    auto *table = static_cast<t_hashtab *>(object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab")));
    t_object *p = nullptr;
    if (!table || hashtab_lookup(table, gensym(globalName), &p) != KERNEL_ERR_NONE) return nullptr;
    return p;
}

void editor(std::vector<t_atom> atoms) {
    typedmess(tesselOb(), gensym("editor"), int16_t(atoms.size()), atoms.data());
}

TEST(PreferenceEditors, TheFolderListsPatchersWithAnEllipsisAndOpensTheChosenOne) {
    Tree tree("prefeditors_test");
    tree.put("app/preference-editors/Audio Status.tesselpat", kEditor);
    tree.put("app/preference-editors/Colors.tesselpat", kEditor);
    tree.put("app/preference-editors/.Hidden.tesselpat", kEditor);
    tree.put("app/preference-editors/more/Inner.tesselpat", kEditor);
    ScopedAppFolders folders(tree.id("app"), tree.id("app/resources"));
    t_jcommand *c = tessel::test::makeCommand("editor", "Editors", "tessel", "tessel", "listeditors");
    t_jmenu *menu = tessel::test::makeMenu("pw_editors", "Editors");
    object_method(tesselOb(), gensym("listeditors"), menu, c);
    EXPECT_EQ(tessel::test::menuItemTexts(menu), (std::vector<std::string>{"Colors..."}));
    long first = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0))->id;
    object_method(tesselOb(), gensym("listeditors"), menu, c);
    EXPECT_EQ(tessel::test::menuItemTexts(menu), (std::vector<std::string>{"Colors..."}));
    long second = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, 0))->id;
    t_atom a[2];
    atom_setsym(a, gensym("Colors..."));
    {
        ConsoleCapture console;
        atom_setlong(a + 1, first); // an id of the listing before: only the message
        editor({a[0], a[1]});
        char expected[64];
        std::snprintf(expected, sizeof expected, "prefeditors_fromcmd cmd %lx", first);
        EXPECT_TRUE(console.mentions(expected));
        EXPECT_EQ(openedAs("pw_colors"), nullptr);
    }
    {
        ConsoleCapture console;
        editor({a[0]}); // too few atoms: nothing at all
        atom_setsym(a + 1, gensym("nine"));
        editor({a[0], a[1]});
        EXPECT_FALSE(console.mentions("prefeditors_fromcmd"));
        EXPECT_TRUE(console.mentions("editor: the item id must be a number"));
    }
    atom_setlong(a + 1, second);
    editor({a[0], a[1]});
    t_object *opened = openedAs("pw_colors");
    ASSERT_NE(opened, nullptr);
    object_free(opened);
}

class PreferencesWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tessel::platform::ensureWindowManagerAtoms();
        // The program's own toolkit start, held to its end: this suite's
        // hold then never shuts the toolkit down under later suites.
        tessel::test::haveDisplay();
        gui_ = new juce::ScopedJuceInitialiser_GUI;
        // The window's toolbar group, as the interface file defines it.
        static Tree interface("prefs_interface");
        interface.put("tesselinterface.json", R"({"interface": {
          "commands": [{"message": "showprefsfolder", "label": "Show Preferences Folder", "target": "owner"}],
          "toolbars": [{"id": "pw_tools", "commands": ["showprefsfolder", "-", "pw_nothing"]}],
          "toolbargroups": [{"id": "preferenceswindow", "toptoolbar": "pw_tools"}]}})");
        jmenu_interface_fromfile("tesselinterface.json", interface.id());
    }
    static void TearDownTestSuite() {
        closePrefs();
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *PreferencesWindow::gui_ = nullptr;

TEST_F(PreferencesWindow, OpensOnTesselShowsThePreferencesAnswersClicksAndCloses) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    // Another window stays open, as the program's own would: closing the
    // last one would quit.
    t_object *other = jpatcher_new_untitled();
    ASSERT_NE(other, nullptr);
    typedmess(tesselOb(), gensym("preferences"), 0, nullptr);
    ASSERT_NE(prefsPatcher(), nullptr);
    // The window is a locked patcher holding one inspector box on tessel,
    // whose view shows the rows.
    t_object *patcher = prefsPatcher();
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_classname(patcher), gensym("jpatcher"));
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    t_object *box = jpatcher_get_firstobject(patcher);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(box)), gensym("inspector"));
    EXPECT_EQ(jbox_get_nextobject(box), nullptr) << "the one box";
    EXPECT_EQ(jbox_get_varname(box), gensym("insp"));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(box, gensym("inspectees"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), t_atom_long(intptr_t(tesselOb())));
    sysmem_freeptr(av);
    t_object *view0 = jpatcher_get_firstview(patcher);
    ASSERT_NE(view0, nullptr);
    EXPECT_EQ(object_attr_getobj(view0, gensym("owner")), prefsInspector());
    EXPECT_EQ(object_attr_getsym(view0, gensym("toolbarid")), gensym("preferenceswindow"));
    tessel::inspector::InspectorRowsView *view = prefsRows();
    ASSERT_NE(view, nullptr);
    auto *window = dynamic_cast<juce::DocumentWindow *>(view->getTopLevelComponent());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_EQ(window->getName(), "Preferences");
    runFor(50);
    EXPECT_EQ(view->getWidth(), 640) << "the box fills the window's width";
    // The inspector was customised by the class of tessel.
    t_object *inspector = prefsInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(inspector, gensym("name_width")), 336.0);
    EXPECT_EQ(object_attr_getlong(inspector, gensym("cluelookupattr")), 1);
    // The rows look their clues up in tessel's class; the common tab is
    // tessel's "Patching".
    EXPECT_EQ(object_attr_getsym(jbox_get_object(box), gensym("clueclass")), gensym("tessel"));
    EXPECT_EQ(object_attr_getlong(jbox_get_object(box), gensym("cluelookupattr")), 1);
    t_symbol *common = nullptr;
    object_method(inspector, gensym("getcommontabname"), &common);
    EXPECT_EQ(common, gensym("Patching"));

    std::vector<std::string> categories = view->categories();
    for (const char *c : {"Patching", "Scheduler", "Files and Folders"})
        EXPECT_NE(std::find(categories.begin(), categories.end(), c), categories.end()) << c;
    EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end()));
    EXPECT_EQ(view->editor("showpatcherstyle"), nullptr); // invisible preferences are not shown
    // Inside each category the rows come in the order the preferences were
    // defined (the file's order too), not in the class table's, which differs
    // from run to run.
    {
        const std::vector<t_symbol *> &defined = tessel::app::preferenceDefinitionOrder();
        auto place = [&defined](t_symbol *s) { return std::find(defined.begin(), defined.end(), s) - defined.begin(); };
        const std::vector<t_symbol *> rows = view->rowAttributes();
        ASSERT_GT(rows.size(), 10u);
        auto categoryOf = [](t_symbol *s) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            std::string c;
            if (object_attr_attr_getvalueof(tesselOb(), s, gensym("category"), &ac, &av) == KERNEL_ERR_NONE && ac > 0)
                c = atom_getsym(av)->s_name;
            sysmem_freeptr(av);
            return c;
        };
        for (size_t i = 1; i < rows.size(); ++i) {
            if (categoryOf(rows[i - 1]) != categoryOf(rows[i])) continue;
            EXPECT_LT(place(rows[i - 1]), place(rows[i]))
                << rows[i - 1]->s_name << " before " << rows[i]->s_name << " in " << categoryOf(rows[i]);
        }
    }

    // A click on an on/off row sets the preference.
    auto *toggle = dynamic_cast<juce::ToggleButton *>(view->editor("prioritizepatchlines"));
    ASSERT_NE(toggle, nullptr);
    int8_t before = preferences_getchar("prioritizepatchlines");
    EXPECT_EQ(toggle->getToggleState(), before != 0);
    toggle->triggerClick();
    runFor(50);
    EXPECT_EQ(preferences_getchar("prioritizepatchlines"), before ? 0 : 1);
    toggle->triggerClick();
    runFor(50);
    EXPECT_EQ(preferences_getchar("prioritizepatchlines"), before);

    // A choice of a menu and a typed text.
    auto *dpi = dynamic_cast<juce::ComboBox *>(view->editor("export_dpi"));
    ASSERT_NE(dpi, nullptr);
    EXPECT_EQ(dpi->getText(), "96");
    dpi->setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(preferences_getlong("export_dpi"), 150);
    auto *wiggle = dynamic_cast<juce::Label *>(view->editor("wiggletime"));
    ASSERT_NE(wiggle, nullptr);
    EXPECT_EQ(wiggle->getText(), "350");
    wiggle->setText("420", juce::sendNotificationSync);
    EXPECT_EQ(preferences_getlong("wiggletime"), 420);
    // Values set elsewhere show at once.
    preferences_setlong("wiggletime", 350);
    preferences_setlong("export_dpi", 96);
    EXPECT_EQ(wiggle->getText(), "350");
    EXPECT_EQ(dpi->getText(), "96");

    // The window's toolbar button goes to the single inspector, which
    // forwards it to tessel.
    {
        RecordingOpener opener;
        juce::Button *show = tessel::test::toolbarButton(*window, "showprefsfolder");
        ASSERT_NE(show, nullptr);
        EXPECT_TRUE(show->isEnabled()) << "tessel enables the command";
        show->triggerClick();
        runFor(50);
        EXPECT_EQ(opener.opened(), preferencesFolderText());
    }

    // Asking again brings the same window up; the close box closes it.
    typedmess(tesselOb(), gensym("preferences"), 0, nullptr);
    EXPECT_EQ(prefsRows(), view);
    window->closeButtonPressed();
    EXPECT_EQ(prefsPatcher(), nullptr);
    EXPECT_EQ(prefsRows(), nullptr);
    object_free(other);
}

TEST_F(PreferencesWindow, TypedTextsKeepTheirBlanksAndNumbersRefuseWords) {
    t_symbol *folderBefore = preferences_getsym("defaultprojectsfolder");
    t_atom_long wiggleBefore = preferences_getlong("wiggletime");
    // A folder with a blank in its name is taken whole.
    EXPECT_TRUE(tessel::inspector::attributeSetText(tesselOb(), gensym("defaultprojectsfolder"), "/tmp/My Projects"));
    EXPECT_EQ(preferences_getsym("defaultprojectsfolder"), gensym("/tmp/My Projects"));
    // A word typed for a number changes nothing and says so.
    {
        ConsoleCapture console;
        EXPECT_FALSE(tessel::inspector::attributeSetText(tesselOb(), gensym("wiggletime"), "abc"));
        EXPECT_TRUE(console.mentions("wiggletime: expected a number"));
    }
    EXPECT_EQ(preferences_getlong("wiggletime"), wiggleBefore);
    EXPECT_FALSE(tessel::inspector::attributeSetText(tesselOb(), gensym("wiggletime"), ""));
    EXPECT_EQ(preferences_getlong("wiggletime"), wiggleBefore);
    EXPECT_TRUE(tessel::inspector::attributeSetText(tesselOb(), gensym("wiggletime"), "420"));
    EXPECT_EQ(preferences_getlong("wiggletime"), 420);
    preferences_setlong("wiggletime", wiggleBefore);

    // In the window, the row of a refused text shows the kept value again.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) {
        typedmess(tesselOb(), gensym("preferences"), 0, nullptr);
        tessel::inspector::InspectorRowsView *view = prefsRows();
        ASSERT_NE(view, nullptr);
        auto *wiggle = dynamic_cast<juce::Label *>(view->editor("wiggletime"));
        ASSERT_NE(wiggle, nullptr);
        wiggle->setText("abc", juce::sendNotificationSync);
        EXPECT_EQ(wiggle->getText(), juce::String(int(wiggleBefore)));
        closePrefs();
    }
    preferences_setsym("defaultprojectsfolder", folderBefore ? folderBefore : gensym(""));
}

// An inspected object of its own: three attributes that name its font.
struct FontHolder {
    t_object ob;
    t_symbol *family;
    double size;
    t_atom_long face;
};

void *holderFontattr(FontHolder *, t_symbol **name, t_symbol **size, t_symbol **face) {
    *name = gensym("family");
    *size = gensym("size");
    *face = gensym("face");
    return nullptr;
}

TEST_F(PreferencesWindow, RowsUseTheFontTheInspectedObjectsAttributesName) {
    static t_class *c = [] {
        t_class *k = class_new("pw_fontholder", nullptr, nullptr, int32_t(sizeof(FontHolder)), nullptr, 0);
        class_addattr(k, attr_offset_new("family", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, family))));
        class_addattr(k, attr_offset_new("size", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, size))));
        class_addattr(k, attr_offset_new("face", gensym("atom_long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, face))));
        class_addmethod(k, reinterpret_cast<method>(holderFontattr), "inspector_fontattr", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<FontHolder *>(object_alloc(c));
    x->family = gensym("Liberation Serif");
    x->size = 15.0;
    x->face = 1;
    {
        tessel::inspector::InspectorRowsView view(&x->ob, 120);
        EXPECT_EQ(view.rowFont().getTypefaceName(), "Liberation Serif");
        EXPECT_FLOAT_EQ(view.rowFont().getHeight(), 15.0f);
        EXPECT_TRUE(view.rowFont().isBold());
        EXPECT_FALSE(view.rowFont().isItalic());
        EXPECT_NE(view.editor("family"), nullptr);
    }
    object_free(&x->ob);
}

TEST_F(PreferencesWindow, EachObjectHasOneSingleInspectorThatGoesWithIt) {
    if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
    static t_class *c = [] {
        t_class *k = class_new("pw_plainholder", nullptr, nullptr, int32_t(sizeof(FontHolder)), nullptr, 0);
        class_addattr(k, attr_offset_new("size", gensym("float64"), 0, nullptr, nullptr,
                                         int32_t(offsetof(FontHolder, size))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    t_object *other = jpatcher_new_untitled(); // the program's own window stays
    auto *x = static_cast<t_object *>(object_alloc(c));
    auto *made = static_cast<t_object *>(object_new(gensym("nobox"), gensym("singleinspector"), x));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(tessel::inspector::singleInspectorOf(x), made);
    EXPECT_EQ(object_new(gensym("nobox"), gensym("singleinspector"), x), made) << "one per object";
    EXPECT_NE(made, prefsInspector());
    // An object that answers nothing: the default rectangle, no clue class
    // of its own, the colours' common tab, no forwarded command.
    t_object *patcher = tessel::inspector::singleInspectorPatcher(made);
    ASSERT_NE(patcher, nullptr);
    t_object *box = jpatcher_get_firstobject(patcher);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_attr_getsym(jbox_get_object(box), gensym("clueclass")), gensym("inspector"));
    t_symbol *common = nullptr;
    object_method(made, gensym("getcommontabname"), &common);
    EXPECT_EQ(common, gensym("Color"));
    int32_t word = 7;
    object_method(made, gensym("updatecommand"), gensym("showprefsfolder"), &word);
    EXPECT_EQ(word, 0) << "the object takes no command";
    tessel::inspector::InspectorRowsView *rows = tessel::inspector::singleInspectorRows(made);
    ASSERT_NE(rows, nullptr);
    EXPECT_NE(rows->editor("size"), nullptr);
    auto *window = rows->getTopLevelComponent();
    ASSERT_NE(window, nullptr);
    runFor(50);
    EXPECT_EQ(rows->getWidth(), 300);
    // The object's end takes its inspector and window with it.
    juce::Component::SafePointer<juce::Component> alive(window);
    object_free(x);
    EXPECT_EQ(tessel::inspector::singleInspectorOf(x), nullptr);
    EXPECT_EQ(alive.getComponent(), nullptr);
    object_free(other);
}

// A text attribute offered as a menu of choices, one of which reads as a
// number (a template may be named 2024).
struct ChoiceHolder {
    t_object ob;
    t_symbol *pick;
};

TEST_F(PreferencesWindow, AChoiceOfATextPreferenceStaysTextWhenItReadsAsANumber) {
    static t_class *c = [] {
        t_class *k = class_new("pw_choiceholder", nullptr, nullptr, int32_t(sizeof(ChoiceHolder)), nullptr, 0);
        class_addattr(k, attr_offset_new("pick", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(ChoiceHolder, pick))));
        class_attr_addattr_parse(k, "pick", "style", gensym("symbol"), 0, "enum");
        class_attr_addattr_parse(k, "pick", "enumvals", gensym("atom"), 0, "Plain 2024");
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<ChoiceHolder *>(object_alloc(c));
    x->pick = gensym("Plain");
    {
        tessel::inspector::InspectorRowsView view(&x->ob, 120);
        auto *menu = dynamic_cast<juce::ComboBox *>(view.editor("pick"));
        ASSERT_NE(menu, nullptr);
        menu->setSelectedItemIndex(1, juce::sendNotificationSync);
        EXPECT_EQ(x->pick, gensym("2024"));
    }
    object_free(&x->ob);
}

} // namespace
