// The data view's own test boxes as a patcher holds them: "fcb"'s grid of
// numbers with its marked cell and "jdatatest"'s two sections, through the
// messages a patch or the data view sends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace {

using namespace tessel::test;

// What reaches a cord from the grid's outlet.
struct Receiver {
    // The object header comes first, so a pointer to the receiver also serves as a pointer to its
    // t_object.
    t_object ob;
    // Borrowed from the test, and to be set before the receiver is connected, because the list
    // method writes through it without a check.
    std::vector<double> *got;
};

t_class *receiverClass() {
    static t_class *k = [] {
        t_class *c = class_new("dvtest_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
        // Replaces what was there, so the vector holds the last list only. Longs and floats are
        // both read as doubles, so one comparison covers a list that mixes them.
        auto list = +[](Receiver *r, t_symbol *, t_atom_long argc, t_atom *argv) {
            r->got->clear();
            for (t_atom_long i = 0; i < argc; ++i) r->got->push_back(atom_getfloat(argv + i));
            return (void *)nullptr;
        };
        class_addmethod(c, reinterpret_cast<method>(list), "list", ATOMTYPE_GIMME, 0);
        return c;
    }();
    return k;
}

// Each test gets a patcher of its own. Boxes are made inside it and the tests never free them;
// they go with the patcher in TearDown.
class TestBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        t_dictionary *d = dictionary_sprintf("@defrect 0 0 400 300");
        t_atom a;
        atom_setobj(&a, d);
        patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
        // The dictionary only carries the arguments. It is freed before the check below, so it is
        // released even when no patcher was made.
        object_free(d);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override { object_free(patcher); }

    t_object *make(const char *cls) {
        const std::string text = std::string("@tesselclass ") + cls + " @patching_rect 0 0 200 200";
        // The text goes in as an argument and not as the format, so a percent sign in it would not
        // be read as a conversion.
        return newobject_sprintf(patcher, "%s", text.c_str());
    }
    std::string text(t_object *box, const char *column, intptr_t row) {
        // Zeroed, so a box that writes nothing leaves a terminated string. The 64 passed below has
        // to match this length.
        char buf[64] = {};
        object_method(box, gensym("getcelltext"), gensym(column), rowId(row), buf, reinterpret_cast<void *>(64));
        return buf;
    }
    t_jrgba colour(t_object *box, const char *column, intptr_t row) {
        t_jrgba c{};
        // Passes the row's parity along with its id: 1 for row 3, 0 for row 4.
        object_method(box, gensym("getcellcolor"), gensym(column), rowId(row), reinterpret_cast<void *>(row & 1), &c);
        return c;
    }
    void send(t_object *box, const char *selector, const std::vector<double> &numbers, bool longs = true) {
        std::vector<t_atom> atoms(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) {
            // The first two numbers are the indexes and go as longs, later ones as floats: 9, 9,
            // 5.25 becomes two longs and a float.
            if (longs && i < 2) atom_setlong(&atoms[i], t_atom_long(numbers[i]));
            else atom_setfloat(&atoms[i], numbers[i]);
        }
        typedmess(box, gensym(selector), int16_t(atoms.size()), atoms.data());
    }

    t_object *patcher = nullptr;
};

// Indexes count from 0 and row ids from 1, so row id 10 is row 9 and "c 9" there reads 20 + 9 * 9
// = 101. Values are shown with two decimals.
TEST_F(TestBoxes, TheGridStartsTenByTenWithTwentyPlusRowTimesColumn) {
    t_object *fcb = make("fcb");
    ASSERT_NE(fcb, nullptr);
    EXPECT_EQ(text(fcb, "c 4", 3), "28.00"); // row 2, column 4
    EXPECT_EQ(text(fcb, "c 0", 1), "20.00");
    EXPECT_EQ(text(fcb, "c 9", 10), "101.00");
    EXPECT_EQ(text(fcb, "c 10", 1), "");     // no such column
    t_atom v;
    t_atom_long one = 1;
    atom_setfloat(&v, 7.5);
    object_method(fcb, gensym("setcellvalue"), gensym("c 1"), rowId(1), reinterpret_cast<void *>(one), &v);
    EXPECT_EQ(text(fcb, "c 1", 1), "7.50");
    atom_setlong(&v, 9);
    object_method(fcb, gensym("setcellvalue"), gensym("c 1"), rowId(1), reinterpret_cast<void *>(one), &v);
    EXPECT_EQ(text(fcb, "c 1", 1), "7.50"); // a long changes nothing
}

