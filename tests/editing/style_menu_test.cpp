// The style menu and the style operations of the format palette: the rows
// and sections of the menu, a chosen library style copied into the
// patcher, a style made from selected boxes, "dumpstyle".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/style_library.h"
#include "graphics/popup_menu.h"
#include "patcher/style.h"
#include "style_editing_support.h"
#include "support/console_capture.h"
#include "tessel/editing/styles.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

class StyleMenu : public StyleEditingTest {};

// Each row of the menu as text: "item <id> <text>[ ticked]", "-", or
// "header <text>".
std::vector<std::string> rowsOf(t_jpopupmenu *menu) {
    std::vector<std::string> rows;
    // JUCE's iterator stays on the top level unless told to search submenus. Separators and
    // headers become rows too, so an index into the result can be compared with the row that
    // style_getmenu reports.
    for (juce::PopupMenu::MenuItemIterator it(menu->menu); it.next();) {
        const juce::PopupMenu::Item &item = it.getItem();
        if (item.isSeparator) rows.push_back("-");
        else if (item.isSectionHeader) rows.push_back("header " + item.text.toStdString());
        else rows.push_back("item " + std::to_string(item.itemID) + " " + item.text.toStdString() +
                            (item.isTicked ? " ticked" : ""));
    }
    return rows;
}

TEST_F(StyleMenu, FactoryStylesAloneListUnderTheirHeader) {
    // Other factory styles may already be in the table, so the test relies on these two only for
    // the smallest row count and for the last row.
    addFactoryStyle(defaultsStyleJson("zz_menu_first", R"("color": [1, 0, 0, 1])"));
    addFactoryStyle(defaultsStyleJson("zz_menu_second", R"("color": [0, 1, 0, 1])"));
    t_object *p = patcher(std::vector<std::string>{styledBoxJson("a", "newobj", 0)});
    long row = 0, section = 0;
    t_jpopupmenu *menu = style_getmenu(box(p, "a"), gensym("zz_menu_second"), 0x10000, &row, &section);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> rows = rowsOf(menu);
    // Five rows are the least possible: "No Style", the separator, the header and the two styles
    // added above.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0], "item " + std::to_string(0x10000 | 1) + " No Style");
    EXPECT_EQ(rows[1], "-");
    EXPECT_EQ(rows[2], "header Factory Styles:");
    // Factory ids start at 6000 with the row after the header, index 3, so the last row has 6000 +
    // size - 4. With five rows that is 6001, and combined with the 0x10000 passed in it becomes
    // 71537.
    EXPECT_EQ(rows.back(), "item " + std::to_string(0x10000 | (6000 + long(rows.size()) - 4)) + " zz_menu_second ticked");
    // The reported row counts from 0 and includes the separator and the header.
    EXPECT_EQ(row, long(rows.size()) - 1);
    // The first header shown is section 1, whichever table it stands for: the test with local
    // styles gets 1 as well.
    EXPECT_EQ(section, 1);
    // The caller owns the menu it was given and must destroy it.
    jpopupmenu_destroy(menu);
    EXPECT_EQ(style_getmenu(nullptr, nullptr, 0, &row, &section), nullptr) << "no object, no menu";
}

