// Patch cords: made from their dictionary entries, connected in the order
// of their destinations (rightmost first), refused with the cord's own
// messages, pending while an end's box is missing (and completed when it
// appears), and written back as they were read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/outlet_order.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

// Fixture for the cord tests, adding three helpers to PatcherTest: one drives an int into a box
// found by its id, one turns a single cord's entry into text, one walks the cord list. Most tests
// build a patcher from JSON, take its first cord, send an int and compare the log with a list of
// strings in exact order, so the order of delivery is checked along with the delivery itself.
class Patchline : public PatcherTest {
protected:
    // The log is cleared just before the message goes out, so patcherLog() afterwards holds what
    // this one int caused. The message goes to the object the box holds, not to the box. The id
    // must name a box of p that holds an object: neither lookup is checked here.
    void sendInt(t_object *p, const char *id, t_atom_long n) {
        t_atom a;
        atom_setlong(&a, n);
        clearPatcherLog();
        typedmess(jbox_get_object(jpatcher_getboxbyid(p, gensym(id))), gensym("int"), 1, &a);
    }
    // Has the cord write itself into a fresh dictionary and returns that as JSON text. The text is
    // a copy, so the dictionary can be freed before returning. The cord is left in its patcher.
    std::string entryOf(t_object *cord) {
        t_dictionary *d = dictionary_new();
        jpatchline_appendtodictionary(cord, d);
        std::string text = jsonOf(d);
        object_free(d);
        return text;
    }
    // Counts by following the patcher's own list, so cords still pending are counted with the
    // connected ones: the test with the unknown id "obj-99" counts 4 cords, 1 of them pending.
    int cordCount(t_object *p) {
        int n = 0;
        for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++n;
        return n;
    }
};

// An object whose outlet carries a message type of its own, which it also
// takes, and which registers the painter of that type when a cord of its
// is announced.
struct PaintingSource {
    // The t_object comes first, so a pointer to the struct also serves as the object pointer that
    // the kernel's calls take.
    t_object ob;
};
// Null until the class is registered. It is static, so it lasts through the whole test run and
// tells a second registration to stop.
t_class *paintingClass = nullptr;
void paintingPainter(t_object *, void *) {}
void *paintingNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<PaintingSource *>(object_alloc(paintingClass));
    // The outlet is given its type here, while the painter for that type is still unregistered the
    // first time. That gap is what the painter test needs.
    if (x) outlet_new_sym(x, gensym("pltest_latekind"));
    return x;
}
// Told when a cord of this object starts or stops. Type 1 is the announcement of a connection, 0
// that of its end, as the expected strings of the announcement test show.
void *paintingUpdate(t_object *, t_object *, t_atom_long type, t_object *, t_atom_long, t_object *, t_atom_long) {
    // Once: a replaced painter's record is kept, never freed.
    static bool registered = false;
    // In the painter test both ends are of this class, so one cord brings two type 1 calls. The
    // flag lets the first register the painter and makes the second do nothing.
    if (type == 1 && !registered) {
        registered = true;
        jpatchline_addpaintmethod(gensym("pltest_latekind"), paintingPainter, 2, 2);
    }
    return nullptr;
}
// Takes a message of the outlet's type and does nothing with it, since the test looks at the
// cord's paint record and not at what arrives.
void *paintingTakes(t_object *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }
// Can be called at the start of a test without knowing whether another test ran first: the class
// outlives a single test, and a second call returns at once.
void registerPaintingSource() {
    if (paintingClass) return;
    paintingClass = class_new("pltest_painting", reinterpret_cast<method>(paintingNew), nullptr,
                              int32_t(sizeof(PaintingSource)), nullptr, ATOMTYPE_GIMME, 0);
    // ATOMTYPE_CANT marks a method whose arguments are plain C values, here object pointers and
    // numbers, which cannot be passed as a list of atoms.
    class_addmethod(paintingClass, reinterpret_cast<method>(paintingUpdate), "patchlineupdate", ATOMTYPE_CANT, 0);
    class_addmethod(paintingClass, reinterpret_cast<method>(paintingTakes), "pltest_latekind", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), paintingClass);
}

