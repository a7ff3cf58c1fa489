// A box deleted by "script delete" while its own object is still sending:
// a trigger that deletes itself from its right outlet, and the other classes
// that send from several outlets. The box is gone from the patcher at once
// (no name, no cords) and freed once every send has returned.
#include <gtest/gtest.h>

#include <string>

#include "builtins_support.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::test::BuiltinRig;
using tessel::test::Lines;
using tessel::test::probeLog;

namespace {

// "sdel_say": any message that reaches it sends "script delete victim" out
// of its outlet (into a thispatcher).
struct Sayer {
    t_object ob;
    void *obex;
    t_outlet *out;
};
t_class *sayerClass = nullptr;

void *sayerNew() {
    auto *x = static_cast<Sayer *>(object_alloc(sayerClass));
    if (x) x->out = outlet_new_sym(x, nullptr);
    return x;
}

void sayerAnything(Sayer *x, t_symbol *, t_atom_long, t_atom *) {
    t_atom av[2];
    atom_setsym(av, gensym("delete"));
    atom_setsym(av + 1, gensym("victim"));
    outlet_anything(x->out, gensym("script"), 2, av);
}

void sayerInt(Sayer *x, t_atom_long) { sayerAnything(x, nullptr, 0, nullptr); }

void registerSayer() {
    if (sayerClass) return;
    t_class *c = class_new("sdel_say", reinterpret_cast<method>(sayerNew), nullptr, int32_t(sizeof(Sayer)), nullptr, 0);
    class_obexoffset_set(c, int32_t(offsetof(Sayer, obex)));
    class_addmethod(c, reinterpret_cast<method>(sayerAnything), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(sayerInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(sayerAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(sayerAnything), "list", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    sayerClass = c;
}

struct DeleteCase {
    const char *box;     // the box that deletes itself
    const char *input;   // what starts it
    int deletingOutlet;  // the outlet that reaches the sayer
    int laterOutlet;     // an outlet that sends after that one
};

class ScriptDelete : public BuiltinRig, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ScriptDelete, TheSendingBoxGoesAtOnceAndIsFreedWhenItsSendReturns) {
    const DeleteCase &c = GetParam();
    registerSayer();
    t_object *victim = box(c.box);
    ASSERT_NE(victim, nullptr) << c.box;
    object_attr_setsym(victim, gensym("varname"), gensym("victim"));
    t_object *source = box("bprobe src 1 1"), *sink = box("bprobe sink 1 1");
    t_object *sayer = box("sdel_say"), *tp = box("thispatcher");
    ASSERT_TRUE(sayer && tp);
    connect(source, 0, victim, 0);
    connect(victim, c.deletingOutlet, sayer, 0);
    connect(sayer, 0, tp, 0);
    connect(victim, c.laterOutlet, sink, 0);
    const t_atom_long boxes = jpatcher_get_count(patcher);
    probeLog().clear();
    tessel::test::probeSend(objectOf(source), 0, c.input);
    EXPECT_EQ(jpatcher_getnamedbox(patcher, gensym("victim")), nullptr) << c.box;
    EXPECT_EQ(probeLog(), Lines{}) << c.box << ": its cords went with the delete";
    tessel::test::drainQueue();
    EXPECT_EQ(jpatcher_get_count(patcher), boxes - 1) << c.box;
}

const DeleteCase kDeleteCases[] = {
    {"t b b", "bang", 1, 0},
    {"t i b i", "int 3", 1, 0},
    {"b 3", "bang", 2, 0},
    {"change", "int 5", 1, 0},
    {"unpack 0 0", "list 1 2", 1, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, ScriptDelete, ::testing::ValuesIn(kDeleteCases));

} // namespace
