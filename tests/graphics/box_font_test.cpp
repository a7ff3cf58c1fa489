#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/menu_adapters.h"
#include "graphics/popup_menu.h"
#include "graphics/resource_registry.h"
#include "stand_ins_support.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/graphics/resources.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

using tessel::test::newStandInBox;

namespace {

// The stored face and the weight and slant it must give. Bit 0 gives the weight and bit 1 the
// slant, so 2 is slanted only, and 4 has neither bit and stays plain. The row with -1 expects
// plain too, although its low bits are set, so a bare bit test would fail it.
struct FaceCase {
    t_atom_long face;
    long weight, slant;
};

class BoxFontFace : public ::testing::TestWithParam<FaceCase> {};

TEST_P(BoxFontFace, TheFaceGivesWeightAndSlant) {
    auto *box = newStandInBox();
    box->fontface = GetParam().face;
    EXPECT_EQ(jbox_get_font_weight(&box->ob), GetParam().weight);
    EXPECT_EQ(jbox_get_font_slant(&box->ob), GetParam().slant);
    // No row expects -1, so an output the call skips is noticed.
    int32_t weight = -1, slant = -1;
    jbox_fontface_to_weight_slant(&box->ob, &weight, &slant);
    EXPECT_EQ(weight, GetParam().weight);
    EXPECT_EQ(slant, GetParam().slant);
    object_free(box);
}

// Only the low 8 bits count: 256 + 3 is bold italic.
INSTANTIATE_TEST_SUITE_P(Faces, BoxFontFace,
                         ::testing::Values(FaceCase{0, 0, 0}, FaceCase{1, 1, 0}, FaceCase{2, 0, 1}, FaceCase{3, 1, 1},
                                           FaceCase{4, 0, 0}, FaceCase{259, 1, 1}, FaceCase{-1, 0, 0}));

TEST(BoxFont, NullBoxesGiveNothing) {
    EXPECT_EQ(jbox_createfont(nullptr), nullptr);
    EXPECT_EQ(jbox_get_font_weight(nullptr), 0);
    // Starting at 7 shows that a null box still has both outputs written with 0, not left as they
    // were.
    int32_t weight = 7, slant = 7;
    jbox_fontface_to_weight_slant(nullptr, &weight, &slant);
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(slant, 0);
}

TEST(BoxFont, TheFontFollowsTheBoxAttributes) {
    auto *box = newStandInBox();
    box->fontname = gensym("Courier");
    box->fontsize = 14;
    box->fontface = 3;
    t_jfont *f = jbox_createfont(&box->ob);
    ASSERT_NE(f, nullptr);
    // Symbols are unique per name, so comparing pointers compares names.
    EXPECT_EQ(jfont_get_family(f), gensym("Courier"));
    EXPECT_DOUBLE_EQ(jfont_get_font_size(f), 14);
    EXPECT_EQ(jfont_get_weight(f), 1);
    EXPECT_EQ(jfont_get_slant(f), 1);
    // The created font belongs to the caller and must go before f is reused for the second one.
    jfont_destroy(f);

    // Without a readable name the box shows the interface font.
    box->fontname = gensym("");
    f = jbox_createfont(&box->ob);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(jfont_get_family(f), preferences_uifontname());
    jfont_destroy(f);
    object_free(box);
}

TEST(BoxFont, TheFontListNamesEachInstalledFamilyOnce) {
    long count = -1;
    t_symbol **list = nullptr;
    ASSERT_EQ(jfont_getfontlist(&count, &list), 0);
    ASSERT_GT(count, 0);
    ASSERT_NE(list, nullptr);
    bool liberation = false;
    for (long i = 0; i < count; ++i) {
        // Compares each entry with those before it; pointers are enough because equal names share
        // one symbol.
        for (long j = 0; j < i; ++j) EXPECT_NE(list[i], list[j]);
        // Needs Liberation Sans installed on the machine that runs the test.
        liberation |= list[i] == gensym("Liberation Sans");
    }
    EXPECT_TRUE(liberation);
    // The array is the caller's to free, while the symbols in it are not.
    sysmem_freeptr(list);
    EXPECT_EQ(jfont_getfontlist(&count, nullptr), 0) << "a null list output is refused, not written";
}

TEST(BoxFont, TheSystemFontNameIsQuotedWhenItHoldsABlank) {
    t_symbol *ui = systemfontsym();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui, preferences_uifontname());
    std::string name = systemfontname();
    // The branch taken depends on the interface font in use: Liberation Sans must come back inside
    // double quotes, Courier bare.
    if (std::strchr(ui->s_name, ' '))
        EXPECT_EQ(name, "\"" + std::string(ui->s_name) + "\"");
    else
        EXPECT_EQ(name, ui->s_name);
}