// An object that notes every "patchlineupdate" it is told, with what it
// is told.
struct Announced {
    t_object ob;
};
t_class *announcedClass = nullptr;
// Shared by all objects of the class and kept from one test to the next, so a test has to clear it
// before the step it wants to observe.
std::vector<std::string> announcements;
// The outlet is made with a null type, so unlike the painting source above it names no message
// type of its own.
void *announcedNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<Announced *>(object_alloc(announcedClass));
    if (x) outlet_new_sym(x, nullptr);
    return x;
}
// Goes from an object to its box through the "#B" entry of its obex, then to the box's id. A null
// object, an object without a box and a box without an id all give "?". The box pointer starts
// null so that a lookup that finds nothing ends there too.
std::string nameOf(t_object *o) {
    t_object *box = nullptr;
    if (o) object_obex_lookup(o, gensym("#B"), &box);
    t_symbol *id = box ? jbox_get_id(box) : nullptr;
    return id ? id->s_name : "?";
}
// Writes one line per call: who was told, the type, then source, outlet, destination and inlet.
// "b: 1 a 0 b 0" means that b was told of a connection from a's outlet 0 to b's inlet 0. The first
// name is what tells the two ends' announcements of the same cord apart.
void *announcedUpdate(t_object *x, t_object *, t_atom_long type, t_object *src, t_atom_long outlet, t_object *dst,
                      t_atom_long inlet) {
    announcements.push_back(nameOf(x) + ": " + std::to_string(type) + " " + nameOf(src) + " " +
                            std::to_string(outlet) + " " + nameOf(dst) + " " + std::to_string(inlet));
    return nullptr;
}
// Gives the class an "int" method to receive with. It does nothing, because the test sends no
// messages and reads only the announcements.
void *announcedInt(t_object *, t_atom_long) { return nullptr; }
void registerAnnounced() {
    if (announcedClass) return;
    announcedClass = class_new("pltest_announced", reinterpret_cast<method>(announcedNew), nullptr,
                               int32_t(sizeof(Announced)), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(announcedClass, reinterpret_cast<method>(announcedUpdate), "patchlineupdate", ATOMTYPE_CANT, 0);
    class_addmethod(announcedClass, reinterpret_cast<method>(announcedInt), "int", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), announcedClass);
}

// An object whose class has no inlet of its own: its box's inlets are its
// two proxies, counted from 0.
t_class *proxiedClass = nullptr;
void *proxiedNew(t_symbol *, t_atom_long, t_atom *) {
    auto *x = static_cast<t_object *>(object_alloc(proxiedClass));
    if (!x) return nullptr;
    // Two identical calls make the two proxies. Their results are not kept: the test fetches them
    // later by number with inlet_nth.
    inlet_new_sym(x, x, nullptr, nullptr);
    inlet_new_sym(x, x, nullptr, nullptr);
    outlet_new_sym(x, nullptr);
    return x;
}
void registerProxied() {
    if (proxiedClass) return;
    proxiedClass = class_new("pltest_proxied", reinterpret_cast<method>(proxiedNew), nullptr, int32_t(sizeof(t_object)),
                             nullptr, ATOMTYPE_GIMME, 0);
    // Takes the object itself out of the inlet count. Without this the box's inlet 0 would be the
    // object, and a cord to inlet 0 would not end at a proxy. The call is given the address of the
    // class pointer.
    class_noinlet(&proxiedClass);
    class_register(gensym("box"), proxiedClass);
}

} // namespace

