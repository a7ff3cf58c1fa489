// The popup menus over one box: the view answers their enumerations with
// the messages the box's object takes and the attributes a user may set, a
// choice puts a control box for it above the box cabled into its left
// inlet, and the right button on an inlet opens the inlet menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/popup_menu.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/app/jmenu.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

namespace {

// Asks a window's view, by message, what the menus over a box offer, and sends it choices back.
// shown() builds a patcher with one box and leaves it in patcher_, which choices() and the tests
// read, so shown() has to run first. One test reads the enumerations, two send a choice as four
// atoms and look at the patcher it leaves, and one puts its own tracker in place of the popup so
// that a real right click gives up its item texts.
class BoxMenuChoices : public tessel::test::WindowTest {
protected:
    t_object *shown(const std::string &text) {
        // Each call makes another patcher and points patcher_ at it. The box sits at (100, 100),
        // the position the inlet test adds to the inlet's rectangle.
        patcher_ = make(tessel::test::patcherJson({tessel::test::newobjBoxJson("n", text.c_str(), 100, 100, 2, 1)}, {},
                                                  false));
        if (!patcher_) return nullptr;
        // The view and the box's component are looked up after this, so the window is shown and
        // given time to build them first.
        object_method(patcher_, gensym("vis"));
        tessel::test::runFor(40);
        return tessel::test::boxOf(patcher_, "n");
    }
    // The choices the view gives for the box, as the menus ask for them.
    std::vector<std::string> choices(const char *enumeration, t_object *box) {
        t_atom_long count = 0, keep = 0;
        t_symbol **labels = nullptr;
        t_jsurface **images = nullptr;
        void *data = nullptr;
        // The name goes in twice: the first picks the method, the second is the symbol the method
        // itself takes as its first argument. The rest are the box and the places for the answer.
        object_method(tessel::test::firstView(patcher_), gensym(enumeration), gensym(enumeration), box, &count,
                      &labels, &images, &data, &keep);
        std::vector<std::string> out;
        // With no label array the list stays empty, whatever the count says.
        for (t_atom_long i = 0; i < count && labels; ++i) out.push_back(labels[i]->s_name);
        // A zero keep hands the label array to the caller, who frees it; otherwise it stays with
        // the view. The names were copied into out before this.
        if (!keep) sysmem_freeptr(labels);
        return out;
    }
    static bool has(const std::vector<std::string> &v, const char *s) { return std::find(v.begin(), v.end(), s) != v.end(); }
    t_object *patcher_ = nullptr;
};

TEST_F(BoxMenuChoices, TheViewOffersTheObjectsMessagesAndAttributes) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *plus = shown("+ 1");
    ASSERT_NE(plus, nullptr);
    const std::vector<std::string> messages = choices("enumboxmessages", plus);
    for (const char *m : {"bang", "int", "float", "set"}) EXPECT_TRUE(has(messages, m)) << m;
    // The first two are questions the editor puts to an object and the last is a catch-all, so
    // none of them is a message a user would pick.
    for (const char *m : {"assist", "inletinfo", "anything"}) EXPECT_FALSE(has(messages, m)) << m;
    // The order is by plain string comparison, in which capitals come before small letters.
    EXPECT_TRUE(std::is_sorted(messages.begin(), messages.end()));
    // From here patcher_ is the second patcher, so choices() asks that one's view and plus is no
    // longer the box in question.
    t_object *print = shown("print");
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(has(choices("enumboxattributes", print), "popup"));
}

TEST_F(BoxMenuChoices, AChoiceMakesAControlBoxCabledIntoTheLeftInlet) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *box = shown("+ 1");
    ASSERT_NE(box, nullptr);
    t_atom av[4];
    // A choice is four atoms in a fixed order: its index, its label, the box and the entry's data,
    // of which there is none here.
    atom_setlong(av, 1);
    atom_setsym(av + 1, gensym("int"));
    atom_setobj(av + 2, box);
    atom_setobj(av + 3, nullptr);
    object_method_typed(tessel::test::firstView(patcher_), gensym("boxmessages"), 4, av, nullptr);
    // The patcher was made without cords, so the first one found is the one the choice made.
    t_object *cord = jpatcher_get_firstline(patcher_);
    ASSERT_NE(cord, nullptr);
    // Box 2 is the receiving end: the cord runs from the new control box into inlet 0, the
    // leftmost.
    EXPECT_EQ(jpatchline_get_box2(cord), box);
    EXPECT_EQ(jpatchline_get_inletnum(cord), 0);
    EXPECT_EQ(object_attr_getsym(jpatchline_get_box1(cord), gensym("tesselclass")), gensym("number"));
}

