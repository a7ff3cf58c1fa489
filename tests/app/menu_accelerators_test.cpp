/*
 * Checks the way from a key press through the accelerator table to a menu command, and the update
 * that can stop the command. The suite builds one menu and its table once, and all tests share
 * them. Each test gets a recording window as the active window and a cleared message list, so
 * message counts start from zero. The value of menuUpdateAnswer decides whether an item counts as
 * enabled.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/menu_registry.h"
#include "app/menus_accelerators.h"
#include "app/tessel_object.h"
#include "menu_support.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/event_context.h"

using namespace tessel::test;
using juce::KeyPress;
using juce::ModifierKeys;

namespace {

// The message fills both leading name arguments, so idOf can find the command by that same word.
t_jcommand *withShortcut(const char *message, const char *shortcut) {
    return jcommand_new(gensym(message), gensym(message), gensym("ma_recv"), nullptr, nullptr, nullptr, nullptr,
                        gensym(shortcut), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}

class MenuAccelerators : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        menu = makeMenu("ma_menu");
        // Only the first entry names std::pair: the list's element type is deduced from it, and
        // the other braces convert to that type.
        for (auto [message, shortcut] : {std::pair{"ma_new", "n"}, {"ma_shifted", "shift m"}, {"ma_fkey", "alt F7"},
                                         {"ma_delete", "del"}, {"ma_question", "?"}, {"ma_digit", "2"},
                                         {"ma_shift2", "shift 2"}})
            jmenu_addcommand(menu, withShortcut(message, shortcut));
        // The table is built after the last command is added, so that it covers all seven
        // shortcuts.
        jmenu_buildaccelerators();
    }
    void SetUp() override {
        menuRecorder("ma_recv");
        window = menuRecorder("ma_window");
        // The old active window must be saved before the next line overwrites it, because TearDown
        // puts it back into the shared object.
        previousActive = tessel::app::tesselObject()->activewindow;
        tessel::app::tesselObject()->activewindow = window;
        menuMessages().clear();
        menuUpdateAnswer() = -1;
    }
    void TearDown() override {
        tessel::app::tesselObject()->activewindow = previousActive;
        menuUpdateAnswer() = -1;
    }
    // The lookup result is used unchecked, so the message must belong to a command that already
    // exists.
    static int32_t idOf(const char *message) { return jcommand_lookup(gensym(message))->id; }
    static t_jmenu *menu;
    t_object *window = nullptr, *previousActive = nullptr;
};
t_jmenu *MenuAccelerators::menu = nullptr;

TEST_F(MenuAccelerators, KeyPressesFindTheirItemsThroughTheTable) {
    const int ctrl = ModifierKeys::ctrlModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;
    struct Case {
        KeyPress key;
        const char *command; // null: no entry
    } cases[] = {
        {KeyPress('n', ctrl, 'n'), "ma_new"},
        {KeyPress('N', ctrl, 'N'), "ma_new"},
        {KeyPress('n', 0, 'n'), nullptr}, // character shortcuts hold Ctrl
        {KeyPress('m', ctrl | shift, 'M'), "ma_shifted"},
        {KeyPress('m', ctrl, 'm'), nullptr},
        {KeyPress(KeyPress::F7Key, alt, 0), "ma_fkey"}, // no Ctrl for function keys
        {KeyPress(KeyPress::F7Key, ctrl | alt, 0), nullptr},
        {KeyPress(KeyPress::deleteKey, ctrl, 0), "ma_delete"},
        {KeyPress('?', ctrl | shift, '?'), "ma_question"},
        {KeyPress('/', ctrl | shift, '?'), "ma_question"}, // the same key, named unshifted
        {KeyPress('2', ctrl, '2'), "ma_digit"},
        {KeyPress('@', ctrl | shift, '@'), "ma_shift2"}, // Shift+2 types "@"
        {KeyPress('2', ctrl | shift, '@'), "ma_shift2"},
        {KeyPress(KeyPress::F8Key, alt, 0), nullptr},
    };
    // A key without an entry gives 0, which a null command in the table stands for. Letter case
    // does not count: N with Ctrl alone still finds ma_new, and only a held Shift leads to
    // ma_shifted.
    for (const Case &c : cases)
        EXPECT_EQ(tessel::app::acceleratorCommand(c.key), c.command ? idOf(c.command) : 0)
            << c.key.getTextDescription().toStdString();
}

TEST_F(MenuAccelerators, AKeyUpdatesTheItemFirstAndAGreyedItemDropsTheCommand) {
    tessel::app::AcceleratorKeys keys(window);
    KeyPress ctrlN('n', ModifierKeys::ctrlModifier, 'n');
    // An answer of 0 greys the item: the key press returns false and no message is recorded.
    menuUpdateAnswer() = 0;
    EXPECT_FALSE(keys.keyPressed(ctrlN, nullptr));
    EXPECT_TRUE(menuMessages().empty());
    menuUpdateAnswer() = 1;
    EXPECT_TRUE(keys.keyPressed(ctrlN, nullptr));
    ASSERT_EQ(menuMessages().size(), 1u);
    EXPECT_EQ(menuMessages()[0], "ma_new " + std::to_string(idOf("ma_new")));
    // The command ran as a user's menu command for the window.
    EXPECT_EQ(menuMessageContext().kind, EVENTCONTEXT_CLASS_UI);
    EXPECT_EQ(menuMessageContext().variant, EVENTCONTEXT_VARIANT_COMMAND);
    EXPECT_EQ(menuMessageContext().object, window);
    // The command's context must not outlast the call. Having no context now, or one for another
    // object, both satisfy this.
    t_eventcontext *now = eventcontext_get();
    EXPECT_TRUE(!now || now->object != window);
    // The answer is still 1 here, so false comes from Ctrl+Q having no table entry.
    EXPECT_FALSE(keys.keyPressed(KeyPress('q', ModifierKeys::ctrlModifier, 'q'), nullptr));

    // A chosen item of a window without a menu bar of its own is updated
    // too; with one, the system menu has done that before it opened.
    menuUpdateAnswer() = 0;
    EXPECT_FALSE(tessel::app::windowMenuCommand(window, idOf("ma_digit"), false));
    EXPECT_EQ(menuMessages().size(), 1u);
    menuUpdateAnswer() = 1;
    EXPECT_TRUE(tessel::app::windowMenuCommand(window, idOf("ma_digit"), false));
    EXPECT_EQ(menuMessages().size(), 2u);

    // An enumerated item runs without the update, which could make it anew.
    menuUpdateAnswer() = 0;
    t_jcommand *listed = makeCommand("ma_listed", "Listed", "ma_recv", nullptr, "ma_list");
    long id = jmenu_addenum(menu, listed, "First Window");
    EXPECT_TRUE(tessel::app::windowMenuCommand(window, int32_t(id), false));
    // The count rises from 2 to 3 although the update answer is 0, which shows that the answer was
    // not applied to this item.
    ASSERT_EQ(menuMessages().size(), 3u);
    // For an enumerated item the label given to jmenu_addenum comes between the message and the
    // id, and a 0 follows.
    EXPECT_EQ(menuMessages()[2], "ma_listed First Window " + std::to_string(id) + " 0");
}

} // namespace