// Both ends of a cord are told of its connection and of its end, the
// source first; an end without the method is passed over.
TEST_F(Patchline, EachEndWithTheMethodIsToldOfTheConnectionSourceFirst) {
    registerAnnounced();
    // The list is static and may hold lines from earlier work, so it is emptied before the patcher
    // is built, as connecting happens during make.
    announcements.clear();
    t_object *p = make(patcherJson({objectBoxJson("a", "pltest_announced", 0, 0), objectBoxJson("b", "pltest_announced", 0, 100),
                                    objectBoxJson("d", "ptest_obj D", 100, 100)},
                                   {cordJson("a", 0, "b", 0), cordJson("b", 0, "d", 0)}));
    ASSERT_EQ(cordCount(p), 2);
    // Two cords give three lines, not four: a and b are both told of a to b, a first, while for b
    // to d there is just b's line, because d's class has no "patchlineupdate" method.
    EXPECT_EQ(announcements, (std::vector<std::string>{"a: 1 a 0 b 0", "b: 1 a 0 b 0", "b: 1 b 0 d 0"}));
    announcements.clear();
    // The next cord is read from l after l has been disconnected, so the loop relies on
    // jpatchline_disconnect leaving the cord alive and in the patcher's list.
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) jpatchline_disconnect(l);
    // Sorting makes this half check who is told and with what, not in which order the lines come.
    std::sort(announcements.begin(), announcements.end());
    EXPECT_EQ(announcements, (std::vector<std::string>{"a: 0 a 0 b 0", "b: 0 a 0 b 0", "b: 0 b 0 d 0"}));
}

// The painter does not exist when the patcher starts to load; the source registers it from inside
// its "patchlineupdate". The test therefore holds only if the cord settles its paint record after
// announcing itself, not before.
TEST_F(Patchline, APainterRegisteredWhileTheCordConnectsIsTheOneItPaintsWith) {
    registerPaintingSource();
    t_object *p = make(patcherJson({objectBoxJson("src", "pltest_painting", 0, 0), objectBoxJson("dst", "pltest_painting", 80, 100)},
                                   {cordJson("src", 0, "dst", 0)}));
    t_cord *c = tessel::patcher::asCord(jpatcher_get_firstline(p));
    ASSERT_NE(c, nullptr);
    // These are ASSERTs because the lines after them read through the same pointers.
    ASSERT_TRUE(c->connected);
    ASSERT_NE(c->paintrecord, nullptr) << "the painter its source registered when the cord was announced";
    EXPECT_EQ(c->paintrecord->painter, paintingPainter);
}

// The destinations stand at x 50, 120 and 200. Three different orders of the same three cords must
// all give R, M, L, so position decides and the order in the file does not.
TEST_F(Patchline, AnOutletDeliversRightToLeftWhateverTheFileOrder) {
    struct Case {
        std::vector<std::string> lines;
    };
    const std::string toLeft = cordJson("src", 0, "left", 0), toRight = cordJson("src", 0, "right", 0),
                      toMiddle = cordJson("src", 0, "middle", 0);
    const Case cases[] = {{{toLeft, toMiddle, toRight}}, {{toRight, toLeft, toMiddle}}, {{toMiddle, toRight, toLeft}}};
    for (const Case &c : cases) {
        t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("left", "ptest_obj L", 50, 100),
                                        objectBoxJson("right", "ptest_obj R", 200, 100),
                                        objectBoxJson("middle", "ptest_obj M", 120, 100)},
                                       c.lines));
        sendInt(p, "src", 1);
        // "src:int 1" comes first because the source logs the int before its outlet passes it on.
        EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 1", "R:int 1", "M:int 1", "L:int 1"}));
    }
}

// Both destinations are at x 80, so x cannot decide and y does: the box at 300 receives before the
// one at 100, though its cord is listed second.
TEST_F(Patchline, AtEqualXTheLowerBoxReceivesFirst) {
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("high", "ptest_obj H", 80, 100),
                                    objectBoxJson("low", "ptest_obj L", 80, 300)},
                                   {cordJson("src", 0, "high", 0), cordJson("src", 0, "low", 0)}));
    sendInt(p, "src", 2);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 2", "L:int 2", "H:int 2"}));
}

// Both cords end at the same box, so its position cannot order them and the inlet number does:
// inlet 1, logged as "right", comes before inlet 0. The file lists them the other way round.
TEST_F(Patchline, TwoInletsOfOneBoxTakeTheRightInletFirst) {
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("dst", "ptest_obj D", 80, 100)},
                                   {cordJson("src", 0, "dst", 0), cordJson("src", 0, "dst", 1)}));
    sendInt(p, "src", 3);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 3", "D:right 3", "D:int 3"}));
}