TEST_F(StyleMenu, LocalStylesComeFirstAndALibraryChoiceIsCopiedIn) {
    t_object *p = patcher({styledBoxJson("a", "newobj", 0, R"("style": "b")")},
                          {defaultsStyleJson("a", R"("color": [1, 0, 0, 1])"),
                           defaultsStyleJson("b", R"("color": [0, 1, 0, 1])", "a"),
                           defaultsStyleJson("lib", R"("color": [0, 0, 1, 1])")});
    // Only the blue value differs from the local "lib", 0.5 against 1, and that is enough for the
    // two to count as different styles.
    addLibraryStyle(defaultsStyleJson("lib", R"("color": [0, 0, 0.5, 1])"));
    long row = 0, section = 0;
    t_jpopupmenu *menu = style_getmenu(box(p, "a"), gensym("b"), 0, &row, &section);
    const std::vector<std::string> rows = rowsOf(menu);
    EXPECT_EQ(rows[2], "header Local Styles:");
    // Local ids start at 2000 in row 3, so "b" in row 4 is 2001. "lib" follows in row 5, which
    // puts the library header in row 6.
    EXPECT_EQ(rows[4], "item 2001 b (based on a) ticked");
    EXPECT_EQ(row, 4);
    EXPECT_EQ(section, 1);
    EXPECT_EQ(rows[6], "header Library Styles:");
    jpopupmenu_destroy(menu);
    // The library style differs from the local one of its name: its copy
    // takes the next name, which the menu answers.
    t_symbol *chosen = nullptr;
    // The menu is already destroyed, so the choice has to be worked out from the box and the id
    // alone.
    style_handlemenu(box(p, "a"), 4000, &chosen);
    EXPECT_EQ(chosen, gensym("lib-1"));
    EXPECT_NE(style_findbyname(box(p, "a"), gensym("lib-1")), nullptr);
    // The "No Style" answer is the empty symbol, which callers must tell apart from the null given
    // for an id that matches nothing.
    style_handlemenu(box(p, "a"), 1, &chosen);
    EXPECT_EQ(chosen, gensym("")) << "No Style";
    // 2099 would be the hundredth local style, and the patcher has three. chosen still holds the
    // empty symbol from the call before, so null shows that the call clears it.
    style_handlemenu(box(p, "a"), 2099, &chosen);
    EXPECT_EQ(chosen, nullptr) << "past the list";
}

TEST_F(StyleMenu, AStyleMadeFromBoxesTakesTheirOwnColours) {
    // An object box and a fill preview box: a style per class.
    t_object *p = patcher({styledBoxJson("a", "newobj", 0, R"("color": [1, 0, 0, 1])"),
                           styledBoxJson("b", "filldemo", 200, R"("bgcolor_type": "color")"),
                           styledBoxJson("c", "newobj", 400, R"("color": [0, 1, 0, 1])")});
    // Two box classes in one selection give a style with multi set; the two "newobj" boxes further
    // down give one without it.
    t_object *mixed[2] = {box(p, "a"), box(p, "b")};
    t_style *multi = style_createfromobjects(2, mixed, gensym("mixed"));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->multi, 1);
    EXPECT_EQ(object_attr_getsym(box(p, "a"), gensym("style")), gensym("mixed"));
    // Making the style also removes the box's own value, so later changes to the style can reach
    // the box.
    EXPECT_EQ(object_attr_getinherited(box(p, "a"), gensym("color")), 1);
    EXPECT_NEAR(styledColourOf(box(p, "a"), "color")[0], 1, 1e-9) << "the same colour, now the style's";
    EXPECT_EQ(object_attr_getinherited(box(p, "b"), gensym("bgcolor")), 1);
    t_object *same[2] = {box(p, "a"), box(p, "c")};
    t_style *single = style_createfromobjects(2, same, gensym("single"));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->multi, 0);
    EXPECT_EQ(single->parentstyle, gensym("mixed")) << "based on the first box's former style";
    // The first box's red comes from "mixed" by now, so green is the only colour that either box
    // still held itself, and it must read the same afterwards.
    EXPECT_NEAR(styledColourOf(box(p, "c"), "color")[1], 1, 1e-9);
}

TEST_F(StyleMenu, DumpstyleOfAStyleThatDoesNotResolveWritesNothing) {
    t_object *p = patcher({styledBoxJson("a", "newobj", 0, R"("style": "nowhere")"),
                           styledBoxJson("b", "newobj", 40, R"("style": "here")")},
                          {defaultsStyleJson("here", R"("color": [1, 0, 0, 1])")});
    // The capture must exist before the message is sent, or an unwanted line would go unnoticed.
    DebugOutputCapture debug;
    object_method(box(p, "a"), gensym("dumpstyle"));
    EXPECT_EQ(debug.take(), "");
    // A second capture keeps the text of box "b" apart from the check on box "a".
    DebugOutputCapture again;
    object_method(box(p, "b"), gensym("dumpstyle"));
    const std::string text = again.take();
    EXPECT_NE(text.find("style object here:"), std::string::npos) << text;
    // The leading space stops the match from beginning inside a longer attribute name.
    EXPECT_NE(text.find(" bgcolor: <inherited>"), std::string::npos) << text;
    EXPECT_NE(text.find("color: style value:"), std::string::npos) << text;
}

} // namespace
