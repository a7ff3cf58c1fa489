// The patcher's arrangement and connection messages: z-order keeps the named
// boxes' own stacking, scaling is relative to the last factor, "connect"
// works by box index and refuses what it cannot make, and moving boxes
// carries the midpoints of the cords between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/arrangement.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

#include "tests/support/atom_makers.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// Fixture whose helpers depend on ids of one letter: the stacking of a patcher is then a string
// such as "abcd", back to front, and the position of a letter in it is also the box's index.
class Arrangement : public PatcherTest {
protected:
    // The boxes stand on the corners of a square with sides of 100, a at the origin and d at 100,
    // 100, and no cords join them. Tests that scale look at d, because multiplying the zero
    // coordinates of a would show nothing.
    t_object *fourBoxes() {
        return make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 100, 0),
                                 objectBoxJson("c", "ptest_obj C", 0, 100), objectBoxJson("d", "ptest_obj D", 100, 100)},
                                {}));
    }
    t_object *box(t_object *p, const char *id) { return jpatcher_getboxbyid(p, gensym(id)); }
    // The ids of the boxes from back to front.
    std::string order(t_object *p) {
        // jpatcher_boxes_toatoms hands back an array that belongs to the caller, so it is freed
        // below once the ids have been copied into the string.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        jpatcher_boxes_toatoms(p, &ac, &av);
        std::string out;
        for (t_atom_long i = 0; i < ac; ++i) out += jbox_get_id(static_cast<t_object *>(atom_getobj(av + i)))->s_name;
        sysmem_freeptr(av);
        return out;
    }
    // Gives the index that "connect" expects. This holds only while each id is one character,
    // since find counts characters and not boxes; the id must also exist, or npos is converted
    // into a useless index.
    t_atom_long indexOf(t_object *p, const char *id) { return t_atom_long(order(p).find(id)); }
    // Sends by selector, as a message in a patch would arrive, and drops the result. Tests that
    // need the error code call the method functions directly. The atoms are taken by value because
    // the call wants a writable pointer.
    void send(t_object *p, const char *selector, std::vector<t_atom> atoms) {
        object_method_typed(p, gensym(selector), int64_t(atoms.size()), atoms.data(), nullptr);
    }
    // A null object is allowed here; the refusal tests use it to build an object atom that points
    // at nothing.
    static t_atom obj(t_object *o) {
        t_atom a;
        atom_setobj(&a, o);
        return a;
    }
    t_rect rect(t_object *b) {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        return r;
    }
    // Walks the patcher's own list of cords, so it counts what is really linked in and not what a
    // connect call reported.
    int cordCount(t_object *p) {
        int n = 0;
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
        return n;
    }
};

} // namespace

TEST_F(Arrangement, ZOrderMessagesKeepTheNamedBoxesOwnStacking) {
    // x and y are the second and third box from the back; the result is
    // given as positions in the order before.
    struct Case {
        const char *selector;
        std::vector<char> named;
        const char *expected;
    };
    // With "abcd" before, x is b and y is c. Bringing both to the front gives "adbc", written
    // 0312, and sending both to the back gives "bcad", written 1203. Naming them in reverse or
    // twice gives the same result, because their own stacking counts and not the order of the
    // atoms. Moving x one step forward and y one step backward are the same swap, 0213.
    const Case cases[] = {{"bringtofront", {'x', 'y'}, "0312"}, {"bringtofront", {'y', 'x', 'y'}, "0312"},
                          {"sendtoback", {'x', 'y'}, "1203"},   {"sendtoback", {'y', 'x'}, "1203"},
                          {"bringforward", {'x'}, "0213"},      {"sendbackward", {'y'}, "0213"}};
    for (const Case &c : cases) {
        // Each case needs a new patcher, since the message before has already changed the
        // stacking.
        t_object *p = fourBoxes();
        // The starting order is read and not assumed, so the test does not depend on how loading
        // stacks the boxes.
        std::string before = order(p);
        std::string x(1, before[1]), y(1, before[2]);
        std::vector<t_atom> atoms;
        for (char n : c.named) atoms.push_back(S(n == 'x' ? x.c_str() : y.c_str()));
        send(p, c.selector, atoms);
        std::string expected;
        // Turns the digits back into ids: 0312 applied to "abcd" picks a, d, b, c.
        for (const char *e = c.expected; *e; ++e) expected += before[size_t(*e - '0')];
        EXPECT_EQ(order(p), expected) << c.selector << " " << c.expected;
    }
}