// A cord read from a file is connected through the outlet and inlet it
// looked up for its ends: each pair of numbers joins exactly those two.
TEST_F(Patchline, ACordJoinsTheOutletAndInletItsEndsNumber) {
    // Two outlets by two inlets give four patchers with one cord each, so a mix-up of the numbers
    // shows up even when it would cancel out in a single case.
    for (int out : {0, 1})
        for (int in : {0, 1}) {
            SCOPED_TRACE(std::to_string(out) + " -> " + std::to_string(in));
            t_object *p = make(patcherJson({objectBoxJson("src", "ptest_obj S", 0, 0),
                                            objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                           {cordJson("src", out, "dst", in)}));
            t_object *src = jpatcher_getboxbyid(p, gensym("src")), *dst = jpatcher_getboxbyid(p, gensym("dst"));
            t_object *cord = jpatcher_get_firstline(p);
            ASSERT_NE(cord, nullptr);
            void *inlet = jbox_getinlet(dst, in);
            ASSERT_NE(inlet, nullptr);
            // Both outlets are examined, not just the one the cord uses: the chosen one must have
            // exactly this inlet as receiver and the other none. For 1 -> 0, outlet 0 is empty and
            // outlet 1 holds inlet 0.
            for (int o : {0, 1}) {
                t_outlet *outlet = jbox_getoutlet(src, o);
                EXPECT_EQ(tessel::kernel::outletReceivers(outlet),
                          o == out ? std::vector<t_object *>{static_cast<t_object *>(inlet)} : std::vector<t_object *>{});
            }
            // The cord's own attributes must give the same pointers as the boxes do, so the cord's
            // record and the kernel's connection agree.
            EXPECT_EQ(object_attr_getobj(cord, gensym("outlet")), jbox_getoutlet(src, out));
            EXPECT_EQ(object_attr_getobj(cord, gensym("inlet")), inlet);
        }
}

TEST_F(Patchline, ACordToAnObjectWithoutAnInletOfItsOwnJoinsTheProxyItsEndNumbers) {
    registerProxied();
    for (int in : {0, 1}) {
        SCOPED_TRACE(in);
        t_object *p = make(patcherJson({objectBoxJson("src", "ptest_obj S", 0, 0),
                                        objectBoxJson("dst", "pltest_proxied", 0, 100)},
                                       {cordJson("src", 0, "dst", in)}));
        t_object *dst = jpatcher_getboxbyid(p, gensym("dst"));
        t_object *cord = jpatcher_get_firstline(p);
        ASSERT_NE(cord, nullptr);
        t_object *held = jbox_get_object(dst);
        ASSERT_NE(held, nullptr);
        // inlet_nth counts the proxies from 1 while the cord's entry counts the box's inlets from
        // 0. For this class, inlet 0 in the file is proxy 1 and inlet 1 is proxy 2.
        void *proxy = inlet_nth(held, in + 1);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(object_attr_getobj(cord, gensym("inlet")), proxy);
        // The outlet's receiver must be the proxy itself and not the object behind it; otherwise a
        // message could not be told apart by the inlet it came in on.
        EXPECT_EQ(tessel::kernel::outletReceivers(jbox_getoutlet(jpatcher_getboxbyid(p, gensym("src")), 0)),
                  std::vector<t_object *>{static_cast<t_object *>(proxy)});
    }
}

// Four entries that leave no cord behind: an outlet number too high, an inlet number too high,
// both ends unknown, and a negative outlet. Two unknown ends differ from one, which would leave a
// pending cord. The patcher itself must still load.
TEST_F(Patchline, RefusedCordsSayWhyAndAreNotMade) {
    struct Case {
        std::string line;
        const char *message;
    };
    const Case cases[] = {
        {cordJson("src", 5, "dst", 0), "patchcord outlet out of range: deleting patchcord"},
        {cordJson("src", 0, "dst", 9), "patchcord inlet out of range: deleting patchcord"},
        {cordJson("nobody", 0, "nothing", 0), nullptr},
        {"{\"patchline\": {\"source\": [\"src\", -1], \"destination\": [\"dst\", 0]}}", nullptr},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                       {c.line}));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cordCount(p), 0) << c.line;
        // A null message means the test makes no demand on the console for that case. It does not
        // claim that nothing is printed.
        if (c.message) {
            EXPECT_TRUE(console.contains(c.message)) << c.line;
        }
    }
}

