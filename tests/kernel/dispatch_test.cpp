#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/atom_makers.h"
#include "kernel/dispatch.h"
#include "object/liveness.h"
#include "support/console_capture.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// What the probe's methods received.
struct Received {
    int calls = 0;
    std::vector<t_atom_long> longs;
    std::vector<double> floats;
    std::vector<t_symbol *> syms;
    std::vector<void *> objs;
    std::string order; // one letter per argument: l, f, s, o
    t_symbol *selector = nullptr;
    int16_t argc = -1;
};
Received got;

void reset() { got = Received{}; }

struct Probe {
    t_object ob;
};

void *m_l(Probe *, t_atom_long a) {
    ++got.calls;
    got.longs.push_back(a);
    got.order += "l";
    return reinterpret_cast<void *>(7);
}
void *m_f(Probe *, double a) {
    ++got.calls;
    got.floats.push_back(a);
    got.order += "f";
    return nullptr;
}
void *m_s(Probe *, t_symbol *a) {
    ++got.calls;
    got.syms.push_back(a);
    got.order += "s";
    return nullptr;
}
void *m_o(Probe *, t_object *a) {
    ++got.calls;
    got.objs.push_back(a);
    got.order += "o";
    return nullptr;
}
void *m_lf(Probe *, t_atom_long a, double b) {
    ++got.calls;
    got.longs.push_back(a);
    got.floats.push_back(b);
    got.order += "lf";
    return nullptr;
}
void *m_flfl(Probe *, double a, t_atom_long b, double c, t_atom_long d) {
    ++got.calls;
    got.floats = {a, c};
    got.longs = {b, d};
    got.order += "flfl";
    return nullptr;
}
void *m_ffff(Probe *, double a, double b, double c, double d) {
    ++got.calls;
    got.floats = {a, b, c, d};
    got.order += "ffff";
    return nullptr;
}
void *m_l5(Probe *, t_atom_long a, t_atom_long b, t_atom_long c, t_atom_long d, t_atom_long e) {
    ++got.calls;
    got.longs = {a, b, c, d, e};
    return nullptr;
}
void *m_l7(Probe *, t_atom_long a, t_atom_long b, t_atom_long c, t_atom_long d, t_atom_long e, t_atom_long f,
           t_atom_long g) {
    ++got.calls;
    got.longs = {a, b, c, d, e, f, g};
    return nullptr;
}
void *m_none(Probe *) {
    ++got.calls;
    return reinterpret_cast<void *>(3);
}
void *m_gimme(Probe *, t_symbol *s, int16_t argc, t_atom *) {
    ++got.calls;
    got.selector = s;
    got.argc = argc;
    return reinterpret_cast<void *>(5);
}
void *m_gimme64(Probe *, t_symbol *s, t_atom_long argc, t_atom *) {
    ++got.calls;
    got.selector = s;
    got.longs.push_back(argc);
    return nullptr;
}
void *m_int(Probe *, t_atom_long a) {
    ++got.calls;
    got.longs.push_back(a);
    return nullptr;
}
void *m_cant(Probe *) { return reinterpret_cast<void *>(11); }
void *m_wrapped(Probe *, t_atom_long a) {
    ++got.calls;
    got.longs.push_back(a);
    return reinterpret_cast<void *>(12);
}