TEST_F(Arrangement, BackgroundBoxesStayBehindTheOthers) {
    t_object *p = fourBoxes();
    std::string before = order(p);
    // The frontmost box is chosen because sending it to the background then moves it past all the
    // others: "abcd" must become "dabc".
    std::string front(1, before[3]);
    send(p, "includebg", {S(front.c_str())});
    EXPECT_EQ(jbox_get_background(box(p, front.c_str())), 1);
    EXPECT_EQ(order(p), front + before.substr(0, 3)) << "it goes behind the others";
    send(p, "bringtofront", {S(front.c_str())});
    EXPECT_EQ(order(p), front + before.substr(0, 3)) << "a background box is never brought in front of the others";
    send(p, "sendtoback", {S(std::string(1, before[2]).c_str())});
    // Continuing the example, c is sent to the back of "dabc" and may get no further than second
    // place. Only the first two places are compared.
    EXPECT_EQ(order(p).substr(0, 2), front + before[2]) << "nor is another box sent behind it";
    // Only the flag is checked after this; where the box stands once it has left the background is
    // left open.
    send(p, "excludebg", {S(front.c_str())});
    EXPECT_EQ(jbox_get_background(box(p, front.c_str())), 0);
}

TEST_F(Arrangement, ScalingIsRelativeToTheLastFactorAndClamped) {
    struct Case {
        std::vector<double> factors;
        double expected;
    };
    // A new factor replaces the last one instead of multiplying it: 2 and then 2 stays at 2, and 3
    // followed by 1.5 ends at 1.5, so the second message in effect halves the sizes. A factor of
    // 0.5 acts as 1 and 20 acts as 10, which shows the limits at both ends.
    const Case cases[] = {{{2}, 2}, {{2, 2}, 2}, {{2, 1}, 1}, {{0.5}, 1}, {{20}, 10}, {{3, 1.5}, 1.5}};
    for (const Case &c : cases) {
        t_object *p = fourBoxes();
        // Measured before any scaling, so that each expected value is the original times the
        // factor in force at the end.
        t_rect d0 = rect(box(p, "d"));
        for (double f : c.factors) send(p, "scale", {F(f)});
        t_rect d = rect(box(p, "d"));
        // Position and size are both compared, since a scale that only spread the boxes apart
        // would leave the height unchanged. The comparison is in float to allow for rounding in
        // the repeated scaling.
        EXPECT_FLOAT_EQ(float(d.x), float(d0.x * c.expected));
        EXPECT_FLOAT_EQ(float(d.height), float(d0.height * c.expected));
    }
}

TEST_F(Arrangement, ScalingFontsTwiceLeavesTheLastFactor) {
    t_object *p = fourBoxes();
    double size = jbox_get_fontsize(box(p, "a"));
    send(p, "scalefonts", {F(2)});
    send(p, "scalefonts", {F(3)});
    // Three times the first size, not six: the second message undoes the first factor before it
    // applies its own.
    EXPECT_NEAR(jbox_get_fontsize(box(p, "a")), size * 3, 1e-4);
}