// The first of two equal cords stays and the second is refused, so the count is 1 and not 0.
TEST_F(Patchline, ADuplicateConnectionIsRefusedWithTheCordsMessage) {
    ConsoleCapture console;
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                   {cordJson("src", 0, "dst", 0), cordJson("src", 0, "dst", 0)}));
    EXPECT_EQ(cordCount(p), 1);
    // The message counts from 1 where the file counts from 0: outlet 0 and inlet 0 appear as
    // "outlet 1" and "inlet 1". It also names the destination's class, not its id.
    EXPECT_TRUE(console.mentions("error connecting outlet 1 to ptest_obj inlet 1"));
}

// One known end is enough for the cord to be made. The missing end has no box to point to, so the
// cord must remember its id and number itself, or the entry written before the box appears would
// lose them.
TEST_F(Patchline, APendingCordKeepsItsMissingEndAndCompletesWhenTheBoxAppears) {
    t_object *p = make(patcherJson({objectBoxJson("dst", "ptest_obj D", 0, 100)}, {cordJson("later", 0, "dst", 0)}));
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_pending(cord), 1);
    EXPECT_EQ(jpatchline_get_box1(cord), nullptr);
    EXPECT_NE(entryOf(cord).find("\"source\" : [ \"later\", 0 ]"), std::string::npos) << entryOf(cord);

    t_dictionary *box = dictionaryFromJson(boxJson("later", "ptest_ui", 0, 0));
    t_atom a, rv;
    atom_setobj(&a, box);
    jpatcher_newobject_fromdictionary(p, gensym("newobject"), 1, &a, &rv);
    // The dictionary stays the test's to free after the patcher has made its box from it.
    object_free(box);
    // Nothing touched the cord in between: making a box with the awaited id is what completed it,
    // and the int sent next goes through it.
    EXPECT_EQ(jpatchline_get_pending(cord), 0);
    sendInt(p, "later", 4);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"later:int 4", "D:int 4"}));
}

// The reader finds a cord's end boxes from their ids' texts: ids whole in
// the index's cells, ids longer than a cell keeps that begin alike, an end
// named by a varname, and one no box has, which stays pending. The document
// read holds the ends as the symbols of their texts afterwards.
TEST_F(Patchline, ACordReadFindsItsEndsByIdOrVarnameAndLeavesTheDocumentAsRead) {
    // The two ids are equal up to their last character, so a comparison that stops after the first
    // cell would take one box for the other.
    const std::string longA = "a-box-id-longer-than-a-cell-1", longB = "a-box-id-longer-than-a-cell-2";
    const std::string json =
        patcherJson({boxJson("obj-1", "ptest_ui", 0, 0), objectBoxJson(longA, "ptest_obj A", 0, 100),
                     objectBoxJson(longB, "ptest_obj B", 0, 200),
                     boxJson("obj-4", "ptest_ui", 0, 300, "\"varname\": \"gain\"")},
                    {cordJson("obj-1", 0, longA, 0), cordJson(longA, 0, longB, 0), cordJson(longB, 0, "gain", 0),
                     cordJson("obj-1", 0, "obj-99", 0)});
    // The patcher is filled from a dictionary the test holds itself, instead of through make, so
    // that the document can be looked at after reading.
    t_object *p = makeEmpty();
    t_dictionary *d = dictionaryFromJson(json);
    jpatcher_fromdictionary(p, d);
    EXPECT_EQ(cordCount(p), 4);
    int pending = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) pending += jpatchline_get_pending(l);
    // The one pending cord is the one to "obj-99", an id that no box has.
    EXPECT_EQ(pending, 1);
    sendInt(p, "obj-1", 5);
    // The int runs down the chain of three connected cords. The last receiver logs as "obj-4",
    // though its cord names it "gain", so the varname led to the right box.
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"obj-1:int 5", "A:int 5", "B:int 5", "obj-4:int 5"}));

    // The cords may lie one level down under "patcher" or directly in the document, so the search
    // starts from d itself and moves inward when that key is found.
    t_dictionary *inner = d;
    t_object *found = nullptr;
    if (dictionary_getdictionary(d, gensym("patcher"), &found) == KERNEL_ERR_NONE && found)
        inner = reinterpret_cast<t_dictionary *>(found);
    t_atom_long count = 0;
    t_atom *lines = nullptr;
    ASSERT_EQ(dictionary_getatoms(inner, gensym("lines"), &count, &lines), KERNEL_ERR_NONE);
    ASSERT_EQ(count, 4);
    const std::vector<std::pair<std::string, std::string>> ends = {
        {"obj-1", longA}, {longA, longB}, {longB, "gain"}, {"obj-1", "obj-99"}};
    for (t_atom_long i = 0; i < count; ++i) {
        ASSERT_TRUE(atomisdictionary(lines + i)) << i;
        t_object *line = nullptr;
        ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(lines[i].a_w.w_obj), gensym("patchline"), &line),
                  KERNEL_ERR_NONE);
        for (auto [key, id] : {std::pair{"source", ends[size_t(i)].first}, std::pair{"destination", ends[size_t(i)].second}}) {
            t_atom_long ac = 0;
            t_atom *av = nullptr;
            ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(line), gensym(key), &ac, &av), KERNEL_ERR_NONE);
            ASSERT_EQ(ac, 2);
            // Symbols are unique for their text, so comparing pointers is enough. The names must
            // be the ones written: "gain" has not been turned into "obj-4", and "obj-99" is still
            // there though it led nowhere.
            EXPECT_EQ(atom_getsym(av), gensym(id.c_str())) << i << " " << key;
            EXPECT_EQ(atom_getlong(av + 1), 0) << i << " " << key;
        }
    }
    // Freed last, because the lines, the entries and the atoms examined above were borrowed from
    // it.
    object_free(d);
}

