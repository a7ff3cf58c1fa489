/*
 * The older entry points are tested against a small class whose methods write what they receive
 * into one shared list of strings. Tests make nodes of that class, send through numbered or
 * text-named inlets and through outlets, and compare the list. The later tests cover event
 * numbers, fixed return values, object making and clocks. The clock test steps time by explicit
 * ticks.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kernel/scheduler.h"
#include "support/console_capture.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "timing_support.h"

using tessel::test::ConsoleCapture;

namespace {

// Shared by all node methods, so a test clears it just before the send it wants to check.
std::vector<std::string> got;

std::string atomsText(t_atom_long ac, t_atom *av) {
    std::string s;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (i) s += " ";
        if (av[i].a_type == ATOMTYPE_SYM) s += av[i].a_w.w_sym->s_name;
        else s += std::to_string(atom_getlong(av + i));
    }
    return s;
}

// The object header comes first, so a pointer to the node is also a pointer to its object.
struct ShimNode {
    t_object ob;
};

void *nodeInt(ShimNode *, t_atom_long n) {
    got.push_back("int " + std::to_string(n));
    return nullptr;
}
void *nodeFloat(ShimNode *, double f) {
    // Tenths as a whole number keep the text short and exact: 2.5 is recorded as "float 25".
    got.push_back("float " + std::to_string(int(f * 10)));
    return nullptr;
}
void *nodeIn9(ShimNode *, t_atom_long n) {
    got.push_back("in9 " + std::to_string(n));
    return nullptr;
}
void *nodeList(ShimNode *, t_symbol *s, t_atom_long ac, t_atom *av) {
    // The space is added even when there are no atoms, so a bare "go" is recorded as "go " with a
    // trailing space.
    got.push_back(std::string(s->s_name) + " " + atomsText(ac, av));
    return nullptr;
}

t_class *shimNodeClass() {
    // A function-local static runs its initializer once, so the class is built and registered on
    // first use and shared afterwards.
    static t_class *c = [] {
        t_class *k = class_new("legacy_shims_node", nullptr, nullptr, int32_t(sizeof(ShimNode)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(nodeInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(nodeFloat), "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(nodeIn9), "in9", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(nodeList), "list", ATOMTYPE_GIMME, 0);
        // The same function serves list and anything. The symbol it receives tells the two apart
        // in the recorded text.
        class_addmethod(k, reinterpret_cast<method>(nodeList), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

ShimNode *newShimNode() { return static_cast<ShimNode *>(object_alloc(shimNodeClass())); }

} // namespace

TEST(LegacyShims, NumberedInletsOutOfRangeAreReported) {
    ShimNode *x = newShimNode();
    ConsoleCapture console;
    // Both 10 and 0 lie outside the accepted numbers and give null plus a console message, while 9
    // below is accepted and leads to the in9 method.
    EXPECT_EQ(intin(x, 10), nullptr);
    EXPECT_EQ(floatin(x, 0), nullptr);
    EXPECT_TRUE(console.contains("- external object error:"));
    EXPECT_TRUE(console.contains("inlet 10 out of range"));
    EXPECT_TRUE(console.contains("inlet 0 out of range"));
    t_inlet *in9 = intin(x, 9);
    ASSERT_NE(in9, nullptr);
    got.clear();
    typedmess(reinterpret_cast<t_object *>(in9), gensym("int"), 1, [] {
        // Static, because the pointer is used after the lambda has returned.
        static t_atom a;
        atom_setlong(&a, 4);
        return &a;
    }());
    EXPECT_EQ(got, std::vector<std::string>{"in9 4"});
    freeobject(&x->ob);
}

TEST(LegacyShims, AnInletByTextMapsToTheOwnersMethod) {
    ShimNode *x = newShimNode();
    t_inlet *in = inlet_new(x, "int");
    ASSERT_NE(in, nullptr);
    got.clear();
    t_atom a;
    atom_setlong(&a, 3);
    typedmess(reinterpret_cast<t_object *>(in), gensym("int"), 1, &a);
    EXPECT_EQ(got, std::vector<std::string>{"int 3"});
    // A null text still makes an inlet. The count of 3 is the owner itself plus the two inlets
    // made here.
    EXPECT_NE(inlet_new(x, nullptr), nullptr);
    EXPECT_EQ(inlet_count(x), 3);
    freeobject(&x->ob);
}

TEST(LegacyShims, OutletAtomsSendTheMessageTheAtomsMake) {
    ShimNode *owner = newShimNode();
    ShimNode *r = newShimNode();
    t_outlet *o = outlet_new(owner, nullptr);
    ASSERT_NE(o, nullptr);
    outlet_add(o, r);
    EXPECT_NE(bangout(owner), nullptr);
    // One is the outlet made above, the other the one from bangout.
    EXPECT_EQ(outlet_count(owner), 2);

    struct Case {
        const char *text;
        // A leading symbol names the message and the rest are its arguments. Several atoms
        // starting with a number become a list, and a lone number an int or float by its own type.
        std::string expect;
    } cases[] = {
        {"go", "go "}, {"1 2", "list 1 2"}, {"set 5", "set 5"}, {"6", "int 6"}, {"2.5", "float 25"},
    };
    for (const Case &c : cases) {
        got.clear();
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, c.text);
        outlet_atoms(o, int16_t(ac), av);
        // The parser hands back an array through av, which is reset to null each round, so it has
        // to be released each round too.
        sysmem_freeptr(av);
        ASSERT_EQ(got.size(), 1u) << c.text;
        EXPECT_EQ(got[0], c.expect) << c.text;
    }
    got.clear();
    t_atom obj[2];
    atom_setobj(obj, r);
    atom_setlong(obj + 1, 1);
    // The result is a number carried in a pointer, not an address to follow. A lone object atom
    // gives its type number, an object followed by another atom gives one less, and no atoms give
    // null. In none of these cases is a message sent.
    EXPECT_EQ(outlet_atoms(o, 1, obj), reinterpret_cast<void *>(intptr_t(ATOMTYPE_OBJ)));
    EXPECT_EQ(outlet_atoms(o, 2, obj), reinterpret_cast<void *>(intptr_t(ATOMTYPE_OBJ - 1)));
    EXPECT_EQ(outlet_atoms(o, 0, obj), nullptr);
    EXPECT_TRUE(got.empty());
    // The receiver is disconnected before either node is freed.
    outlet_rm(o, r);
    freeobject(&owner->ob);
    freeobject(&r->ob);
}

TEST(LegacyShims, EventNumbersAreCountedPerKindOfThread) {
    int32_t before = evnum_get();
    int32_t other = 0, otherAfter = 0;
    std::thread worker([&] {
        other = evnum_get();
        evnum_incr();
        otherAfter = evnum_get();
    });
    // The join also makes the worker's two plain variables ready to be read here.
    worker.join();
    EXPECT_GE(other, 100000);
    EXPECT_GT(otherAfter, other);
    EXPECT_LT(before, 100000);
    // Filled first, so that the null below can only come from evnum_incr, which clears this
    // binding when called on this thread.
    gensym("")->s_thing = gensym("legacy_shims_bound");
    evnum_incr();
    EXPECT_EQ(gensym("")->s_thing, nullptr);
    EXPECT_GT(evnum_get(), before);
}

TEST(LegacyShims, FixedValues) {
    EXPECT_EQ(getexttime(), 0);
    EXPECT_EQ(clock_getextfmt(), 0);
    EXPECT_EQ(lockout_set(7), 0);
    // Start-up made the application folder the default path, and set the
    // runtime's version word (not standalone).
    EXPECT_EQ(defvolume(), path_getdefault());
    EXPECT_EQ(tesselversion(), 0x0735);
}

TEST(LegacyShims, OlderObjectsComeFromTheirHandleOrTheMaker) {
    EXPECT_EQ(newobject(nullptr), nullptr); // no class is being declared
    // An unknown class name gives null instead of an object.
    EXPECT_EQ(newinstance(gensym("legacy_shims_no_such_class"), 0, nullptr), nullptr);
}

namespace {
std::vector<double> ranAt;
void *recordRun(void *) {
    // Records the scheduler's time during the run, which the test compares with the time it ticked
    // to.
    ranAt.push_back(tessel_clock_gettime());
    return nullptr;
}
using LegacyClocks = tessel::test::TakeoverFixture;
} // namespace

TEST_F(LegacyClocks, ClocksInThirtyTwoBitTimes) {
    t_clock *c = clock_new(nullptr, reinterpret_cast<method>(recordRun));
    ranAt.clear();
    tick(100);
    // An absolute time: the tick at 120 is too early, and the one at 130 runs the clock exactly
    // once.
    clock_xset(c, 130);
    tick(120);
    EXPECT_TRUE(ranAt.empty());
    tick(130);
    ASSERT_EQ(ranAt.size(), 1u);
    EXPECT_DOUBLE_EQ(ranAt[0], 130);

    clock_xdelay(c, 20);
    // The delay would have come due well before the tick at 200, so an unchanged count shows that
    // the clock was cancelled.
    clock_xunset(c);
    tick(200);
    EXPECT_EQ(ranAt.size(), 1u);

    // A negative delay counts as none. It is set on the driver thread, where
    // the time is that of the pass at 200; on the main thread the real time
    // since that pass would count, and a descheduled test would miss it.
    onDriver([&] { clock_xdelay(c, -50); });
    // The same time as the previous tick, so only a clock due at once, with -50 taken as 0, can
    // run in this pass.
    tick(200);
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_DOUBLE_EQ(ranAt[1], 200);
    // Between passes the time moves on in real time: each reading is taken
    // between two of tessel_clock_gettime, and only compared when those two
    // agree (no step of the time fell between them).
    bool compared = false;
    for (int attempt = 0; attempt < 100 && !compared; ++attempt) {
        double before = tessel_clock_gettime();
        int32_t whole = gettime(), sched = getschedtime();
        double forObject = gettime_forobject(nullptr);
        // Time moved during the readings, so they cannot be compared and the next attempt starts
        // over.
        if (tessel_clock_gettime() != before) continue;
        EXPECT_EQ(whole, int32_t(before));
        EXPECT_EQ(sched, whole);
        EXPECT_DOUBLE_EQ(forObject, before);
        compared = true;
    }
    // Without this check the test would pass even if all 100 attempts were skipped and nothing had
    // been compared.
    EXPECT_TRUE(compared);
    freeobject(reinterpret_cast<t_object *>(c));
}