t_class *probeClass() {
    static t_class *c = [] {
        t_class *k = class_new("dispatch_probe", nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(m_l), "l", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(m_f), "f", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_s), "s", ATOMTYPE_SYM, 0);
        class_addmethod(k, reinterpret_cast<method>(m_o), "o", ATOMTYPE_OBJ, 0);
        class_addmethod(k, reinterpret_cast<method>(m_lf), "lf", ATOMTYPE_LONG, ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_l), "deflong", ATOMTYPE_DEFLONG, 0);
        class_addmethod(k, reinterpret_cast<method>(m_f), "deffloat", ATOMTYPE_DEFFLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_s), "defsym", ATOMTYPE_DEFSYM, 0);
        class_addmethod(k, reinterpret_cast<method>(m_l), "semi", ATOMTYPE_SEMI, 0);
        class_addmethod(k, reinterpret_cast<method>(m_flfl), "flfl", ATOMTYPE_FLOAT, ATOMTYPE_LONG, ATOMTYPE_FLOAT,
                        ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(m_ffff), "ffff", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT,
                        ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_l5), "l5", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG,
                        ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(m_l5), "l4f", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG,
                        ATOMTYPE_LONG, ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_l7), "l7", ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG,
                        ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(m_none), "none", 0);
        class_addmethod(k, reinterpret_cast<method>(m_gimme), "gimme", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(m_gimme64), "gimme64", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(m_int), "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(float_as_int), "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_cant), "cant", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(m_cant), "wrapped", ATOMTYPE_CANT, 0);
        class_addtypedwrapper(k, reinterpret_cast<method>(m_wrapped), "wrapped", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A class that answers everything through "anything".
t_class *catchAllClass() {
    static t_class *c = [] {
        t_class *k = class_new("dispatch_catchall", nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(m_gimme), "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct ProbeObject {
    t_object *x;
    explicit ProbeObject(t_class *c = probeClass()) : x(static_cast<t_object *>(object_alloc(c))) {}
    ~ProbeObject() { freeobject(x); }
};

} // namespace

struct CoercionCase {
    const char *name;
    const char *selector;
    std::vector<t_atom> atoms;
    bool called;
    std::string order;
    std::vector<t_atom_long> longs;
    std::vector<double> floats;
    std::vector<std::string> syms;
    std::string posted; // an expected console text, or empty
};

TEST(Dispatch, CoercesAtomsAgainstDeclaredTypes) {
    const CoercionCase cases[] = {
        {"float to long truncates, long to float widens", "lf", {F(3.7), L(2)}, true, "lf", {3}, {2.0}, {}, ""},
        {"negative float truncates toward zero", "l", {F(-3.7)}, true, "l", {-3}, {}, {}, ""},
        {"long copied whole", "l", {L(INT64_MAX)}, true, "l", {INT64_MAX}, {}, {}, ""},
        {"#-symbol is long 0", "l", {S("#1")}, true, "l", {0}, {}, {}, ""},
        {"#-symbol is float 0", "f", {S("#x")}, true, "f", {}, {0.0}, {}, ""},
        {"symbol copied", "s", {S("abc")}, true, "s", {}, {}, {"abc"}, ""},
        {"deflong defaults to 0", "deflong", {}, true, "l", {0}, {}, {}, ""},
        {"deffloat defaults to 0.0", "deffloat", {}, true, "f", {}, {0.0}, {}, ""},
        {"defsym defaults to the empty symbol", "defsym", {}, true, "s", {}, {}, {""}, ""},
        {"deflong takes a given value", "deflong", {L(9)}, true, "l", {9}, {}, {}, ""},
        {"missing required long", "l", {}, false, "", {}, {}, {}, "missing arguments for message \"l\""},
        {"symbol for long refused", "l", {S("abc")}, false, "", {}, {}, {}, "bad arguments for message \"l\""},
        {"long for symbol refused", "s", {L(1)}, false, "", {}, {}, {}, "bad arguments for message \"s\""},
        {"extra atoms warned, first used", "s", {S("a"), S("b")}, true, "s", {}, {}, {"a"},
         "dispatch_probe: extra arguments for message \"s\""},
        {"unbound symbol for object", "o", {S("dispatch_unbound_name")}, false, "", {}, {}, {},
         "dispatch_unbound_name: no such object"},
        {"uncoercible declared type", "semi", {L(1)}, false, "", {}, {}, {}, "unknown message argument type"},
    };
    ProbeObject p;
    for (const CoercionCase &c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        tessel::test::ConsoleCapture console;
        std::vector<t_atom> atoms = c.atoms;
        typedmess(p.x, gensym(c.selector), int16_t(atoms.size()), atoms.data());
        EXPECT_EQ(got.calls, c.called ? 1 : 0);
        EXPECT_EQ(got.order, c.order);
        EXPECT_EQ(got.longs, c.longs);
        EXPECT_EQ(got.floats, c.floats);
        std::vector<std::string> syms;
        for (t_symbol *s : got.syms) syms.push_back(s->s_name);
        EXPECT_EQ(syms, c.syms);
        if (!c.posted.empty()) EXPECT_TRUE(console.contains(c.posted)) << c.posted;
        else EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    }
}

TEST(Dispatch, SymbolArgumentForObjectTypeIsTheBoundObject) {
    ProbeObject p, target;
    t_symbol *name = gensym("dispatch_bound_target");
    name->s_thing = target.x;
    reset();
    t_atom a = S("dispatch_bound_target");
    typedmess(p.x, gensym("o"), 1, &a);
    ASSERT_EQ(got.objs.size(), 1u);
    EXPECT_EQ(got.objs[0], target.x);

    // A bound value that is not a live object is refused without a call.
    alignas(16) static char garbage[64] = {};
    name->s_thing = garbage;
    reset();
    tessel::test::ConsoleCapture console;
    typedmess(p.x, gensym("o"), 1, &a);
    EXPECT_EQ(got.calls, 0);
    EXPECT_TRUE(console.contains("dispatch_bound_target: garbage object"));
    EXPECT_TRUE(console.contains("bad arguments for message \"o\""));
    name->s_thing = nullptr;
}

TEST(Dispatch, TypedCallersPlaceEveryArgumentMix) {
    ProbeObject p;
    reset();
    t_atom flfl[] = {F(1.5), L(2), F(3.5), L(4)};
    typedmess(p.x, gensym("flfl"), 4, flfl);
    EXPECT_EQ(got.floats, (std::vector<double>{1.5, 3.5}));
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{2, 4}));

    reset();
    t_atom ffff[] = {F(1), F(2), F(3), F(4)};
    typedmess(p.x, gensym("ffff"), 4, ffff);
    EXPECT_EQ(got.floats, (std::vector<double>{1, 2, 3, 4}));

    reset();
    t_atom five[] = {L(1), L(2), L(3), L(4), L(5)};
    typedmess(p.x, gensym("l5"), 5, five);
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{1, 2, 3, 4, 5}));

    reset();
    t_atom seven[] = {L(1), L(2), L(3), L(4), L(5), L(6), L(7)};
    typedmess(p.x, gensym("l7"), 7, seven);
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{1, 2, 3, 4, 5, 6, 7}));

    reset();
    EXPECT_EQ(typedmess(p.x, gensym("none"), 0, nullptr), reinterpret_cast<void *>(3));
    EXPECT_EQ(got.calls, 1);
}