// "missing_class" names no class, so the box is a placeholder and has no fixed inlets or outlets
// to check a cord against. It grows to fit: a cord from outlet 3 needs 4 outlets, one to inlet 2
// needs 3 inlets.
TEST_F(Patchline, APlaceholderGrowsTheOutletsAndInletsItsCordsName) {
    ConsoleCapture console;
    t_object *p = make(patcherJson({boxJson("gone", "missing_class", 0, 0), objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                   {cordJson("gone", 3, "dst", 0), cordJson("dst", 0, "gone", 2)}));
    EXPECT_EQ(cordCount(p), 2);
    t_object *gone = jpatcher_getboxbyid(p, gensym("gone"));
    EXPECT_EQ(jbox_countoutlets(gone), 4);
    EXPECT_EQ(jbox_countinlets(gone), 3);
    sendInt(p, "dst", 5); // into the placeholder: taken quietly
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"D:int 5"}));
    EXPECT_FALSE(console.mentions("doesn't understand"));
}

// Nothing is rebuilt between the two sends. Clearing the attribute on the same cord is enough for
// the int to pass, so disabling keeps the connection's ends.
TEST_F(Patchline, ADisabledCordIsConnectedButCarriesNothingUntilEnabled) {
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                   {"{\"patchline\": {\"source\": [\"src\", 0], \"destination\": [\"dst\", 0], "
                                    "\"disabled\": 1}}"}));
    t_object *cord = jpatcher_get_firstline(p);
    sendInt(p, "src", 6);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 6"}));
    EXPECT_NE(entryOf(cord).find("\"disabled\" : 1"), std::string::npos);
    object_attr_setlong(cord, gensym("disabled"), 0);
    sendInt(p, "src", 7);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 7", "D:int 7"}));
}

