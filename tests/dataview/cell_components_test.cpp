// The cell components' edge cases without a window: the step a float drag
// takes from the character under the mouse, the value menus (one item opens
// none; "Other..." is ticked when no item is current; a choice replaces the
// value's last atom), the set/clear button, the check box's change brackets
// and the colour of a three-number value. Menus are answered through the
// cells' menu presenter in place of the modal popup.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataview/model/dataview_internal.h"
#include "dataview/ui/colour_cell.h"
#include "dataview/ui/data_table_component.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/label_cell.h"
#include "dataview/ui/menu_cell.h"
#include "dataview_support.h"
#include "graphics/gui_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::test;
namespace dvui = tessel::dataview;

// A client of one column "c" whose cells have a component of the kind and
// flags the test sets, a value of any atoms, a text, and a menu; every
// change message it gets is written down.
struct KindsClient {
    // The object header comes first, so that a pointer to the client also serves as the t_object
    // pointer that jdataview_setclient takes.
    t_object ob;
    int64_t kind, flags;
    // The containers are held by pointer because object_alloc hands out plain memory and runs no
    // C++ constructors; newKindsClient makes them and kcFree deletes them. Both maps are keyed by
    // row number.
    std::map<intptr_t, std::vector<t_atom>> *values;
    std::map<intptr_t, std::string> *texts;
    std::vector<t_atom> *menu;
    int64_t menuCurrent;
    // One string for each message in order of arrival: "begin", "value" followed by its atoms, or
    // "end".
    std::vector<std::string> *heard;
};

// Puts a space before each atom, so "value" + atomsText gives "value wave sine" for two atoms and
// a bare "value" for none. The const_cast is there because atom_string is given a non-const
// pointer.
std::string atomsText(int64_t n, const t_atom *a) {
    std::string s;
    for (int64_t i = 0; i < n; ++i) {
        s += ' ';
        s += atom_string(const_cast<t_atom *>(a + i));
    }
    return s;
}

// Answers through the out parameters with whatever cell() last stored in the client. The unnamed
// last parameter is left as the caller set it.
void *kcRowComponent(KindsClient *x, t_symbol *, t_rowref, t_atom_long *kind, t_atom_long *flags, t_symbol **) {
    *kind = x->kind;
    *flags = x->flags;
    return nullptr;
}

// A row without a text gets an empty one, as operator[] adds the entry. snprintf cuts a long text
// to the size given and still ends it with a zero.
void *kcGetCellText(KindsClient *x, t_symbol *, t_rowref row, char *text, t_atom_long size) {
    const std::string &t = (*x->texts)[rowNumber(row)];
    std::snprintf(text, size_t(size), "%s", t.c_str());
    return nullptr;
}

// On entry count is the room in atoms, on return the number copied. The smaller of the room and
// the value's size is used, so the caller's array is not overrun.
void *kcGetCellValue(KindsClient *x, t_symbol *, t_rowref row, t_atom_long *count, t_atom *atoms) {
    const std::vector<t_atom> &v = (*x->values)[rowNumber(row)];
    const t_atom_long n = std::min<t_atom_long>(*count, t_atom_long(v.size()));
    std::copy(v.begin(), v.begin() + n, atoms);
    *count = n;
    return nullptr;
}

// Uses count as kcGetCellValue does. The enabled array is answered with null, and current is the
// index of the ticked item, or -1 when no item is current.
void *kcGetCellMenu(KindsClient *x, t_symbol *, t_rowref, t_atom_long *count, t_atom *items, char **enabled,
                    t_atom_long *current) {
    const t_atom_long n = std::min<t_atom_long>(*count, t_atom_long(x->menu->size()));
    std::copy(x->menu->begin(), x->menu->begin() + n, items);
    *count = n;
    *enabled = nullptr;
    *current = x->menuCurrent;
    return nullptr;
}

