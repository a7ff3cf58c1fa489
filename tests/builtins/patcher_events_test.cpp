// loadbang, closebang, freebang and active, and the load-bang queue that
// serves patchers made while loading is suspended.
#include <gtest/gtest.h>

#include "builtins/loadbang_queue.h"
#include "builtins_support.h"
#include "platform/key_state.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/compat.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// Builds small patchers by hand and watches which of their boxes fire, and in what order, through
// the probe log. A reportingPatcher turns its loadbang into a line such as "a0: bang", and the
// "bholder" class wraps one so that it counts as a subpatcher of the patcher its box is in. The
// load-bang queue, the keyboard query and the run option are shared by the whole process, so the
// PatcherEvents fixture puts them back around each test. The queue tests make their patchers
// first, empty the queue, then queue them in a known order.
t_object *newPatcher() {
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
}

// The "connect" message takes its four atoms in this order: source box, outlet, destination box,
// inlet.
void cord(t_object *p, t_object *from, int outlet, t_object *to, int inlet) {
    t_atom av[4];
    atom_setobj(av, from);
    atom_setlong(av + 1, outlet);
    atom_setobj(av + 2, to);
    atom_setlong(av + 3, inlet);
    object_method_typed(p, gensym("connect"), 4, av, nullptr);
}

// A patcher whose loadbang reports to a probe of the label.
t_object *reportingPatcher(const std::string &label) {
    t_object *p = newPatcher();
    t_object *lb = newobject_fromboxtext(p, "loadbang");
    // The label leads the probe's log line, followed by the inlet number: label "a" logs "a0:
    // bang".
    t_object *probe = newobject_fromboxtext(p, ("bprobe " + label + " 1 1").c_str());
    cord(p, lb, 0, probe, 0);
    return p;
}

// An object that holds a reporting subpatcher ("bholder <label>").
struct Holder {
    // The object header has to come first, since the same pointer is used as a t_object and as a
    // Holder.
    t_object ob;
    void *obex;
    // Owned by the holder: made in holderNew and freed in holderFree.
    t_object *patcher;
};
t_class *holderClass = nullptr;

void *holderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *h = static_cast<Holder *>(object_alloc(holderClass));
    if (!h) return nullptr;
    // Making the inner patcher may change what "#P" and "#B" are bound to. Both are kept here and
    // put back afterwards, so that the outer patcher, still busy making this box, finds its own
    // bindings again.
    void *outer = gensym("#P")->s_thing, *outerBox = gensym("#B")->s_thing;
    h->patcher = reportingPatcher(argc > 0 ? atom_getsym(argv)->s_name : "inner");
    gensym("#P")->s_thing = outer;
    gensym("#B")->s_thing = outerBox;
    return h;
}
void holderFree(Holder *h) { object_free(h->patcher); }
// Answers the one subpatcher at index 0 and null for any other index. This is how a loadbang sent
// to the outer patcher can reach the inner one.
void *holderSubpatcher(Holder *h, t_atom_long index, void *) { return index == 0 ? h->patcher : nullptr; }