// The same JSON is loaded twice, first without and then with a class namespace. The first load
// shows that these cords do connect elsewhere, so the silence in the second comes from the
// namespace.
TEST_F(Patchline, CordsOfAVexoPatcherNeverConnect) {
    // Boxes of a class the vexo namespace has, which a cord would connect
    // in any other patcher.
    if (!class_findbyname(gensym("vexo"), gensym("ptest_ui"))) {
        // Copied only when absent, since classes stay registered after a test ends.
        ASSERT_EQ(class_copy(gensym("box"), gensym("ptest_ui"), gensym("vexo"), gensym("ptest_ui")), 0);
    }
    std::string json = patcherJson({boxJson("src", "ptest_ui", 0, 0), boxJson("dst", "ptest_ui", 0, 100)},
                                   {cordJson("src", 0, "dst", 0)});
    t_object *plain = make(json);
    sendInt(plain, "src", 7);
    ASSERT_EQ(patcherLog(), (std::vector<std::string>{"src:int 7", "dst:int 7"})) << "connected elsewhere";
    // The new key is put in front of the existing "fileversion" key, so this depends on
    // patcherJson writing that key.
    json.insert(json.find("\"fileversion\""), "\"classnamespace\": \"vexo\", ");
    t_object *p = make(json);
    ASSERT_NE(p, nullptr);
    // Makes sure the box really has the class and is no placeholder, which would take the int
    // quietly and make the check below pass for the wrong reason.
    ASSERT_EQ(object_classname(jpatcher_getboxbyid(p, gensym("dst"))), gensym("ptest_ui"));
    sendInt(p, "src", 8);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 8"}));
    // The cord is still in the list: it exists and can be saved, it just carries nothing.
    EXPECT_EQ(cordCount(p), 1);
}

TEST_F(Patchline, TheEntryHoldsOnlyWhatDiffersFromTheDefaults) {
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("a", "ptest_obj A", 0, 100),
                                    objectBoxJson("b", "ptest_obj B", 100, 100)},
                                   {cordJson("src", 0, "a", 0)}));
    t_object *cord = jpatcher_get_firstline(p);
    // The whole text is compared, line ends and tabs included, so an extra key would fail. With a
    // single cord on the outlet there is no "order" key either.
    EXPECT_EQ(entryOf(cord), "{\r\n\t\"source\" : [ \"src\", 0 ],\r\n\t\"destination\" : [ \"a\", 0 ]\r\n}\r\n");

    t_jrgba def{};
    jpatcher_get_bgcolor(p, &def);
    t_atom av[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(av + i, 0.8);
    object_attr_setvalueof(cord, gensym("patchlinecolor"), 4, av); // not the default
    EXPECT_NE(entryOf(cord).find("\"color\""), std::string::npos);

    // The arguments for making a cord directly: the patcher, then source id and outlet, then
    // destination id and inlet.
    t_atom a[5];
    atom_setobj(a, p);
    atom_setsym(a + 1, gensym("src"));
    atom_setlong(a + 2, 0);
    atom_setsym(a + 3, gensym("b"));
    atom_setlong(a + 4, 0);
    t_object *second = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, a));
    ASSERT_NE(second, nullptr);
    // Two connections on the outlet: each entry records its place, the
    // rightmost destination first.
    EXPECT_NE(entryOf(second).find("\"order\" : 0"), std::string::npos);
    // The first cord's entry had no "order" before the second was made, so the place is worked out
    // when the entry is written. Box b at x 100 is right of a at x 0, which gives b's cord 0 and
    // a's cord 1.
    EXPECT_NE(entryOf(cord).find("\"order\" : 1"), std::string::npos);
}

// A whole save asks the patcher's "imprint" once for a run of its cords:
// each save still writes every cord's colour while it is on, none but a
// cord with a colour of its own while it is off.
TEST_F(Patchline, ASavesCordsWriteTheirColourWhileThePatchersImprintIsOn) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 0, 100),
                                    objectBoxJson("c", "ptest_obj C", 100, 100)},
                                   {cordJson("a", 0, "b", 0), cordJson("b", 0, "c", 0), cordJson("a", 0, "c", 1)}));
    ASSERT_EQ(cordCount(p), 3);
    // The quotes are part of the search text, so longer keys that merely end in "color" are not
    // counted.
    auto coloursWritten = [](const std::string &saved) {
        int n = 0;
        for (size_t at = saved.find("\"color\""); at != std::string::npos; at = saved.find("\"color\"", at + 1)) ++n;
        return n;
    };
    // The steps run in order on one patcher and each builds on the state left by the last. The
    // cord coloured in the fourth step keeps its colour, yet the fifth expects 3 and not 4, as a
    // cord writes its colour once.
    struct Step {
        const char *what;
        void (*change)(t_object *patcher);
        int colours;
    } steps[] = {
        {"as made", [](t_object *) {}, 0},
        {"imprint on", [](t_object *patcher) { object_attr_setlong(patcher, gensym("imprint"), 1); }, 3},
        {"imprint off", [](t_object *patcher) { object_attr_setlong(patcher, gensym("imprint"), 0); }, 0},
        {"one cord's own colour",
         [](t_object *patcher) {
             t_atom av[4];
             for (int i = 0; i < 4; ++i) atom_setfloat(av + i, 0.8);
             object_attr_setvalueof(jpatcher_get_firstline(patcher), gensym("patchlinecolor"), 4, av);
         },
         1},
        {"imprint on again", [](t_object *patcher) { object_attr_setlong(patcher, gensym("imprint"), 1); }, 3},
    };
    for (const Step &step : steps) {
        step.change(p);
        const std::string saved = writtenJson(p);
        const size_t lines = saved.find("\"lines\"");
        // Counting starts at the "lines" key, which leaves out colours written before it.
        ASSERT_NE(lines, std::string::npos) << step.what;
        EXPECT_EQ(coloursWritten(saved.substr(lines)), step.colours) << step.what;
    }
}