// Logs the message, then stores the atoms as the row's value and text, so that a later refresh of
// the cell shows what was sent. The text drops the leading space of atomsText; with no atoms there
// is none to drop, and substr(1) on an empty string would throw, hence the 0.
void *kcValue(KindsClient *x, t_symbol *, t_rowref row, t_atom_long count, t_atom *atoms) {
    x->heard->push_back("value" + atomsText(count, atoms));
    (*x->values)[rowNumber(row)].assign(atoms, atoms + count);
    (*x->texts)[rowNumber(row)] = atomsText(count, atoms).substr(count ? 1 : 0);
    return nullptr;
}

void *kcBegin(KindsClient *x, t_symbol *, t_rowref) {
    x->heard->push_back("begin");
    return nullptr;
}

void *kcEnd(KindsClient *x, t_symbol *, t_rowref) {
    x->heard->push_back("end");
    return nullptr;
}

// The class's free function, run by object_free in TearDown; it deletes what newKindsClient
// allocated.
void kcFree(KindsClient *x) {
    delete x->values;
    delete x->texts;
    delete x->menu;
    delete x->heard;
}

KindsClient *newKindsClient() {
    // The class is built on the first call and shared by later clients. ATOMTYPE_CANT marks
    // handlers that take C arguments of their own in place of a list of atoms.
    static t_class *k = [] {
        using M = method;
        t_class *c = class_new("dvtest_cellkinds", nullptr, M(kcFree), int32_t(sizeof(KindsClient)), nullptr, 0);
        class_addmethod(c, M(kcRowComponent), "rowcomp", ATOMTYPE_CANT, 0);
        class_addmethod(c, M(kcGetCellText), "getcelltext", ATOMTYPE_CANT, 0);
        class_addmethod(c, M(kcGetCellValue), "getcellvalue", ATOMTYPE_CANT, 0);
        class_addmethod(c, M(kcGetCellMenu), "getcellmenu", ATOMTYPE_CANT, 0);
        class_addmethod(c, M(kcValue), "value", ATOMTYPE_CANT, 0);
        class_addmethod(c, M(kcBegin), "begin", ATOMTYPE_CANT, 0);
        class_addmethod(c, M(kcEnd), "end", ATOMTYPE_CANT, 0);
        return c;
    }();
    auto *x = static_cast<KindsClient *>(object_alloc(k));
    x->values = new std::map<intptr_t, std::vector<t_atom>>;
    x->texts = new std::map<intptr_t, std::string>;
    x->menu = new std::vector<t_atom>;
    x->heard = new std::vector<std::string>;
    x->menuCurrent = -1;
    return x;
}

t_atom sym(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

t_atom num(double f) {
    t_atom a;
    atom_setfloat(&a, f);
    return a;
}

// What the presenter saw of the last menu, and the choice it answers.
struct ShownMenu {
    int shown = 0;
    std::vector<std::pair<std::string, bool>> items; // text, ticked
    // The item id the presenter returns. 0 is a dismissed menu; otherwise ids count from 1 over
    // the client's menu, separators included, so 3 picks "right" in left, -, right.
    int answer = 0;
};
// Global because presentMenu has no other way to reach the test; SetUp resets it so that no test
// sees the menus of an earlier one.
ShownMenu shownMenu;

// Records the menu without opening it. Separators and headers are left out, so positions in items
// can differ from item ids: in left, -, right the last is items[1] but has the id 3.
int presentMenu(const juce::PopupMenu &menu, int) {
    ++shownMenu.shown;
    shownMenu.items.clear();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item &item = it.getItem();
        if (!item.isSeparator && !item.isSectionHeader)
            shownMenu.items.emplace_back(item.text.toStdString(), item.isTicked);
    }
    return shownMenu.answer;
}