void registerHolder() {
    // Runs from SetUp before every test of the fixture, but the class may be registered just once
    // per process.
    if (holderClass) return;
    holderClass = class_new("bholder", reinterpret_cast<method>(holderNew), reinterpret_cast<method>(holderFree),
                            int32_t(sizeof(Holder)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(holderClass, int32_t(offsetof(Holder, obex)));
    // ATOMTYPE_CANT keeps the method for direct calls from code, as it takes and returns raw
    // pointers and no atoms.
    class_addmethod(holderClass, reinterpret_cast<method>(holderSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), holderClass);
}

// Stands for both keys at once. It lives outside the fixture because heldKeys is a plain function
// without arguments.
bool ctrlShift = false;
tessel::platform::KeyboardState heldKeys() {
    tessel::platform::KeyboardState k;
    k.ctrl = k.shift = ctrlShift;
    return k;
}

class PatcherEvents : public BuiltinRig {
protected:
    void SetUp() override {
        BuiltinRig::SetUp();
        registerHolder();
        loadbang_clearqueue();
        tessel::platform::setKeyboardStateQuery(heldKeys);
    }
    void TearDown() override {
        // The fake keyboard, the option and the queue are reset before the base class tears down,
        // or held keys could silence loadbangs in later tests.
        tessel::platform::setKeyboardStateQuery(nullptr);
        ctrlShift = false;
        noloadbangdisable_set(0);
        loadbang_clearqueue();
        BuiltinRig::TearDown();
    }
};

TEST_F(PatcherEvents, ASubpatcherGetsItsLoadbangBeforeItsParent) {
    ASSERT_TRUE(rig("loadbang"));
    // The holder is made after the outer loadbang and still has to report first, so the order
    // tested is depth and not the order of making.
    ASSERT_NE(box("bholder inner"), nullptr);
    loadbang_sendtopatcher(patcher);
    EXPECT_EQ(probeLog(), (Lines{"inner0: bang", "sink0: bang"}));
}

TEST_F(PatcherEvents, CtrlAndShiftSilenceTheLoadbangUnlessTheRunOptionSaysOtherwise) {
    ASSERT_TRUE(rig("loadbang"));
    ctrlShift = true;
    tessel::test::sendTo(objectOf(tested), "loadbang");
    EXPECT_TRUE(out().empty());
    object_method(objectOf(tested), gensym("dblclick"));
    EXPECT_EQ(out(), (Lines{"0: bang"})) << "a double click fires it in any case";
    // With the option at 1 the held keys no longer count, and the same message that was silent
    // above now fires.
    noloadbangdisable_set(1);
    tessel::test::sendTo(objectOf(tested), "loadbang");
    EXPECT_EQ(out(), (Lines{"0: bang"}));
    in(0, "bang");
    EXPECT_EQ(out(), (Lines{"0: bang"}));
}

TEST_F(PatcherEvents, ClosebangAndActiveReportTheirEvents) {
    ASSERT_TRUE(rig("closebang"));
    jpatcher_closebang(patcher);
    EXPECT_EQ(out(), (Lines{"0: bang"}));
    t_object *active = box("active");
    t_object *probe = box("bprobe act 1 1");
    connect(active, 0, probe, 0);
    // Any nonzero value is sent on as 1: int 5 comes out as int 1, and int 0 as int 0.
    tessel::test::sendTo(objectOf(active), "int 5");
    tessel::test::sendTo(objectOf(active), "int 0");
    EXPECT_EQ(probeLog(), (Lines{"act0: int 1", "act0: int 0"}));
}

TEST_F(PatcherEvents, FreebangFiresBeforeTheBoxesGoAndAnswersNoBang) {
    t_object *p = newPatcher();
    t_object *fb = newobject_fromboxtext(p, "freebang");
    t_object *probe = newobject_fromboxtext(p, "bprobe freed 1 1");
    cord(p, fb, 0, probe, 0);
    // The probe sits in the patcher being freed. It can log the bang just because freebang fires
    // while the boxes and their cords still exist.
    object_free(p);
    EXPECT_EQ(probeLog(), (Lines{"freed0: bang"}));
}

TEST_F(PatcherEvents, PatchersQueuedWhileSuspendedGetLoadbangThenCleanInTheirOrder) {
    loadbang_suspend();
    t_object *a = reportingPatcher("a"), *b = reportingPatcher("b"), *c = reportingPatcher("c");
    // Drops whatever making the three patchers put in the queue, so that the order checked is that
    // of the explicit calls below.
    loadbang_clearqueue();
    for (t_object *p : {a, b, c}) loadbang_queueobject(p);
    // Marks the first patcher changed beforehand; otherwise reading 0 at the end would prove
    // nothing.
    object_attr_setlong(a, gensym("dirty"), 1);
    loadbang_resume();
    EXPECT_EQ(probeLog(), (Lines{"a0: bang", "b0: bang", "c0: bang"}));
    EXPECT_EQ(object_attr_getlong(a, gensym("dirty")), 0) << "each is sent clean after its loadbang";
    for (t_object *p : {a, b, c}) object_free(p);
}

TEST_F(PatcherEvents, RemovingFromTheQueueKeepsTheRestOfTheChain) {
    struct Case {
        // The four values cover the head, the middle and the end of the chain, and an object that
        // isn't in it. With 1, b is taken out and a and c are heard.
        int removed; // index into the three patchers, 3: one that is not queued
        Lines heard;
    } const cases[] = {{0, {"b0: bang", "c0: bang"}}, {1, {"a0: bang", "c0: bang"}}, {2, {"a0: bang", "b0: bang"}},
                       {3, {"a0: bang", "b0: bang", "c0: bang"}}};
    for (const Case &k : cases) {
        t_object *ps[4] = {reportingPatcher("a"), reportingPatcher("b"), reportingPatcher("c"), reportingPatcher("x")};
        loadbang_clearqueue();
        // The fourth patcher, x, is left out on purpose: removing it must change nothing.
        for (int i = 0; i < 3; ++i) loadbang_queueobject(ps[i]);
        loadbang_removefromqueue(ps[k.removed]);
        // Clears lines of the previous case, so that the log holds what this dequeue sends and
        // nothing else.
        probeLog().clear();
        loadbang_dequeue();
        EXPECT_EQ(probeLog(), k.heard) << k.removed;
        for (t_object *p : ps) object_free(p);
    }
}

} // namespace