// The capture begins after the patcher is built, so the message can only come from the refused
// call. The int sent afterwards shows that the refusal left the existing connection as it was.
TEST_F(Patchline, CompletingAConnectedCordIsRefused) {
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                   {cordJson("src", 0, "dst", 0)}));
    ConsoleCapture console;
    t_object *cord = jpatcher_get_firstline(p);
    EXPECT_EQ(jpatchline_completeconnection(cord, nullptr, 0, 0), -1);
    EXPECT_TRUE(console.contains("jpatchline_completeconnection: connection already completed."));
    sendInt(p, "src", 9);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 9", "D:int 9"}));
}

// The first argument should be the patcher object. Here it is the number 3, so making the cord
// gives null and a message.
TEST_F(Patchline, ACordWithoutItsPatcherIsRefused) {
    ConsoleCapture console;
    t_atom a;
    atom_setlong(&a, 3);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jpatchline"), 1, &a), nullptr);
    EXPECT_TRUE(console.contains("jpatchline_new: missing patcher"));
}

// Deleting the destination must also clear the source's outlet. The int is sent afterwards to show
// that the source still works and has no receiver left.
TEST_F(Patchline, FreeingABoxTakesItsCordsAlong) {
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("dst", "ptest_obj D", 0, 100)},
                                   {cordJson("src", 0, "dst", 0)}));
    jpatcher_deleteobj(p, jpatcher_getboxbyid(p, gensym("dst")));
    EXPECT_EQ(cordCount(p), 0);
    sendInt(p, "src", 10);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 10"}));
}

TEST_F(Patchline, MakelineJoinsTwoBoxesOnceAndTheViewsHearWhenACordChanges) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), objectBoxJson("b", "ptest_obj B", 0, 100)}, {}));
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    t_object *cord = jpatcher_makeline(p, a, 0, b, 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), a);
    EXPECT_EQ(jpatchline_get_box2(cord), b);
    EXPECT_EQ(jpatcher_findline(p, a, 0, b, 0), cord);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p)->lastline, cord);
    struct Case {
        t_object *patcher, *from, *to;
    };
    // In turn: a connection that exists already, no source box, no destination box, no patcher,
    // and a box given in the patcher's place. All give null, and the count below shows that none
    // left a cord behind.
    const Case refused[] = {{p, a, b}, {p, nullptr, b}, {p, a, nullptr}, {nullptr, a, b}, {a, a, b}};
    for (const Case &c : refused) EXPECT_EQ(jpatcher_makeline(c.patcher, c.from, 0, c.to, 0), nullptr);
    EXPECT_EQ(cordCount(p), 1);

    // The view is added after the cord was made and the log is then cleared, so the one line
    // expected below comes from the notification.
    makeTestView(p);
    clearPatcherLog();
    jpatcher_notifylinechanged(p, cord);
    ASSERT_EQ(patcherLog().size(), 1u);
    // rfind with position 0 tests for a prefix. What follows it in the line is left open.
    EXPECT_EQ(patcherLog()[0].rfind("view:linenotify linechanged", 0), 0u) << patcherLog()[0];
}
