// The object palette: its grid numbers for a category's width and cell
// size, the keyboard's moves through a grid, the icon and label places in
// a cell, and the box filled through its filter from the object data (the
// registered classes) with its categories, counts, selection and layout
// fractions, shown in a view's tree.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dataview/sidebar/object_palette.h"
#include "dataview/sidebar/palette_component.h"
#include "dataview/sidebar/palette_geometry.h"
#include "dataview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/files/loading.h"

namespace object_palette_test {

using namespace tessel::dataview;
using tessel::test::StandInView;

TEST(PaletteGeometry, AGridTakesTheColumnsItsWidthHolds) {
    // The first row traced: 200 / 68 gives 2 columns, 10 icons in 2 columns need 5 rows, and 5 x
    // 54 + 8 is 278. At a width of 300 there are 4 columns, and the 10 icons are rounded up to 3
    // rows: 3 x 54 + 8 = 170.
    struct Case {
        int width, icons, xsize, ysize;
        bool inTree;
        int columns, rows, height;
    } cases[] = {
        {200, 10, 68, 54, true, 2, 5, 278}, // 5 x 54 + 8
        {300, 10, 68, 54, true, 4, 3, 170},
        {50, 3, 68, 54, true, 1, 3, 170},   // narrower than a cell: one column
        {200, 0, 68, 54, true, 2, 0, 8},
        {200, 10, 68, 54, false, 2, 5, 8},  // outside a tree only the margin
    };
    for (const Case &c : cases) {
        const PaletteGrid g = paletteGrid(c.width, c.icons, c.xsize, c.ysize, c.inTree);
        EXPECT_EQ(g.columns, c.columns) << c.width << " " << c.icons;
        EXPECT_EQ(g.rows, c.rows) << c.width << " " << c.icons;
        EXPECT_EQ(g.height, c.height) << c.width << " " << c.icons;
    }
    // 70 / 68 is column 1 and 60 / 54 is row 1, so with 2 columns the index is 1 x 2 + 1 = 3.
    EXPECT_EQ(paletteIndexAt(2, 70, 60, 68, 54), 3); // column 1 of row 1
}

// The last of the four rows holds only icon 9. Down from 7 would be 10, which does not exist, and
// so ends on 9. Up from the first row and down from the last are not handled, whereas left and
// right at the edge of a row are handled without moving. A selection of -1 means none: down then
// takes the first icon and up the last.
TEST(PaletteGeometry, KeysMoveThroughTheGridAndLeaveItAtItsEdges) {
    struct Case {
        PaletteMove move;
        int selected;
        int expected;
        bool handled;
    } cases[] = {
        // 3 columns, 4 rows, 10 icons.
        {PaletteMove::down, -1, 0, true},  {PaletteMove::up, -1, 9, true},    {PaletteMove::left, -1, -1, false},
        {PaletteMove::up, 1, 1, false},    {PaletteMove::up, 4, 1, true},     {PaletteMove::down, 7, 9, true},
        {PaletteMove::down, 9, 9, false},  {PaletteMove::right, 2, 2, true},  {PaletteMove::right, 3, 4, true},
        {PaletteMove::left, 3, 3, true},   {PaletteMove::left, 5, 4, true},
    };
    for (const Case &c : cases) {
        // Begins with the opposite of what is expected, so the function has to write it in either
        // case.
        bool handled = !c.handled;
        EXPECT_EQ(paletteMoveSelection(c.move, c.selected, 3, 4, 10, handled), c.expected) << c.selected;
        EXPECT_EQ(handled, c.handled) << c.selected;
    }
}

TEST(PaletteGeometry, TheIconAndItsLabelFollowTheFractions) {
    // The cell is the second in its row, from x 68 to 136. The icon is 68 x 0.61 = 41.48 wide and
    // centred on 102, so it begins at 81.26. The text is 100 wide, but its label gets only 0.95 of
    // the cell, 64.6.
    const PaletteIconRects r = paletteIconLayout(68, 0, 68, 54, 100, true);
    EXPECT_FLOAT_EQ(r.icon.getWidth(), 68 * 0.61f);
    EXPECT_FLOAT_EQ(r.icon.getX(), 68 + 34 - 68 * 0.61f / 2);
    EXPECT_FLOAT_EQ(r.icon.getY(), 54 * 0.11f);
    EXPECT_FLOAT_EQ(r.label.getWidth(), 0.95f * 68) << "clamped to the cell";
    EXPECT_FLOAT_EQ(r.label.getY(), 54 * 0.04f + 68 * 0.61f + 54 * 0.11f);
    EXPECT_FLOAT_EQ(r.label.getHeight(), 54 * 0.235f);
    EXPECT_FLOAT_EQ(paletteIconLayout(0, 0, 68, 54, 100, false).label.getWidth(), 100) << "a selected label is not";
}

// Without an action the name serves as the action, and without a caption the action serves as the
// caption.
TEST(PaletteItems, TheActionAndCaptionFallBackInTurn) {
    ObjectDataItem item;
    item.name = gensym("print");
    item.caption = gensym("Print it");
    PaletteItemInfo info = paletteItemInfo(item);
    EXPECT_EQ(info.action, gensym("print"));
    EXPECT_EQ(info.caption, gensym("Print it"));
    item.caption = nullptr;
    item.action = gensym("print console");
    info = paletteItemInfo(item);
    EXPECT_EQ(info.caption, gensym("print console"));

    // "Basic" is to come before "Audio", although the alphabet would have it the other way round.
    std::vector<PaletteCategoryRecord> cats = {{gensym("Zed"), {}}, {gensym("Basic"), {}}, {gensym("Audio"), {}}};
    sortPaletteCategories(cats);
    EXPECT_EQ(cats[0].name, gensym("Basic"));
    EXPECT_EQ(cats[1].name, gensym("Audio"));
}

// Names beginning with the prefix the test gives.
t_atom_long beginsWith(void *prefix, t_symbol *name, t_symbol *, t_atom_long) {
    const char *p = static_cast<const char *>(prefix);
    return std::strncmp(name->s_name, p, std::strlen(p)) == 0;
}

// A patcher with one iconpalette box. The view is made but not yet given to the box, so a test can
// look at the palette both without and with one.
class Palette : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text = R"({"patcher": {"fileversion": 1, "rect": [0, 0, 300, 300], "boxes": [{"box": {)"
                                 R"("id": "obj-1", "tesselclass": "iconpalette", "patching_rect": [0, 0, 200, 300])"
                                 R"(}}], "lines": []}})";
        patcher = jpatcher_load_frombuffer("palette.tesselpat", 0, text.c_str(), t_atom_long(text.size()), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        box = jpatcher_get_firstobject(patcher);
        ASSERT_NE(box, nullptr);
        // Makes sure that the box is of the class asked for before its messages are used.
        ASSERT_EQ(object_classname(box), gensym("iconpalette"));
        view = tessel::test::newStandInView(&shown);
    }
    // The box is told first that its view is going. Then the component, the patcher and the view
    // itself go, in that order, so nothing is left pointing at something already freed.
    void TearDown() override {
        if (box) object_method(box, gensym("freepatcherview"), view);
        shown.clear();
        if (patcher) object_free(patcher);
        object_free(view);
    }
    // The box allocates the array of names and the caller frees it. The symbols in it stay valid,
    // so copying the pointers is enough.
    std::vector<t_symbol *> categories() {
        t_atom_long n = 0;
        t_symbol **names = nullptr;
        object_method(box, gensym("getcategories"), &n, &names);
        std::vector<t_symbol *> out(names, names + n);
        sysmem_freeptr(names);
        return out;
    }
    // The number comes back in the method's pointer result and is converted, not dereferenced.
    t_atom_long count() { return reinterpret_cast<t_atom_long>(object_method(box, gensym("count"))); }

