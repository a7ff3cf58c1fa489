// Colour palettes: the built-in "Standard" palette, palette files with
// their colours and settings, and the lookup by colour attribute name.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "uikit/colour/colour_palette.h"

namespace {

using namespace tessel::uikit::colour;

// Resolves a folder to its path id: the added slash marks the whole string as a folder with no
// file name after it. Returns 0 when the path cannot be resolved.
t_pathid folderId(const std::string &folder) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname((folder + "/").c_str(), &id, name) == 0 ? id : 0;
}

// Wraps raw JSON keys and values as one entry of a patcher's box list; the caller puts the commas
// between entries.
std::string box(const std::string &inside) { return R"({"box": {)" + inside + "}}"; }

std::string paletteFile(const std::string &boxes) {
    return R"({"patcher": {"fileversion": 1, "boxes": [)" + boxes + R"(], "lines": []}})";
}

TEST(ColourPalette, TheStandardPaletteHasThirtyColoursAndWhiteBeyondThem) {
    colorpalette_initclass();
    t_colorpalette *standard = nullptr;
    // The order of the list is not assumed, so the palette is found by its label.
    for (t_atom_long i = 0; i < colorpalette_count(); ++i)
        if (colorpalette_getnth(i)->label == gensym("Standard")) standard = colorpalette_getnth(i);
    ASSERT_NE(standard, nullptr) << "no palette file names a default here";
    t_atom_long n = 0;
    object_method(standard, gensym("numcolors"), &n);
    EXPECT_EQ(n, 30);
    t_jrgba c{};
    // The index travels in a pointer-sized argument, and the colour comes back through the last
    // one.
    object_method(standard, gensym("getnthcolor"), reinterpret_cast<void *>(t_atom_long(0)), &c);
    EXPECT_DOUBLE_EQ(c.red, 179 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 226 / 255.0);
    // Thirty colours have the indexes 0 to 29, so 30 is the first one past the end.
    object_method(standard, gensym("getnthcolor"), reinterpret_cast<void *>(t_atom_long(30)), &c);
    EXPECT_DOUBLE_EQ(c.red + c.green + c.blue + c.alpha, 4) << "past the last colour: white";
    EXPECT_EQ(colorpalette_find(gensym("nosuchattribute")), colorpalette_find(gensym("")));
}

TEST(ColourPalette, AFileGivesItsColoursAndSettingsAndALaterFileWinsTheLookup) {
    colorpalette_initclass();
    tessel::test::TempFolder dir("palette-test");
    const t_pathid folder = folderId(dir.path().string());
    // Each box with a bgcolor adds a colour, even the one that starts with a word, which makes
    // three. The boxes with a varname set the attribute and the label; the last box has neither
    // and adds nothing.
    dir.write("first.tesselpat",
              paletteFile(box(R"("bgcolor": [1, 0, 0])") + "," + box(R"("bgcolor": [0, 1, 0, 0.5])") + "," +
                          box(R"("bgcolor": ["red", 0, 0])") + "," +
                          box(R"("varname": "attrname", "text": "textcolor")") + "," +
                          box(R"("varname": "label", "text": "Reds")") + "," + box(R"("text": "ignored")")));
    dir.write("second.tesselpat", paletteFile(box(R"("bgcolor": [0, 0, 1, 1])") + "," +
                                              box(R"("varname": "attrname", "text": "textcolor")") + "," +
                                              box(R"("varname": "label", "text": "Blues")")));
    // The palette list is not private to this test, so later counts are compared with this one.
    const t_atom_long before = colorpalette_count();
    colorpalette_readfile("first.tesselpat", folder);
    t_colorpalette *reds = colorpalette_find(gensym("textcolor"));
    ASSERT_NE(reds, nullptr);
    EXPECT_EQ(reds->label, gensym("Reds"));
    ASSERT_EQ(reds->count, 3);
    EXPECT_DOUBLE_EQ(colorpalette_colour(reds, 0).alpha, 1) << "three numbers: opaque";
    EXPECT_DOUBLE_EQ(colorpalette_colour(reds, 1).alpha, 0.5);
    const t_jrgba unreadable = colorpalette_colour(reds, 2);
    EXPECT_DOUBLE_EQ(unreadable.red + unreadable.green + unreadable.blue, 3) << "numbers that cannot be read: white";

    // Both files name textcolor, and the one read last answers the lookup; the first drops out of
    // the lookup but not out of the list.
    colorpalette_readfile("second.tesselpat", folder);
    EXPECT_EQ(colorpalette_find(gensym("textcolor"))->label, gensym("Blues"));
    EXPECT_EQ(colorpalette_count(), before + 2) << "both stay in the list";
    colorpalette_readfile("missing.tesselpat", folder);
    EXPECT_EQ(colorpalette_count(), before + 2);

    t_atom_long n = 0;
    t_symbol **labels = nullptr;
    colorpalette_getlabels(&n, &labels);
    ASSERT_EQ(n, colorpalette_count());
    ASSERT_NE(labels, nullptr);
    // The caller owns the array of labels and frees it; the symbols in it are left alone.
    sysmem_freeptr(labels);
}

} // namespace