// Puts a KindsClient in place of the base fixture's client and gives the view one column and one
// row. A test fills in the client's texts, values or menu and then asks cell() for the component,
// which is built from those answers.
class CellKinds : public DataViewTest {
protected:
    void SetUp() override {
        DataViewTest::SetUp();
        jdataview_setcolumnheaderheight(dv, 0);
        kinds = newKindsClient();
        jdataview_setclient(dv, &kinds->ob);
        column = jdataview_addcolumn(dv, gensym("c"), nullptr);
        jcolumn_setwidth(column, 200);
        jcolumn_setrowcomponentmsg(column, gensym("rowcomp"));
        jcolumn_setvaluemsg(column, gensym("value"), gensym("begin"), gensym("end"));
        jdataview_addrow(dv, rowId(1));
        shownMenu = ShownMenu{};
        dvui::setCellMenuPresenter(presentMenu);
    }
    // The order matters: the table leaves the view's list before it is destroyed, and the base
    // fixture's client is put back before kinds is freed, so the view does not keep a pointer to a
    // freed client.
    void TearDown() override {
        dvui::setCellMenuPresenter(nullptr);
        if (table) dvui::removeTable(dv, table.get());
        table.reset();
        jdataview_setclient(dv, &client->ob);
        object_free(kinds);
        DataViewTest::TearDown();
    }
    // The cell component of row 1 for a component of this kind and flags.
    template <class Cell> Cell *cell(int64_t kind, int64_t flags) {
        // Set before the table is built or updated, because the list asks the client for kind and
        // flags through kcRowComponent while it makes its cells.
        kinds->kind = kind;
        kinds->flags = flags;
        // The table is made on a test's first call and kept for later ones, so a second call
        // changes the cell of the same table.
        if (!table) {
            table = std::make_unique<dvui::DataViewComponent>(dv);
            table->buildTable(nullptr, nullptr);
            dvui::addTable(dv, table.get());
            table->setSize(240, 100);
        }
        runFor(20);
        table->listBox()->updateContent();
        auto *made = table->cellComponent(jdataview_getnthsection(dv, 0), 0, int(jcolumn_getid(column)));
        // Gives null when the cell holds a component of another type, which is why the tests check
        // the result before they use it.
        return dynamic_cast<Cell *>(made);
    }
    std::vector<std::string> &heard() { return *kinds->heard; }

    KindsClient *kinds = nullptr;
    t_jcolumn *column = nullptr;
    std::unique_ptr<dvui::DataViewComponent> table;
};

// The x in the label of the middle of its text's character i.
int middleOf(dvui::LabelCustomComponent &cell, int i) {
    // Adds the widths of the characters before i one by one, starting at the label's left border,
    // then half the width of character i. This holds for text drawn from the left edge.
    juce::Label &label = cell.label();
    const juce::String text = label.getText();
    const juce::Font font = label.getFont();
    float x = float(label.getBorderSize().getLeft());
    for (int k = 0; k < i; ++k) x += font.getStringWidthFloat(text.substring(k, k + 1));
    return int(x + font.getStringWidthFloat(text.substring(i, i + 1)) / 2);
}

TEST_F(CellKinds, AFloatDragStepsByTheDigitUnderTheMouse) {
    (*kinds->texts)[1] = "12.345";
    auto *label = cell<dvui::LabelCustomComponent>(dvui::kLabelCell, dvui::kCellFractionalDrag);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->label().getText(), "12.345");
    EXPECT_DOUBLE_EQ(label->dragStepAt(0), 1.0);               // left of the text border
    EXPECT_DOUBLE_EQ(label->dragStepAt(middleOf(*label, 1)), 1.0); // the 2
    EXPECT_DOUBLE_EQ(label->dragStepAt(middleOf(*label, 2)), 0.1); // the point
    EXPECT_DOUBLE_EQ(label->dragStepAt(middleOf(*label, 3)), 0.1); // the 3
    // The step among the decimals is 0.1 divided by the digit's place, not a power of ten: 0.1 for
    // the 3, 0.1 / 2 = 0.05 for the 4 and 0.1 / 3 = 1/30 for the 5.
    EXPECT_DOUBLE_EQ(label->dragStepAt(middleOf(*label, 4)), 0.05);
    EXPECT_DOUBLE_EQ(label->dragStepAt(middleOf(*label, 5)), 1.0 / 30);
    EXPECT_DOUBLE_EQ(label->dragStepAt(label->label().getWidth() - 2), 0.01); // past the last character
    (*kinds->texts)[1] = "5";
    label->refresh();
    // Without a point in the text even a whole digit gives the fine step of 0.01, where the 2 of
    // "12.345" gave 1.0.
    EXPECT_DOUBLE_EQ(label->dragStepAt(middleOf(*label, 0)), 0.01);
}