    t_object *patcher = nullptr;
    t_object *box = nullptr;
    StandInView *view = nullptr;
    std::vector<std::unique_ptr<juce::Component>> shown;
};

TEST_F(Palette, AFilterFillsItsCategoriesFromTheRegisteredClasses) {
    // The function and the prefix for its first argument travel together. The prefix is a string
    // literal, so it stays valid for as long as the palette may keep it.
    object_method(box, gensym("performfilter"), reinterpret_cast<void *>(beginsWith), const_cast<char *>("prin"),
                  reinterpret_cast<void *>(0), reinterpret_cast<void *>(0), nullptr);
    ASSERT_EQ(categories(), std::vector<t_symbol *>{gensym("Basic")});
    // The filter has already filled the category at this point; the count depends on the layout in
    // a view, so it is still 0.
    EXPECT_EQ(count(), 0) << "nothing is counted without a view";
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_EQ(shown.size(), 1u);
    auto *component = dynamic_cast<PaletteContainedComponent *>(shown[0].get());
    ASSERT_NE(component, nullptr);
    // The component gets a size before anything is counted, since the number of columns depends on
    // the width.
    component->setSize(200, 300);
    EXPECT_GE(count(), 1) << "\"print\" is listed";
    const std::vector<PaletteGridItem *> grids = component->grids();
    ASSERT_EQ(grids.size(), 1u);
    bool print = false;
    // The prefix may let other classes through too, so the test looks for "print" among the icons
    // and does not expect it at a fixed place.
    for (const PaletteIcon &icon : grids[0]->icons().icons) print |= icon.action == "print";
    EXPECT_TRUE(print);

    // Down with nothing selected selects the first icon; the palette's
    // selected name follows.
    component->tree().getRootItem()->getSubItem(0)->getSubItem(0)->setSelected(true, true);
    // No icon is selected at first, so down goes to index 0, as in the table of moves above.
    EXPECT_TRUE(grids[0]->moveSelection(PaletteMove::down));
    EXPECT_EQ(grids[0]->selectedIcon(), 0);
    EXPECT_EQ(object_attr_getsym(box, gensym("selectedname")),
              gensym(grids[0]->icons().icons[0].action.toRawUTF8()));

    // A category closed by "disclosecategory" with a name no category has
    // takes its icons out of the count; the empty symbol opens them again.
    const t_atom_long all = count();
    object_method(box, gensym("disclosecategory"), gensym("No such category"));
    EXPECT_EQ(count(), 0);
    object_method(box, gensym("disclosecategory"), gensym(""));
    EXPECT_EQ(count(), all);

    // A filter that keeps nothing empties the tree.
    object_method(box, gensym("performfilter"), reinterpret_cast<void *>(beginsWith),
                  const_cast<char *>("no class is named so"), reinterpret_cast<void *>(0),
                  reinterpret_cast<void *>(0), nullptr);
    // The categories go along with their icons: one left without icons is not kept as an empty
    // heading.
    EXPECT_TRUE(categories().empty());
    EXPECT_EQ(count(), 0);
}

