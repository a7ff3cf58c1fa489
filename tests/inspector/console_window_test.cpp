// The console's window as a patcher: what showing it makes, where the
// window's place and the column widths go when it is hidden, the rules of
// its three preferences, and its column widths kept in their own file from
// one console to the next.
#include <gtest/gtest.h>

#include <vector>

#include "console_support.h"
#include "tessel/app/preferences.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

using namespace tessel::inspector;

// Checks the console's patcher, its preferences and its column width file by attributes and
// records, without looking at pixels. The state is shared by the whole process: one current
// console, consoleSettings() and the stored preferences. Tests therefore put back the preferences
// they change and free the console before they end. numbers() and setNumbers() copy a preference
// out and in again for that purpose, and one that cannot be read comes back as an empty vector.
// Freeing a console writes the widths that the next one reads, so the order of freeing and showing
// is part of what is tested.
std::vector<double> numbers(const char *preference) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (preferences_getatoms(preference, &ac, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < ac; ++i) out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// The values all go in as float atoms, so a list taken with numbers() can be put back without
// knowing which atom types it held before.
void setNumbers(const char *preference, std::vector<double> values) {
    std::vector<t_atom> atoms(values.size());
    for (size_t i = 0; i < values.size(); ++i) atom_setfloat(&atoms[i], values[i]);
    preferences_setatoms(preference, t_atom_long(atoms.size()), atoms.data());
}

TEST(ConsoleWindow, ShowingMakesALockedPatcherWithTheListInAViewTheConsoleOwns) {
    // Read before the window is shown, because hiding it further down stores the window's own
    // place in this preference.
    const std::vector<double> place = numbers("tesselwindow_rect");
    postwindow_show();
    t_postwindow *x = postwindow_current();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->patcher, nullptr);
    EXPECT_STREQ(object_attr_getsym(x->patcher, gensym("title"))->s_name, "Tessel Runtime");
    EXPECT_EQ(object_attr_getsym(x->patcher, gensym("toolbarid")), gensym("tesselwindow"));
    EXPECT_EQ(object_attr_getlong(x->patcher, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getlong(x->patcher, gensym("enablevscroll")), 0);
    // The lookup by id comes first; if it finds nothing, the loop looks for a box with the same
    // name as its varname, so the test does not depend on which of the two carries it.
    t_object *box = jpatcher_getboxbyid(x->patcher, gensym("thetesselviewer"));
    if (!box)
        for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
            if (object_attr_getsym(b, gensym("varname")) == gensym("thetesselviewer")) box = b;
    ASSERT_NE(box, nullptr);
    // The box only wraps the list, so the class is asked of the object inside it.
    EXPECT_EQ(object_classname(jbox_get_object(box)), gensym("tesselviewerbox"));
    t_object *view = jpatcher_get_firstview(x->patcher);
    ASSERT_NE(view, nullptr);
    // The view names the console as its owner; the "patcherview_invis" message below is sent to
    // that same owner.
    EXPECT_EQ(object_attr_getobj(view, gensym("owner")), &x->ob);
    EXPECT_EQ(object_attr_getlong(view, gensym("listwindow")), 0);
    EXPECT_TRUE(consoleSettings().visible);
    EXPECT_EQ(consoleSettings().visibleview, view);
    // Hidden, the window's place is kept for the next time.
    object_method(&x->ob, gensym("patcherview_invis"), view);
    EXPECT_FALSE(consoleSettings().visible);
    EXPECT_EQ(consoleSettings().visibleview, nullptr);
    postwindow_free();
    // The old place is stored only after the console is gone, so that nothing it does on its way
    // out can overwrite it.
    setNumbers("tesselwindow_rect", place);
    EXPECT_EQ(postwindow_current(), nullptr);
}

TEST(ConsoleWindow, ThePreferencesKeepTheirRules) {
    // A newly made settings record holds the built-in values, whatever the stored preferences say
    // by now.
    const ConsoleSettings fresh;
    EXPECT_EQ(std::vector<double>(fresh.rect, fresh.rect + 4), (std::vector<double>{730, 100, 575, 480}))
        << "where the window first stands";
    const std::vector<double> before = numbers("tesselwindow_rect");
    // Only the last two numbers, the sides, have a lower limit: 50 is raised to 100 and 600 stays,
    // while the position 10, 20 is kept although both numbers are below 100.
    setNumbers("tesselwindow_rect", {10, 20, 50, 600});
    EXPECT_EQ(numbers("tesselwindow_rect"), (std::vector<double>{10, 20, 100, 600})) << "sides below 100 are 100";
    setNumbers("tesselwindow_rect", before);

    // The font checks count on the preference still standing at its first value; the test ends by
    // setting it back, so later tests can count on the same.
    EXPECT_EQ(preferences_getsym("tesselwindow_fontname"), gensym("Arial"));
    preferences_setsym("tesselwindow_fontname", gensym("Courier"));
    // Setting the preference changes the shared settings record at once, with no console needed.
    EXPECT_EQ(consoleSettings().fontname, gensym("Courier"));
    t_atom number;
    atom_setlong(&number, 3);
    // The atom setter is used because preferences_setsym can pass nothing but a symbol, and the
    // point here is a value of the wrong type.
    preferences_setatoms("tesselwindow_fontname", 1, &number);
    EXPECT_EQ(preferences_getsym("tesselwindow_fontname"), gensym("")) << "anything but a name sets the empty name";
    preferences_setsym("tesselwindow_fontname", gensym("Arial"));

    EXPECT_EQ(preferences_getlong("tesselwindow_fontsize"), 12);
    // A size of 0 is refused outright: it is not raised to 1, and the size in force stays at 12.
    preferences_setlong("tesselwindow_fontsize", 0);
    EXPECT_EQ(preferences_getlong("tesselwindow_fontsize"), 12) << "only sizes above 0";
    preferences_setlong("tesselwindow_fontsize", 14);
    EXPECT_EQ(consoleSettings().fontsize, 14);
    preferences_setlong("tesselwindow_fontsize", 12);
}

TEST(ConsoleWindow, ColumnWidthsGoToTheirFileAndAHiddenColumnIsHiddenAgain) {
    t_postwindow *x = postwindow_get();
    ASSERT_NE(x, nullptr);
    t_dictionary *widths = dictionary_new();
    dictionary_appendlong(widths, gensym("object"), 0);
    dictionary_appendlong(widths, gensym("message"), 320);
    // The console owns this dictionary, so the old one is freed before it is replaced, and the new
    // one is left for the console to free.
    if (x->columnwidths) object_free(x->columnwidths);
    x->columnwidths = widths;
    // The table's column is shown while the dictionary says 0, so a 0 read back proves that the
    // file is written from columnwidths and not from the live columns.
    jcolumn_setvisible(jdataview_getnamedcolumn(tesselviewer_dataview(x->viewer), gensym("object")), 1);
    postwindow_free(); // writes "tesselwindow.tesselpref"
    t_dictionary *read = postwindow_readcolumnwidths();
    ASSERT_NE(read, nullptr);
    // The values start at -1, which was never written, so a failed lookup cannot pass for the
    // width 0.
    t_atom_long object = -1, message = -1;
    dictionary_getlong(read, gensym("object"), &object);
    dictionary_getlong(read, gensym("message"), &message);
    EXPECT_EQ(object, 0);
    EXPECT_EQ(message, 320);
    // The reader hands over a dictionary of the caller's own, apart from the one a console keeps.
    object_free(read);
    // The next console reads the file and hides the column as it shows.
    postwindow_show();
    x = postwindow_current();
    ASSERT_NE(x, nullptr);
    // A width of 0 stands for a hidden column, so it comes back as not visible instead of as a
    // column without width.
    EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(tesselviewer_dataview(x->viewer), gensym("object"))), 0);
    postwindow_free();
}