TEST_F(CellKinds, AValueMenuOfOneItemOpensNothingAndAChoiceIsBracketed) {
    *kinds->menu = {sym("only")};
    (*kinds->values)[1] = {sym("only")};
    auto *menu = cell<dvui::MenuCustomComponent>(dvui::kMenuCell, 0);
    ASSERT_NE(menu, nullptr);
    menu->openMenu();
    EXPECT_EQ(shownMenu.shown, 0);
    EXPECT_TRUE(heard().empty());
    *kinds->menu = {sym("left"), sym("-"), sym("right")};
    kinds->menuCurrent = 0;
    // The third item counting the separator, so "right", whose index in the client's menu is 2.
    shownMenu.answer = 3;
    menu->openMenu();
    EXPECT_EQ(shownMenu.shown, 1);
    ASSERT_EQ(shownMenu.items.size(), 2u); // the "-" is a separator
    EXPECT_TRUE(shownMenu.items[0].second);
    EXPECT_EQ(heard(), (std::vector<std::string>{"begin", "value right", "end"}));
    // With 0x1 the choice is sent as its index (a new component: the same
    // row and kind keep theirs).
    heard().clear();
    // Asking for kind 0 makes the row drop its menu component, so the old menu pointer must not be
    // used after this call.
    cell<dvui::DataTableComponent>(0, 0);
    menu = cell<dvui::MenuCustomComponent>(dvui::kMenuCell, dvui::kCellSymbol);
    ASSERT_NE(menu, nullptr);
    menu->openMenu();
    // The answer is still 3, and 3 - 1 = 2 is the index sent, with the separator counted.
    EXPECT_EQ(heard(), (std::vector<std::string>{"begin", "value 2", "end"}));
}

TEST_F(CellKinds, AnEnumerationWithNoCurrentItemTicksOtherAndAChoiceReplacesTheLastAtom) {
    *kinds->menu = {sym("sine"), sym("square")};
    (*kinds->values)[1] = {sym("wave"), sym("saw")};
    (*kinds->texts)[1] = "saw";
    auto *label = cell<dvui::LabelCustomComponent>(dvui::kLabelCell, dvui::kCellEnumeration);
    ASSERT_NE(label, nullptr);
    label->openValueMenu();
    // Two items of the client's menu and the added "Other...". The current value "saw" is neither
    // of the two, and menuCurrent is still -1.
    ASSERT_EQ(shownMenu.items.size(), 3u);
    EXPECT_EQ(shownMenu.items[2].first, "Other...");
    EXPECT_TRUE(shownMenu.items[2].second);
    EXPECT_FALSE(shownMenu.items[0].second || shownMenu.items[1].second);
    EXPECT_TRUE(heard().empty()); // nothing chosen
    // The tick follows the index the client reports, not a comparison of texts: the value still
    // ends in "saw", yet "square" is ticked.
    kinds->menuCurrent = 1;
    shownMenu.answer = 1;
    label->openValueMenu();
    EXPECT_TRUE(shownMenu.items[1].second);
    EXPECT_FALSE(shownMenu.items[2].second);
    // Item 1 is "sine"; it takes the place of "saw" while the first atom, "wave", stays.
    EXPECT_EQ(heard(), (std::vector<std::string>{"begin", "value wave sine", "end"}));
}