TEST_F(Palette, ParamsSetOnlyTheFractionsGiven) {
    // The fractions belong to the process and not to the box, so they are copied here to be put
    // back below.
    const PaletteFractions before = paletteFractions();
    t_atom av[3];
    atom_setfloat(av, 0.5);
    atom_setfloat(av + 1, 0.25);
    atom_setfloat(av + 2, 0.125);
    object_method_typed(box, gensym("params"), 3, av, nullptr);
    // The values arrive in the order of the atoms: the first is the icon size and the second the
    // label height. The icon's top is not among the three given and has to keep its old value.
    EXPECT_FLOAT_EQ(paletteFractions().iconSize, 0.5f);
    EXPECT_FLOAT_EQ(paletteFractions().labelHeight, 0.25f);
    EXPECT_FLOAT_EQ(paletteFractions().iconTop, before.iconTop);
    // Writes through the returned reference. Without this the layout of later palettes would use
    // 0.5 and 0.25.
    paletteFractions() = before;
    // Each size attribute sets its own cell size; "size" sets both.
    object_attr_setlong(box, gensym("xsize"), 80);
    object_attr_setlong(box, gensym("ysize"), 60);
    EXPECT_EQ(object_attr_getlong(box, gensym("xsize")), 80);
    EXPECT_EQ(object_attr_getlong(box, gensym("ysize")), 60);
    // The atoms are used again, now as whole numbers. They differ from the 80 and 60 set before,
    // so the checks below cannot pass on old values.
    atom_setlong(av, 70);
    atom_setlong(av + 1, 50);
    object_method_typed(box, gensym("size"), 2, av, nullptr);
    EXPECT_EQ(object_attr_getlong(box, gensym("xsize")), 70);
    EXPECT_EQ(object_attr_getlong(box, gensym("ysize")), 50);
}

} // namespace object_palette_test
