/*
 * Drives the setoption message of the application object and reads the results back through the
 * getters of the run options and through the search path. The options are process-wide state that
 * carries over from one message to the next, so the tests start from values they set and put them
 * back at the end. Console captures check that neither good nor bad options post a line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/run_options.h"
#include "support/atom_makers.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"
#include "app/tessel_support.h"

using namespace tessel::app;

namespace {

using tessel::test::longAtom;
using tessel::test::symAtom;

using tessel::test::tesselOb;

// Sends the atoms as they stand, option name first and value second. An empty vector makes a
// message without arguments.
void setoption(std::vector<t_atom> atoms) {
    typedmess(tesselOb(), gensym("setoption"), int16_t(atoms.size()), atoms.data());
}
t_atom real(double v) {
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

struct Flags {
    bool containerOnly;
    bool cantClose;
    int32_t noLoadbangDisable;
    bool operator==(const Flags &) const = default;
};
// Takes all three options in one snapshot, so a message that changes the wrong one is noticed too.
Flags flags() { return {containerOnly(), cantCloseTopLevelPatchers(), noloadbangdisable_get()}; }

TEST(RunOptions, EachOptionSetsItsFlagFromTheValue) {
    struct Case {
        std::vector<t_atom> message;
        Flags after;
    } cases[] = {
        {{symAtom("searchformissingfiles"), longAtom(0)}, {true, false, 0}},
        {{symAtom("searchformissingfiles"), longAtom(1)}, {false, false, 0}},
        {{symAtom("searchformissingfiles")}, {true, false, 0}}, // a missing value is 0
        {{symAtom("searchformissingfiles"), symAtom("yes")}, {true, false, 0}}, // so is a word
        {{symAtom("searchformissingfiles"), real(2.7)}, {false, false, 0}}, // a float is truncated
        {{symAtom("cantclosetoplevelpatchers"), longAtom(1)}, {false, true, 0}},
        {{symAtom("cantclosetoplevelpatchers"), longAtom(256)}, {false, false, 0}}, // only the low 8 bits
        {{symAtom("noloadbangdisable"), longAtom(3)}, {false, false, 3}},
        {{symAtom("noloadbangdisable"), longAtom(0x102)}, {false, false, 2}},
        {{symAtom("noloadbangdisable"), longAtom(0)}, {false, false, 0}},
    };
    tessel::test::ConsoleCapture cap;
    setoption({symAtom("searchformissingfiles"), longAtom(1)});
    // The rows build on each other and can't be reordered freely. The 2.7 row, cut to 2, leaves
    // containerOnly false, which the following rows expect. 256 has zero low bits and so clears
    // the flag, and 0x102 keeps just 2.
    for (Case &c : cases) {
        setoption(c.message);
        EXPECT_EQ(flags(), c.after) << atom_getsym(&c.message[0])->s_name;
    }
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
}

TEST(RunOptions, UnknownOptionsAndBadNamesChangeNothingAndPostNothing) {
    // Sets one flag away from zero first, so a bad message that cleared it would show up in the
    // comparison.
    setoption({symAtom("cantclosetoplevelpatchers"), longAtom(1)});
    Flags before = flags();
    tessel::test::ConsoleCapture cap;
    t_string *name = string_new("searchformissingfiles");
    t_atom str;
    atom_setobj(&str, name);
    struct Case {
        std::vector<t_atom> message;
    } cases[] = {
        {{symAtom("drawmenubar"), longAtom(1)}}, {{symAtom("nomidisetup"), longAtom(0)}}, {{longAtom(0), longAtom(0)}},
        {{real(1.5), longAtom(0)}},          {{}},                           {{symAtom("usesearchpath"), longAtom(0)}},
    };
    for (Case &c : cases) setoption(c.message);
    EXPECT_EQ(flags(), before);
    EXPECT_THAT(cap.texts(), ::testing::IsEmpty());
    // A string object names an option by its text.
    setoption({str, longAtom(0)});
    // The option and its flag are opposites: a value of 0 for searchformissingfiles turns
    // containerOnly on.
    EXPECT_TRUE(containerOnly());
    // The atom merely points at the string object, so it is freed after the last message that uses
    // it.
    object_free(name);
    setoption({symAtom("searchformissingfiles"), longAtom(1)});
    setoption({symAtom("cantclosetoplevelpatchers"), longAtom(0)});
}

// Counts the entries whose root is the given folder. Subfolders added along with a folder carry
// its id as their root, so a count above 1 means they came too.
int searchListCount(t_pathid root) {
    int n = 0;
    for (t_pathnode *node = *path_searchlist(); node; node = node->next) n += node->root == root ? 1 : 0;
    return n;
}

TEST(RunOptions, UseSearchPathAddsTheApplicationFolderWithItsSubfolders) {
    t_pathid app = path_getapppath();
    ASSERT_LT(app, 0);
    // Start-up has already listed the folder. Without this removal the count after the 0 message
    // couldn't be zero.
    path_removefromlist(path_searchlist(), app);
    setoption({symAtom("usesearchpath"), longAtom(0)});
    EXPECT_EQ(searchListCount(app), 0); // 0 does nothing
    setoption({symAtom("usesearchpath"), longAtom(1)});
    t_pathid sub = 0;
    // Needs a CMakeFiles folder inside the application folder, as a CMake build directory has.
    ASSERT_EQ(path_getsubfolder(app, "CMakeFiles", &sub), 0);
    bool found = false;
    for (t_pathnode *node = *path_searchlist(); node; node = node->next) found = found || node->id == sub;
    EXPECT_TRUE(found);
    EXPECT_GT(searchListCount(app), 1);
    // Back as start-up left it: the folder alone.
    path_removefromlist(path_searchlist(), app);
    path_build(path_searchlist(), app, 0);
}

} // namespace