TEST(Dispatch, FiveArgumentsWithAFloatAreRefused) {
    ProbeObject p;
    reset();
    tessel::test::ConsoleCapture console;
    t_atom atoms[] = {L(1), L(2), L(3), L(4), F(5)};
    EXPECT_EQ(typedmess(p.x, gensym("l4f"), 5, atoms), nullptr);
    EXPECT_EQ(got.calls, 0);
    EXPECT_TRUE(console.contains("l4f: 69906: unknown argument combination")); // 0x11112
}

TEST(Dispatch, TypedCallerEntryPointsRefuseUnsupportedCounts) {
    ProbeObject p;
    reset();
    t_atom nine[9];
    for (int i = 0; i < 9; ++i) nine[i] = L(i);
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(typedcall_object(reinterpret_cast<method>(m_l7), p.x, gensym("nine"), 9, nine), nullptr);
    EXPECT_EQ(got.calls, 0);
    EXPECT_TRUE(console.mentions("nine: "));
    EXPECT_TRUE(console.mentions(": unknown argument combination"));
    t_atom one = L(42);
    typedcall_object(reinterpret_cast<method>(m_l), p.x, gensym("l"), 1, &one);
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{42}));
}

TEST(Dispatch, GimmeMethodsReceiveSelectorAndAtoms) {
    ProbeObject p;
    reset();
    t_atom atoms[] = {L(1), S("x")};
    EXPECT_EQ(typedmess(p.x, gensym("gimme"), 2, atoms), reinterpret_cast<void *>(5));
    EXPECT_EQ(got.selector, gensym("gimme"));
    EXPECT_EQ(got.argc, 2);

    // A method that declares the count as a 64-bit integer reads it whole.
    reset();
    typedmess(p.x, gensym("gimme64"), 2, atoms);
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{2}));
    reset();
    object_method_typed(p.x, gensym("gimme64"), 1, atoms, nullptr);
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{1}));
}