// A print box posts what it is sent, its name in the object column, and
// its double click opens the console window.
TEST(ConsoleWindow, APrintBoxPostsByItsNameAndItsDoubleClickOpensTheConsole) {
    // With no console left over from before, the one found after the double click must have been
    // made by it.
    postwindow_free();
    t_object *p = tessel::test::patcherFromJson(
        "{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"p\", \"tesselclass\": \"newobj\", \"text\": "
        "\"print here\", \"patching_rect\": [20.0, 20.0, 80.0, 22.0], \"numinlets\": 1, \"numoutlets\": 0}}], "
        "\"lines\": []}}");
    ASSERT_NE(p, nullptr);
    t_object *print = jbox_get_object(jpatcher_getboxbyid(p, gensym("p")));
    ASSERT_NE(print, nullptr);
    object_method(print, gensym("dblclick"));
    t_postwindow *x = postwindow_current();
    ASSERT_NE(x, nullptr) << "the double click made the console";
    EXPECT_TRUE(consoleSettings().visible);
    t_atom a;
    atom_setlong(&a, 5);
    typedmess(print, gensym("int"), 1, &a);
    while (x->ring->pending() > 0) postwindow_drain(x);
    postwindow_drain(x);
    const int64_t n = tesselviewer_numrows(x->viewer);
    // The list was not emptied, so other lines may stand before this one; the newest is at the
    // end, at index n - 1.
    ASSERT_GT(n, 0);
    t_postrow *row = tesselviewer_row(x->viewer, n - 1);
    // The name is the argument typed after "print" in the box, and the int 5 sent to the box
    // becomes the text "5".
    EXPECT_STREQ(row->name->s_name, "here");
    EXPECT_STREQ(row->text, "5");
    EXPECT_EQ(row->object, print);
    object_free(p);
    postwindow_free();
}

} // namespace