// The list names the row first and then the column: 2 and 3 give 20 + 2 * 3 = 26, sent on after
// the two indexes. The marked cell is then column "c 3" in row id 3, and the mark shows as a red
// of 0.67.
TEST_F(TestBoxes, AListOfTwoIndexesSendsTheCellAndMarksIt) {
    t_object *fcb = make("fcb");
    std::vector<double> got;
    auto *r = static_cast<Receiver *>(object_alloc(receiverClass()));
    r->got = &got;
    outlet_add(jbox_getoutlet(fcb, 0), r);
    send(fcb, "list", {2, 3});
    EXPECT_EQ(got, (std::vector<double>{2, 3, 26}));
    EXPECT_DOUBLE_EQ(colour(fcb, "c 3", 3).red, 0.67);
    // Selecting another cell moves the mark.
    object_method(fcb, gensym("selected"), gensym("c 5"), rowId(7));
    EXPECT_DOUBLE_EQ(colour(fcb, "c 3", 3).red, 1.0 - 0.1);
    EXPECT_DOUBLE_EQ(colour(fcb, "c 5", 7).red, 0.67);
    // The receiver leaves the outlet before it is freed, so the outlet is not left pointing at a
    // freed object.
    outlet_rm(jbox_getoutlet(fcb, 0), r);
    object_free(r);
}

// The grid's indexes run from 0 to 9, so 10 is the first one refused on either side.
TEST_F(TestBoxes, IndexesOutsideTheGridChangeNothing) {
    t_object *fcb = make("fcb");
    std::vector<double> got;
    auto *r = static_cast<Receiver *>(object_alloc(receiverClass()));
    r->got = &got;
    outlet_add(jbox_getoutlet(fcb, 0), r);
    const std::vector<std::vector<double>> outside = {{10, 0}, {0, 10}, {-1, 2}, {2, -5}, {1000000, 1000000}};
    for (const auto &at : outside) {
        send(fcb, "list", at);
        // The same position with a value added, tried both as "setcell" and as a list of three.
        std::vector<double> set = at;
        set.push_back(99.5);
        send(fcb, "setcell", set);
        send(fcb, "list", set);
    }
    EXPECT_TRUE(got.empty());
    // The last cell still inside, row 9 and column 9, which is row id 10.
    send(fcb, "setcell", {9, 9, 5.25});
    EXPECT_EQ(text(fcb, "c 9", 10), "5.25");
    // After this the grid has 11 rows, so row index 10, refused in the loop above, is now accepted
    // and has row id 11.
    send(fcb, "addrow", {});
    send(fcb, "setcell", {10, 0, 1.0});
    EXPECT_EQ(text(fcb, "c 0", 11), "1.00"); // the new row is in the grid
    outlet_rm(jbox_getoutlet(fcb, 0), r);
    object_free(r);
}

TEST_F(TestBoxes, TheTestTableAnswersItsCellsAsItsTwoSectionsSay) {
    t_object *test = make("jdatatest");
    ASSERT_NE(test, nullptr);
    for (intptr_t row = 1; row <= 4; ++row) EXPECT_EQ(text(test, "two", row), std::to_string(2 * row));
    EXPECT_EQ(text(test, "one", 3), "1--3");
    EXPECT_EQ(text(test, "four", 9), "0--0");
    // The count of 1 offers room for one atom. If the box sets it to 0 the cell has no value,
    // which is reported as -1 to tell it from a value of 0.
    auto value = [&](const char *column, intptr_t row) {
        t_atom a;
        t_atom_long count = 1;
        object_method(test, gensym("getcellvalue"), gensym(column), rowId(row), &count, &a);
        return count ? atom_getlong(&a) : -1;
    };
    EXPECT_EQ(value("four", 1), 1);
    EXPECT_EQ(value("four", 3), 1);
    EXPECT_EQ(value("four", 2), 0);
    EXPECT_EQ(value("five", 1), 1);
    EXPECT_EQ(value("five", 2), -1);
    auto editable = [&](intptr_t row) {
        return reinterpret_cast<intptr_t>(object_method(test, gensym("getcelleditable"), gensym("one"), rowId(row)));
    };
    // The answer for row 2 flips with each call, so the first one is stored and the next two are
    // judged against it: if it is 1, then 0 and 1 follow. An extra call in between would turn the
    // later expectations round.
    const intptr_t first = editable(2);
    EXPECT_EQ(editable(2), 1 - first);
    EXPECT_EQ(editable(2), first);
    EXPECT_EQ(editable(1), 1);
}

} // namespace