TEST_F(Arrangement, ConnectByIndexMakesOneCordAndRefusesTheRest) {
    t_object *p = fourBoxes();
    t_jpatcher *x = asPatcher(p);
    // Indexes are looked up by id, so the cases hold whatever order the boxes were loaded in.
    t_atom_long a = indexOf(p, "a"), b = indexOf(p, "b");
    struct Case {
        std::vector<t_atom> atoms;
        t_max_err result;
        bool invalid;
    };
    // The cases share one patcher and must run in this order, as the second is a duplicate only
    // because the first succeeded. Atoms of a wrong type or too few of them are refused with a
    // console message; an index out of range, such as 99, or an existing cord is refused silently.
    // The last case shows that box objects can stand in place of indexes.
    const std::vector<Case> cases = {
        {{L(a), L(0), L(b), L(0)}, KERNEL_ERR_NONE, false},
        {{L(a), L(0), L(b), L(0)}, KERNEL_ERR_GENERIC, false}, // exists already
        {{L(a), L(0), L(99), L(0)}, KERNEL_ERR_GENERIC, false},
        {{L(a), L(0), L(b)}, KERNEL_ERR_GENERIC, true},
        {{S("a"), L(0), L(b), L(0)}, KERNEL_ERR_GENERIC, true},
        {{L(a), F(0), L(b), L(0)}, KERNEL_ERR_GENERIC, true},
        {{L(a), L(1), L(b), L(0), S("red")}, KERNEL_ERR_GENERIC, true},
        {{obj(box(p, "a")), L(1), obj(box(p, "b")), L(1)}, KERNEL_ERR_NONE, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A new capture for each case keeps the message of one refusal from being counted for the
        // next.
        ConsoleCapture console;
        std::vector<t_atom> atoms = cases[i].atoms;
        EXPECT_EQ(tessel::patcher::connectMethod(x, gensym("connect"), t_atom_long(atoms.size()), atoms.data()),
                  cases[i].result)
            << i;
        EXPECT_EQ(console.contains("patcher: connect: invalid arguments"), cases[i].invalid) << i;
    }
    // Just the first and the last case made a cord, the first between outlet and inlet 0 and the
    // last between outlet and inlet 1.
    EXPECT_EQ(cordCount(p), 2);
}

TEST_F(Arrangement, TheFifthConnectAtomHidesOrColoursTheCord) {
    struct Case {
        t_atom_long extra;
        bool hidden;
        int row; // -1: the default colour
    };
    // -1 hides the cord and 0 leaves it visible in the default colour. From there the row is two
    // less than the atom: 5 gives row 3 and 17 gives row 15. Values that fall outside this, 1 and
    // 40 here, end at row 0.
    const Case cases[] = {{-1, true, -1}, {0, false, -1}, {5, false, 3}, {1, false, 0}, {17, false, 15}, {40, false, 0}};
    for (const Case &c : cases) {
        t_object *p = fourBoxes();
        t_atom_long a = indexOf(p, "a"), b = indexOf(p, "b");
        t_atom atoms[] = {L(a), L(0), L(b), L(0), L(c.extra)};
        ASSERT_EQ(tessel::patcher::connectMethod(asPatcher(p), gensym("connect"), 5, atoms), KERNEL_ERR_NONE);
        // The patcher started without cords, so the first line is the one just made.
        t_object *cord = jpatcher_get_firstline(p);
        EXPECT_EQ(jpatchline_get_hidden(cord), c.hidden ? 1 : 0) << c.extra;
        if (c.row < 0) continue;
        t_jrgba color{};
        jpatchline_get_color(cord, &color);
        EXPECT_FLOAT_EQ(float(color.red), float(BOX_COLOR_RGBA[c.row].red)) << c.extra;
        EXPECT_FLOAT_EQ(float(color.green), float(BOX_COLOR_RGBA[c.row].green)) << c.extra;
        EXPECT_FLOAT_EQ(float(color.blue), float(BOX_COLOR_RGBA[c.row].blue)) << c.extra;
    }
}

TEST_F(Arrangement, DisconnectAndSendpatchlineFindTheCordByItsEnds) {
    t_object *p = fourBoxes();
    t_jpatcher *x = asPatcher(p);
    t_object *a = box(p, "a"), *b = box(p, "b");
    t_atom link[] = {obj(a), L(0), obj(b), L(0)};
    ASSERT_EQ(tessel::patcher::connectMethod(x, gensym("connect"), 4, link), KERNEL_ERR_NONE);
    // The first four atoms find the cord by its two ends; the rest is the message for the cord,
    // here an attribute name and its value.
    t_atom hide[] = {obj(a), L(0), obj(b), L(0), S("hidden"), L(1)};
    EXPECT_EQ(tessel::patcher::sendpatchlineMethod(x, gensym("sendpatchline"), 6, hide), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatchline_get_hidden(jpatcher_get_firstline(p)), 1);
    // The same two boxes but outlet 1, which has no cord. Being connected at another outlet is not
    // enough for a match, and the real cord must survive this call for the next one to succeed.
    t_atom wrong[] = {obj(a), L(1), obj(b), L(0)};
    EXPECT_EQ(tessel::patcher::disconnectMethod(x, gensym("disconnect"), 4, wrong), KERNEL_ERR_GENERIC);
    EXPECT_EQ(tessel::patcher::disconnectMethod(x, gensym("disconnect"), 4, link), KERNEL_ERR_NONE);
    EXPECT_EQ(cordCount(p), 0);
    // The same ends a second time: nothing is left to find, so this is an error and not a silent
    // success.
    EXPECT_EQ(tessel::patcher::disconnectMethod(x, gensym("disconnect"), 4, link), KERNEL_ERR_GENERIC);
}

TEST_F(Arrangement, MovingBoxesCarriesTheMidpointsOfCordsBetweenThem) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 0, 200),
                                    objectBoxJson("c", "ptest_obj C", 200, 200)},
                                   {cordJson("a", 0, "b", 0), cordJson("a", 0, "c", 0)}));
    // Both cords start with their midpoint at 100, 100, so any difference afterwards comes from
    // the move alone.
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
        t_atom mid[] = {F(100), F(100)};
        object_attr_setvalueof(l, gensym("midpoints"), 2, mid);
    }
    t_jpatcher *x = asPatcher(p);
    t_rect before = rect(box(p, "a"));
    // The atoms are the rectangle's attribute, the horizontal and vertical offset, and then the
    // ids. Different offsets, 10 and 20, would reveal swapped axes.
    t_atom atoms[] = {S("patching_rect"), F(10), F(20), S("a"), S("b")};
    EXPECT_EQ(tessel::patcher::moveboxesMethod(x, gensym("moveboxes"), 5, atoms), KERNEL_ERR_NONE);
    EXPECT_DOUBLE_EQ(rect(box(p, "a")).x, before.x + 10);
    EXPECT_DOUBLE_EQ(rect(box(p, "a")).y, before.y + 20);
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(l, gensym("midpoints"), &ac, &av);
        ASSERT_EQ(ac, 2);
        // Both ends of the cord to b moved, so its midpoint goes along to 110, 120. The cord to c
        // has one end that stayed, and its midpoint remains at 100, 100.
        bool toB = jpatchline_get_box2(l) == box(p, "b");
        EXPECT_DOUBLE_EQ(atom_getfloat(av), toB ? 110 : 100);
        EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), toB ? 120 : 100);
        sysmem_freeptr(av);
    }
    // An offset without any box named is refused.
    t_atom few[] = {S("patching_rect"), F(10), F(20)};
    EXPECT_EQ(tessel::patcher::moveboxesMethod(x, gensym("moveboxes"), 3, few), KERNEL_ERR_GENERIC);
    // The same layout as for moving, but the two numbers are added to width and height.
    t_atom grow[] = {S("patching_rect"), F(5), F(7), S("c")};
    t_rect c0 = rect(box(p, "c"));
    EXPECT_EQ(tessel::patcher::sizeboxesMethod(x, gensym("sizeboxes"), 4, grow), KERNEL_ERR_NONE);
    EXPECT_DOUBLE_EQ(rect(box(p, "c")).width, c0.width + 5);
    EXPECT_DOUBLE_EQ(rect(box(p, "c")).height, c0.height + 7);
}