TEST(Dispatch, AnythingAnswersUnknownSelectorsUnlessReporting) {
    ProbeObject p(catchAllClass());
    reset();
    EXPECT_EQ(typedmess(p.x, gensym("whatever"), 0, nullptr), reinterpret_cast<void *>(5));
    EXPECT_EQ(got.selector, gensym("whatever"));

    tessel::test::ConsoleCapture console;
    EXPECT_EQ(typedmess_resolve(p.x, gensym("whatever"), 1), nullptr);
    EXPECT_TRUE(console.contains("doesn't understand \"whatever\""));
}

TEST(Dispatch, UnknownSelectorWithoutAnythingIsNotUnderstood) {
    ProbeObject p;
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(typedmess(p.x, gensym("nosuchmessage"), 0, nullptr), nullptr);
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].text, "doesn't understand \"nosuchmessage\"");
    EXPECT_EQ(console.entries()[0].kind, 1);
    EXPECT_EQ(console.entries()[0].object, p.x);
}

TEST(Dispatch, DirectCallMethodsAreServedThroughTheirTypedWrapper) {
    ProbeObject p;
    reset();
    t_atom a = L(8);
    EXPECT_EQ(typedmess(p.x, gensym("wrapped"), 1, &a), reinterpret_cast<void *>(12));
    EXPECT_EQ(got.longs, (std::vector<t_atom_long>{8}));
    t_messlist *m = typedmess_resolve(p.x, gensym("cant"), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_type[0], ATOMTYPE_CANT);
}

TEST(Dispatch, FloatAsIntTruncatesThroughThirtyTwoBits) {
    ProbeObject p;
    const struct {
        double in;
        t_atom_long out;
    } cases[] = {{3.9, 3}, {-3.9, -3}, {0.0, 0}, {2147483647.0, 2147483647}, {3.9e9, INT32_MIN}};
    for (auto c : cases) {
        reset();
        t_atom a = F(c.in);
        typedmess(p.x, gensym("float"), 1, &a);
        ASSERT_EQ(got.longs.size(), 1u) << c.in;
        EXPECT_EQ(got.longs[0], c.out) << c.in;
    }
}

TEST(Dispatch, GetfnFamilyOnMissingSelectors) {
    ProbeObject p;
    tessel::test::ConsoleCapture console;
    EXPECT_EQ(zgetfn(p.x, gensym("missing_sel")), nullptr);
    EXPECT_EQ(egetfn(p.x, gensym("missing_sel")), reinterpret_cast<method>(nullfn));
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    EXPECT_EQ(getfn(p.x, gensym("missing_sel")), reinterpret_cast<method>(nullfn));
    EXPECT_TRUE(console.contains("doesn't understand \"missing_sel\""));
    EXPECT_EQ(nullfn(), nullptr);
    EXPECT_EQ(zgetfn(p.x, gensym("cant")), reinterpret_cast<method>(m_cant));
    EXPECT_EQ(getfn_lookup(p.x, gensym("l")), reinterpret_cast<method>(m_l));
}

