// The box popup menus built from the interface file's menus: the view's
// choices for the box become items whose ids carry each entry's base,
// separators and ticks come from the labels, and a choice goes to the
// command's target with its index, label, box and data.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "graphics/popup_menu.h"
#include "patcherview/box_menus.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::patcherview;

// A stand-in view: it answers the enumeration with "-", "!even", "odd" and
// records the choices it is sent.
struct MenuView {
    // The object header has to come first, since the kernel and the class's methods use the same
    // pointer as a t_object and as a MenuView.
    t_object ob;
};
// One line for each choice that reached an object of the class. The tests share it, so SetUp
// empties it.
std::vector<std::string> received;
t_class *viewClass = nullptr;

// Registered as ATOMTYPE_CANT, so nothing checks the arguments: the parameters here must match, in
// order and type, what the menu builder passes. The label array comes from sysmem_newptr and keep
// is 0, which leaves the freeing to the caller.
void *enumerate(MenuView *, t_symbol *, t_object *, t_atom_long *count, t_symbol ***labels, void **images,
                void **data, t_atom_long *keep) {
    // A separator uses up an index like any other label, so "!even" is choice 1 and "odd" choice
    // 2.
    const char *texts[] = {"-", "!even", "odd"};
    *count = 3;
    *labels = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * 3));
    for (int i = 0; i < 3; ++i) (*labels)[i] = gensym(texts[i]);
    *images = nullptr;
    *data = nullptr;
    *keep = 0;
    return nullptr;
}

// Writes down the message and its first two atoms, symbols as text and the rest as integers,
// giving "bmtest_choose 2 odd". The box and data atoms that follow are not recorded.
void *choose(MenuView *, t_symbol *s, t_atom_long ac, t_atom *av) {
    std::string line = s->s_name;
    for (t_atom_long i = 0; i < ac && i < 2; ++i)
        line += " " + (av[i].a_type == ATOMTYPE_SYM ? std::string(atom_getsym(av + i)->s_name)
                                                    : std::to_string(atom_getlong(av + i)));
    received.push_back(line);
    return nullptr;
}

// Registers the class on the first call and reuses it afterwards. The caller owns the object and
// frees it.
t_object *makeView() {
    if (!viewClass) {
        viewClass = class_new("bmtest_view", nullptr, nullptr, int32_t(sizeof(MenuView)), nullptr, 0);
        class_addmethod(viewClass, reinterpret_cast<method>(enumerate), "bmtest_enum", ATOMTYPE_CANT, 0);
        class_addmethod(viewClass, reinterpret_cast<method>(choose), "bmtest_choose", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), viewClass);
    }
    return static_cast<t_object *>(object_alloc(viewClass));
}

// The first argument is the message a choice will send to the target named "view"; the choices
// themselves come from bmtest_enum.
t_jcommand *enumCommand(const char *message, const char *label) {
    return jcommand_new(gensym(message), gensym(label), gensym("view"), nullptr, gensym("bmtest_enum"), nullptr,
                        nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}

// The ids and texts of the popup's items, separators as "-".
std::vector<std::pair<int, std::string>> itemsOf(t_jpopupmenu *popup) {
    std::vector<std::pair<int, std::string>> out;
    // The iterator stays on the top level here, so choices tucked into a submenu would be missing
    // from the list.
    for (juce::PopupMenu::MenuItemIterator it(popup->menu); it.next();) {
        const juce::PopupMenu::Item &item = it.getItem();
        // Separators and headings can't be chosen, so they are told apart first and written with
        // id 0.
        if (item.isSeparator) out.emplace_back(0, "-");
        else if (item.isSectionHeader) out.emplace_back(0, "# " + item.text.toStdString());
        else out.emplace_back(item.itemID, (item.isTicked ? "!" : "") + item.text.toStdString());
    }
    return out;
}

class BoxMenus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        t_jmenu *inlet = jmenu_lookup(gensym("boxinletmenu"));
        // The menu outlives the suite. Adding the entries again on a repeated run would give four
        // entries where the expected list has two.
        if (inlet && linklist_getsize(inlet->items) > 0) return;
        if (!inlet)
            inlet = jmenu_new(gensym("boxinletmenu"), gensym(""), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              0, 0, 0, nullptr);
        // The order of adding sets the bases: this entry gets 500 and the next 501.
        jmenu_addcommand(inlet, enumCommand("bmtest_choose", "First"));
        // A label beyond ASCII, as a translated interface file gives.
        jmenu_addcommand(inlet, enumCommand("bmtest_choose", "Deuxi\xc3\xa8me"));
    }
    void SetUp() override {
        received.clear();
        view_ = makeView();
        box_ = makeView(); // any object stands for the box here
    }
    void TearDown() override {
        object_free(view_);
        object_free(box_);
    }
    t_object *view_ = nullptr, *box_ = nullptr;
};

TEST_F(BoxMenus, TheInletMenuGivesEachEntryItsBaseAndItsChoicesTheirMarks) {
    BoxMenuBuild menu;
    ASSERT_TRUE(buildInletMenu(box_, view_, menu));
    const auto items = itemsOf(menu.popup);
    // The index is added to the entry's base id: 501 is 0x1F5, with the marker 0x41F5, shifted
    // 0x41F50000, so "odd" under the second entry is 0x41F50002.
    const int first = int(choiceId(500, 0)), second = int(choiceId(501, 0));
    EXPECT_EQ(second, int((501u | 0x4000u) << 16));
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "# First"}, {0, "-"}, {first + 1, "!even"}, {first + 2, "odd"},
        {0, "# Deuxi\xc3\xa8me"}, {0, "-"}, {second + 1, "!even"}, {second + 2, "odd"},
    };
    EXPECT_EQ(items, expected);
}

TEST_F(BoxMenus, AChoiceGoesToTheCommandsTargetWithItsIndexAndLabel) {
    BoxMenuBuild menu;
    ASSERT_TRUE(buildInletMenu(box_, view_, menu));
    // Base 501 is the second entry and index 2 its third label. The build made above goes along,
    // since the entry is looked up from it.
    dispatchBoxMenuChoice(box_, view_, menu, choiceId(501, 2));
    EXPECT_EQ(received, (std::vector<std::string>{"bmtest_choose 2 odd"}));
    received.clear();
    dispatchBoxMenuChoice(box_, view_, menu, choiceId(777, 1));
    EXPECT_TRUE(received.empty()) << "no entry has that base";
}

TEST(BoxMenuIds, StayPositiveForEveryBaseBelowTheMarker) {
    EXPECT_TRUE(isChoiceId(choiceId(0x3FFF, 5)));
    EXPECT_EQ(baseOf(choiceId(0x3FFF, 5)), 0x3FFFu);
    // The largest base with the marker is 0x7FFF, and with the largest index the id is 0x7FFFFFFF,
    // the top of the positive int range. A base of 0x4000 would run into the marker bit and 0x8000
    // into the sign.
    EXPECT_GT(int32_t(choiceId(0x3FFF, 0xFFFF)), 0);
    EXPECT_FALSE(isChoiceId(plainId(123)));
}

} // namespace