TEST_F(Arrangement, FreeingTheCordsOfAnOutletWithTheFlagFreesTheOutletAndRenumbersTheRest) {
    t_object *p = fourBoxes();
    t_jpatcher *x = asPatcher(p);
    t_object *a = box(p, "a"), *b = box(p, "b");
    t_atom first[] = {obj(a), L(0), obj(b), L(0)};
    t_atom second[] = {obj(a), L(1), obj(b), L(1)};
    ASSERT_EQ(tessel::patcher::connectMethod(x, gensym("connect"), 4, first), KERNEL_ERR_NONE);
    ASSERT_EQ(tessel::patcher::connectMethod(x, gensym("connect"), 4, second), KERNEL_ERR_NONE);
    // Fetched while the outlet still exists. Afterwards the pointer serves only as the argument
    // that names the outlet to free, and it must not be read once that call is done.
    t_outlet *gone = jbox_getoutlet(a, 0);
    ASSERT_NE(gone, nullptr);

    // Without the flag only the cords go.
    object_method(p, gensym("freelinesconnectedto"), a, nullptr, jbox_getoutlet(a, 1));
    EXPECT_EQ(cordCount(p), 1);
    EXPECT_NE(jbox_getoutlet(a, 1), nullptr);
    // The cord at outlet 1 is put back, so that both outlets have a cord when the first outlet
    // goes.
    ASSERT_EQ(tessel::patcher::connectMethod(x, gensym("connect"), 4, second), KERNEL_ERR_NONE);

    // The second argument is a flag passed as a pointer: any non-null value would do, and it is
    // not an address to follow.
    object_method(p, gensym("freelinesconnectedto"), a, reinterpret_cast<void *>(1), gone);
    EXPECT_EQ(cordCount(p), 1);
    // The box had outlets 0 and 1. With the first one gone the other moves down to 0, so nothing
    // is found at 1.
    EXPECT_EQ(jbox_getoutlet(a, 1), nullptr) << "the outlet itself went";
    t_object *left = jpatcher_get_firstline(p);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(jpatchline_get_outletnum(left), 0) << "the remaining cord follows its outlet's new number";
}