TEST_F(BoxMenuChoices, TheRightButtonOnAnInletOpensTheInletMenu) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    // The shipped file's entry of the menu, for the length of the test
    // (this program reads no interface file).
    t_jmenu *menu = jmenu_lookup(gensym("boxinletmenu"));
    // Menus are found by name and the BoxMenus suite uses this one too, so a menu already
    // registered is taken as it is.
    if (!menu)
        menu = jmenu_new(gensym("boxinletmenu"), gensym(""), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                         0, nullptr);
    ASSERT_NE(menu, nullptr);
    // The command's own name is the message a choice sends, "Messages" is the text looked for in
    // the popup, and "enumboxmessages" is the question that fills the entry.
    t_jcommand *messages = jcommand_lookup(gensym("boxmessages"));
    if (!messages)
        messages = jcommand_new(gensym("boxmessages"), gensym("Messages"), gensym(""), gensym(""),
                                gensym("enumboxmessages"), gensym(""), gensym(""), gensym(""), 0, 0, gensym(""),
                                gensym(""), gensym(""), gensym(""), gensym(""), gensym(""), 0, nullptr);
    jmenu_addcommand(menu, messages);
    // The destructor takes the command out of the menu on every way out of the test, including an
    // ASSERT that returns early, so other tests don't find the entry. The command and the menu
    // stay registered.
    struct Removed {
        t_jmenu *menu;
        t_jcommand *command;
        ~Removed() { jmenu_removecommand(menu, command); }
    } removed{menu, messages};
    t_object *box = shown("+ 1");
    ASSERT_NE(box, nullptr);
    tessel::patcherview::BoxComponent *c = tessel::test::boxComponentOf(patcher_, "n");
    ASSERT_NE(c, nullptr);
    t_rect inlet{};
    ASSERT_EQ(jbox_getiorect(box, 0, tessel::test::firstView(patcher_), 0, &inlet), 0);
    // The inlet's rectangle is relative to the box, so the box's 100 is added to each coordinate,
    // and half the width and height aim at the inlet's middle. The point then goes from canvas
    // units through the zoom to the component and on to the screen.
    const juce::Point<int> screen = c->localPointToGlobal(
        c->getZoom()->canvasToComponent(*c, 100 + inlet.x + inlet.width / 2, 100 + inlet.y + inlet.height / 2));
    // The menu as it is handed to the toolkit; nothing is chosen.
    static std::vector<std::string> shownItems;
    // The tracker is a lambda without captures, which can use static locals but not automatic
    // ones. Statics outlive the test, so both are reset before use.
    static int shownMenus;
    shownItems.clear();
    shownMenus = 0;
    tessel::graphics::setPopupMenuTracker([](t_jpopupmenu *m, juce::Rectangle<int>) {
        ++shownMenus;
        // The true makes the iterator go into submenus as well, so the entry is found at whatever
        // depth it was put.
        for (juce::PopupMenu::MenuItemIterator it(m->menu, true); it.next();)
            shownItems.push_back(it.getItem().text.toStdString());
        return 0;
    });
    tessel::test::clickAt(*c->getTopLevelComponent(), screen, juce::ModifierKeys::rightButtonModifier);
    tessel::test::runFor(40);
    // The tracker is taken out only after the loop has had time to deliver the click, and before
    // the expectations, so later menus don't reach it.
    tessel::graphics::setPopupMenuTracker(nullptr);
    EXPECT_EQ(shownMenus, 1) << "a menu opened over the inlet";
    EXPECT_TRUE(has(shownItems, "Messages")) << "the inlet menu, with its Messages entry";
    EXPECT_EQ(jpatcher_get_firstline(patcher_), nullptr) << "and no cord began";
}

} // namespace

// The modify menu's transforms: the view lists the box's transforms by label,
// and a choice replaces the box with the one the transform describes, as one
// step of the patcher's history named after the transform.
TEST_F(BoxMenuChoices, ATransformChosenReplacesTheBoxAsOneStep) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *box = shown("t b b");
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> offered = choices("enumboxtransforms", box);
    // The whole list is compared, so a second transform offered for this box would fail here too.
    ASSERT_EQ(offered, std::vector<std::string>{"Changed Attributes to Arguments"});
    t_atom av[4];
    atom_setlong(av, 0);
    atom_setsym(av + 1, gensym("Changed Attributes to Arguments"));
    atom_setobj(av + 2, box);
    atom_setobj(av + 3, nullptr);
    object_method_typed(tessel::test::firstView(patcher_), gensym("boxtransforms"), 4, av, nullptr);
    ASSERT_EQ(jpatcher_get_count(patcher_), 1);
    // The choice replaced the box, so the new one is fetched from the patcher and the old pointer
    // is left alone. A count of 1 means the old box went as the new one came.
    t_object *now = jpatcher_get_firstobject(patcher_);
    t_object *field = jbox_get_textfield(now);
    ASSERT_NE(field, nullptr);
    // No attribute was changed on the box, so there is nothing to add to its arguments and the
    // text stays as it was.
    EXPECT_STREQ(static_cast<const char *>(object_method(field, gensym("getptr"))), "t b b");
    t_object *controller = jpatcher_get_controller(patcher_);
    EXPECT_STREQ(static_cast<const char *>(object_method(controller, gensym("topundoname"))),
                 "Changed Attributes to Arguments");
    object_method(controller, gensym("undo"));
    // One undo swaps the old box back in. Were the removal and the insertion separate steps,
    // undoing just one of them would leave no box or two.
    EXPECT_EQ(jpatcher_get_count(patcher_), 1);
    // The answer is a number carried in a pointer-sized return value, so it is cast through
    // intptr_t.
    EXPECT_EQ(static_cast<t_atom_long>(reinterpret_cast<intptr_t>(object_method(controller, gensym("canredo")))), 1);
}