TEST(FileTypes, TheTableHas34CodesEndingInSvg) {
    long count = 0;
    t_fourcc *types = nullptr;
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    char alloc = 1;
    t_fourcc *table = jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
    EXPECT_EQ(count, 34);
    EXPECT_EQ(types, table);
    EXPECT_EQ(alloc, 0);
    // A code packs four characters with the first in the top byte, so this one is 0x4D6F6F56.
    // Shifts bind tighter than the bitwise or, which is why no parentheses are needed.
    EXPECT_EQ(types[0], t_fourcc('M') << 24 | 'o' << 16 | 'o' << 8 | 'V');
    EXPECT_EQ(types[7], types[30]) << "'FLI ' is listed twice";
    EXPECT_EQ(types[33], t_fourcc('s') << 24 | 'v' << 16 | 'g' << 8 | ' ');
}

TEST(ResourceData, ModulesAnswerTheirOwnNamedData) {
    // Its address serves as the module key, so it needs no meaningful value.
    static const int module = 0;
    tessel::graphics::moduleResourceAdd(&module, "cursor.png", "abc", 3);
    void *data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(jgraphics_get_resource_data(&module, "cursor.png", 0, nullptr, &data, &size), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, "abc", 3), 0);

    // Points at a known variable, so a failed lookup that stored null or a size of 0 would be
    // seen. An unknown name and a null module must both leave the outputs alone.
    void *untouched = &size;
    uint32_t same = 99;
    jgraphics_get_resource_data(&module, "missing", 0, nullptr, &untouched, &same);
    jgraphics_get_resource_data(nullptr, "cursor.png", 0, nullptr, &untouched, &same);
    EXPECT_EQ(untouched, &size);
    EXPECT_EQ(same, 99u);
}

TEST(StandardCommands, EditCommandsHaveTheToolkitsIds) {
    // The id 0 means no standard command. Names match by case, so "Cut" gets 0 where "cut" gets
    // 0x1003.
    const struct {
        const char *name;
        int id;
    } cases[] = {{"cut", 0x1003},  {"copy", 0x1004}, {"paste", 0x1005}, {"selectall", 0x1006},
                 {"undo", 0x1008}, {"redo", 0x1009}, {"delete", 0},     {"Cut", 0}};
    for (const auto &c : cases) EXPECT_EQ(jcommand_standardcommandid(gensym(c.name)), c.id) << c.name;
    EXPECT_EQ(jcommand_standardcommandid(nullptr), 0);
}

TEST(MenuItemAdapter, CommandItemsBecomePopupItems) {
    t_sysmenu *native = sysmenu_new(77, "Edit");
    sysmenu_appendrawitem(native, "Cut");
    sysmenu_appendrawitem(native, "Paste");
    sysmenu_appendrawitem(native, "Options");
    // Positions count from 1, so this ticks "Paste", which appears as got[1] below.
    sysmenu_checkitem(native, 2, 1);
    t_jpopupmenu *popup = jpopupmenu_create();
    const t_jrgba blue{0, 0, 1, 1};
    // The colour is set without naming a popup and applies to items added afterwards, so this must
    // come before the loop.
    jmenu_popupitem_setcolor(&blue);
    t_jmenu menu{};
    menu.native = native;
    // (kind, position, dynamic bits, enabled)
    const struct {
        // The position picks the text from the native menu, so 3 gives "Options"; the header bit
        // turns that command into a section header.
        int32_t kind;
        int16_t position;
        int32_t dynamic;
        int32_t enabled;
    } rows[] = {{JMENUITEM_COMMAND, 1, 0, 1}, {JMENUITEM_COMMAND, 2, 0, 0}, {JMENUITEM_SEPARATOR, 0, 0, 1},
                {JMENUITEM_COMMAND, 3, JMENUITEM_HEADER, 1}};
    for (const auto &row : rows) {
        t_jmenuitem item{};
        item.kind = row.kind;
        // A separator carries no menu, so the adapter has to handle it without looking up a text.
        item.menu = row.kind == JMENUITEM_SEPARATOR ? nullptr : &menu;
        item.position = row.position;
        item.dynamic = row.dynamic;
        item.enabled = row.enabled;
        jmenu_popupitem_add(&item, popup);
    }
    // A null item adds nothing, which the count of 4 below confirms.
    jmenu_popupitem_add(nullptr, popup);

    std::vector<juce::PopupMenu::Item> got;
    for (juce::PopupMenu::MenuItemIterator it(popup->menu); it.next();) got.push_back(it.getItem());
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].itemID, 1);
    EXPECT_EQ(got[0].text, "Cut");
    EXPECT_EQ(got[0].colour, juce::Colour(0xff0000ff));
    EXPECT_TRUE(got[0].isEnabled);
    EXPECT_FALSE(got[0].isTicked);
    EXPECT_EQ(got[1].text, "Paste");
    EXPECT_TRUE(got[1].isTicked);
    EXPECT_FALSE(got[1].isEnabled);
    EXPECT_TRUE(got[2].isSeparator);
    EXPECT_TRUE(got[3].isSectionHeader);
    EXPECT_EQ(got[3].text, "Options");
    jpopupmenu_destroy(popup);
    sysmenu_dispose(native);
}

} // namespace