TEST_F(Arrangement, ConnectRefusesAnObjectThatIsNoBoxOfThisPatcher) {
    t_object *p = fourBoxes(), *other = fourBoxes();
    t_jpatcher *x = asPatcher(p);
    // A foreign box as source, a foreign box as destination, a patcher in place of a box, and
    // null. The outlet and inlet numbers are good in each case, so the object alone is the reason
    // for the refusal.
    const std::vector<std::vector<t_atom>> cases = {
        {obj(box(other, "a")), L(0), obj(box(p, "b")), L(0)},
        {obj(box(p, "a")), L(0), obj(box(other, "b")), L(0)},
        {obj(other), L(0), obj(box(p, "b")), L(0)},
        {obj(nullptr), L(0), obj(box(p, "b")), L(0)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<t_atom> atoms = cases[i];
        EXPECT_EQ(tessel::patcher::connectMethod(x, gensym("connect"), t_atom_long(atoms.size()), atoms.data()),
                  KERNEL_ERR_GENERIC)
            << i;
    }
    EXPECT_EQ(cordCount(p), 0);
    // The other patcher is checked too, since a cord could have been linked in at the wrong end.
    EXPECT_EQ(cordCount(other), 0);
}

TEST_F(Arrangement, CordMessagesWithoutAtomsChangeNothing) {
    t_object *p = fourBoxes();
    t_jpatcher *x = asPatcher(p);
    // Each count comes with a null pointer. 4 and 6 are lengths that disconnect and sendpatchline
    // accept elsewhere in these tests, so the count alone must not lead a method to read the
    // atoms.
    for (t_atom_long n : {0, 4, 6}) {
        EXPECT_EQ(tessel::patcher::sendpatchlineMethod(x, gensym("sendpatchline"), n, nullptr), KERNEL_ERR_GENERIC) << n;
        EXPECT_EQ(tessel::patcher::disconnectMethod(x, gensym("disconnect"), n, nullptr), KERNEL_ERR_GENERIC) << n;
        EXPECT_EQ(tessel::patcher::moveboxesMethod(x, gensym("moveboxes"), n, nullptr), KERNEL_ERR_GENERIC) << n;
        EXPECT_EQ(tessel::patcher::sizeboxesMethod(x, gensym("sizeboxes"), n, nullptr), KERNEL_ERR_GENERIC) << n;
    }
}

TEST_F(Arrangement, TheOlderConnectJoinsTwoBoxesOfThePatcherOnceWithATableColour) {
    struct Case {
        t_atom_long index;
        double red, green, blue; // red < 0: the default colour
    };
    // Index 0 gives the cord no colour of its own. 1, 2 and 18 all come out white, while 3 and 17
    // have their own entries in the table.
    const Case cases[] = {{0, -1, 0, 0},       {1, 1, 1, 1},        {2, 1, 1, 1},
                          {3, 0.8, 0.611765, 0.380392}, {17, 1, 0.541176, 0.843137}, {18, 1, 1, 1}};
    for (const Case &c : cases) {
        t_object *p = fourBoxes();
        ASSERT_EQ(jpatcher_connect_legacy(p, box(p, "a"), 0, box(p, "b"), 0, c.index), KERNEL_ERR_NONE) << c.index;
        // The same ends again are refused even though the first call was the older form, and the
        // count below stays at one.
        EXPECT_EQ(jpatcher_connect_legacy(p, box(p, "a"), 0, box(p, "b"), 0, c.index), KERNEL_ERR_GENERIC) << c.index;
        ASSERT_EQ(cordCount(p), 1) << c.index;
        t_object *cord = jpatcher_get_firstline(p);
        // The tail of the list must follow as well; with a single cord, head and tail are the
        // same.
        EXPECT_EQ(asPatcher(p)->lastline, cord);
        t_jrgba color{};
        jpatchline_get_color(cord, &color);
        // Without a colour of its own the cord shows its patcher's.
        t_jrgba patcherColour{};
        object_attr_getjrgba(p, gensym("patchlinecolor"), &patcherColour);
        const t_jrgba want = c.red < 0 ? patcherColour : t_jrgba{c.red, c.green, c.blue, 1};
        EXPECT_FLOAT_EQ(float(color.red), float(want.red)) << c.index;
        EXPECT_FLOAT_EQ(float(color.green), float(want.green)) << c.index;
        EXPECT_FLOAT_EQ(float(color.blue), float(want.blue)) << c.index;
    }
    t_object *p = fourBoxes(), *other = fourBoxes();
    EXPECT_EQ(jpatcher_connect_legacy(p, box(p, "a"), 0, box(other, "b"), 0, 0), KERNEL_ERR_GENERIC);
    EXPECT_EQ(jpatcher_connect_legacy(p, other, 0, box(p, "b"), 0, 0), KERNEL_ERR_GENERIC);
    EXPECT_EQ(cordCount(p), 0);
}

TEST_F(Arrangement, OddArgumentsToThePatchersAndCordsMessagesChangeNothing) {
    t_object *p = fourBoxes();
    t_atom link[] = {obj(box(p, "a")), L(0), obj(box(p, "b")), L(0)};
    ASSERT_EQ(tessel::patcher::connectMethod(asPatcher(p), gensym("connect"), 4, link), KERNEL_ERR_NONE);
    // With a real cord in place the cord messages have a receiver, and a stray "disconnect" would
    // have something to lose.
    t_object *cord = jpatcher_get_firstline(p);
    // Empty, too short, too long, unknown names, numbers for symbols and null objects. Every list
    // goes to every message below, also those for which its shape makes no sense.
    const std::vector<std::vector<t_atom>> lists = {
        {},
        {S("nobody")},
        {L(3)},
        {F(2.5)},
        {obj(nullptr)},
        {S("x"), S("y"), S("z"), S("w"), S("v")},
        {L(1), F(2), S("q")},
        {obj(nullptr), L(0), obj(nullptr), L(0), S("hidden"), L(1)},
        {F(1), F(2), F(3), F(4)},
        {S("connect"), S("nobody"), F(0), S("none"), L(0)},
        {S("hidden")},
        {S("hidden"), L(1)},
    };
    const char *patcherMessages[] = {"script",    "connect",    "disconnect", "sendpatchline", "moveboxes",
                                     "sizeboxes", "bringtofront", "sendbackward", "includebg",   "error",
                                     "errorwithlink"};
    const char *cordMessages[] = {"insertsegment", "removesegment", "setmidpoint", "movesegment", "hittest"};
    const std::string before = order(p);
    for (const auto &atoms : lists) {
        for (const char *m : patcherMessages) {
            // Copied for each message, since the receiver gets a writable pointer and the next
            // message must see the list unchanged.
            std::vector<t_atom> a = atoms;
            ConsoleCapture console;
            object_method_typed(p, gensym(m), t_atom_long(a.size()), a.data(), nullptr);
        }
        for (const char *m : cordMessages) {
            std::vector<t_atom> a = atoms;
            t_atom rv{};
            object_method_typed(cord, gensym(m), t_atom_long(a.size()), a.data(), &rv);
        }
    }
    EXPECT_EQ(order(p), before);
    EXPECT_EQ(cordCount(p), 1);
    // A coordinate of the first and of the last box stands for the layout: neither a move nor a
    // scaling may have got through.
    EXPECT_DOUBLE_EQ(rect(box(p, "a")).x, 0);
    EXPECT_DOUBLE_EQ(rect(box(p, "d")).y, 100);
}