TEST(Dispatch, RefusesPointersThatAreNotLiveObjects) {
    // A header with the right magic that object_alloc never made.
    alignas(16) static t_object fake;
    fake.o_messlist = reinterpret_cast<t_messlist *>(&fake);
    fake.o_magic = OBJECT_MAGIC;
    tessel::test::ConsoleCapture console;
    reset();
    EXPECT_EQ(typedmess(&fake, gensym("l"), 0, nullptr), nullptr);
    EXPECT_EQ(typedmess(nullptr, gensym("l"), 0, nullptr), nullptr);
    EXPECT_EQ(got.calls, 0);
    EXPECT_TRUE(console.contains("typedmess: l: corrupt object"));
    EXPECT_EQ(zgetfn(&fake, gensym("l")), reinterpret_cast<method>(nullfn));
    EXPECT_TRUE(console.contains("zgetfn (l): corrupt object"));
    EXPECT_EQ(egetfn(&fake, gensym("l")), reinterpret_cast<method>(nullfn));
    EXPECT_TRUE(console.contains("egetfn (l): corrupt object"));
    EXPECT_EQ(getfn(&fake, gensym("l")), reinterpret_cast<method>(nullfn));
    EXPECT_TRUE(console.contains("getfn (l): corrupt object"));
}

TEST(Dispatch, FreedObjectIsRefusedWithoutReadingItsMemory) {
    // Under the sanitizer build a read of the freed header would be reported.
    auto *x = static_cast<t_object *>(object_alloc(probeClass()));
    freeobject(x);
    tessel::test::ConsoleCapture console;
    reset();
    EXPECT_EQ(typedmess(x, gensym("l"), 0, nullptr), nullptr);
    EXPECT_EQ(got.calls, 0);
    EXPECT_TRUE(console.contains("typedmess: l: corrupt object"));
    EXPECT_FALSE(tessel::object::isLiveObject(x));
}

namespace {
int makerCalls = 0;
void *makerCtor(t_atom_long n) {
    ++makerCalls;
    return reinterpret_cast<void *>(intptr_t(n * 16));
}
} // namespace

TEST(Dispatch, ObjectMakerResultsLandInTheCallingThreadsNewestSlot) {
    using namespace tessel::kernel;
    ASSERT_NE(objectMaker(), nullptr);
    EXPECT_EQ(gensym("#N")->s_thing, objectMaker());
    class_addmethod(objectMakerClass(), reinterpret_cast<method>(makerCtor), "dispatch_maker_ctor", ATOMTYPE_LONG, 0);
    objectMakerMessagesChanged();

    t_atom a = L(2);
    EXPECT_EQ(typedmess(objectMaker(), gensym("dispatch_maker_ctor"), 1, &a), reinterpret_cast<void *>(32));
    EXPECT_EQ(makerCalls, 1);
    EXPECT_EQ(newestObject(), reinterpret_cast<void *>(32));

    void *seenByOther = reinterpret_cast<void *>(1);
    std::thread other([&] {
        seenByOther = newestObject();
        t_atom b = L(5);
        typedmess(objectMaker(), gensym("dispatch_maker_ctor"), 1, &b);
    });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(newestObject(), reinterpret_cast<void *>(32)); // untouched by the other thread
}

TEST(Dispatch, ObjReferenceSelectorsParse) {
    t_symbol *ns = nullptr, *name = nullptr;
    EXPECT_TRUE(tessel::kernel::parseObjReference(gensym("obj:nobox:thing"), &ns, &name));
    EXPECT_EQ(ns, gensym("nobox"));
    EXPECT_EQ(name, gensym("thing"));
    EXPECT_FALSE(tessel::kernel::parseObjReference(gensym("obj:nobox"), &ns, &name));
    EXPECT_FALSE(tessel::kernel::parseObjReference(gensym("obj::x"), &ns, &name));
    EXPECT_FALSE(tessel::kernel::parseObjReference(gensym("thing"), &ns, &name));
}