// Looks at direct children only and returns the first text button, or null when the cell has none.
juce::TextButton *buttonOf(juce::Component &c) {
    for (juce::Component *child : c.getChildren())
        if (auto *b = dynamic_cast<juce::TextButton *>(child)) return b;
    return nullptr;
}

TEST_F(CellKinds, ASetClearButtonSaysClearOverATextAndClearingCommitsTheEmptyText) {
    (*kinds->texts)[1] = "loop.aif";
    auto *label = cell<dvui::LabelCustomComponent>(dvui::kLabelCell, dvui::kCellButton | dvui::kCellSetClear);
    ASSERT_NE(label, nullptr);
    juce::TextButton *button = buttonOf(*label);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonText(), "clear");
    EXPECT_EQ(button->getWidth(), 60);
    button->triggerClick();
    // triggerClick is delivered later through the message loop, so the test waits in short turns,
    // at most 50, and stops as soon as a message has come.
    for (int i = 0; i < 50 && heard().empty(); ++i) runFor(10);
    // The empty text is sent as no atoms at all; even an empty atom would have logged a space
    // after "value".
    EXPECT_EQ(heard(), (std::vector<std::string>{"begin", "value", "end"}));
    EXPECT_EQ(label->label().getText(), "");
    label->refresh(); // as the cell's redraw after the change does
    EXPECT_EQ(button->getButtonText(), "set");
}

TEST_F(CellKinds, TheButtonsSayWhatTheirFlagsChoose) {
    struct Case {
        int64_t flags;
        const char *text;
        int width;
    } cases[] = {{dvui::kCellButton | dvui::kCellChoose, "choose", 60},
                 {dvui::kCellButton | dvui::kCellView, "view", 35},
                 {dvui::kCellButton, "edit", 35},
                 {dvui::kCellButton | dvui::kCellSetClear, "set", 60}};
    // The row has no text in this test, so the set/clear case reads "set".
    for (const Case &k : cases) {
        // A new component for each: the row gets another kind in between.
        cell<dvui::DataTableComponent>(0, 0);
        auto *label = cell<dvui::LabelCustomComponent>(dvui::kLabelCell, k.flags);
        ASSERT_NE(label, nullptr);
        juce::TextButton *button = buttonOf(*label);
        ASSERT_NE(button, nullptr) << k.text;
        EXPECT_EQ(button->getButtonText(), k.text);
        EXPECT_EQ(button->getWidth(), k.width) << k.text;
    }
}

TEST_F(CellKinds, ACheckBoxClickSendsItsNewStateBetweenTheChangeMessages) {
    t_atom off;
    atom_setlong(&off, 0);
    (*kinds->values)[1] = {off};
    auto *box = cell<dvui::DataTableComponent>(dvui::kCheckBoxCell, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->startEditing());
    // The click takes effect later, as with the button above; the value 0 then turns into 1.
    for (int i = 0; i < 50 && heard().empty(); ++i) runFor(10);
    EXPECT_EQ(heard(), (std::vector<std::string>{"begin", "value 1", "end"}));
}

TEST_F(CellKinds, AColourOfThreeNumbersIsOpaque) {
    (*kinds->values)[1] = {num(1), num(0.5), num(0)};
    auto *colour = cell<dvui::ColorCustomComponent>(dvui::kColourCell, 0);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->colour().getAlpha(), 255);
    EXPECT_EQ(colour->colour().getRed(), 255);
    EXPECT_EQ(colour->colour().getBlue(), 0);
    (*kinds->values)[1] = {num(0), num(0), num(1), num(0.5)};
    colour->refresh();
    // Colour components have 8 bits, so an alpha of 0.5 comes back as about 128 / 255 = 0.502,
    // hence the tolerance.
    EXPECT_NEAR(colour->colour().getFloatAlpha(), 0.5, 0.01);
}

} // namespace
