/*
 * Messages, connections and lists are driven through inlets here, and the outcome is read back as
 * text. The fixture makes named nodes. What they receive appears in a shared event log as strings
 * such as "owner:in1 5", and the tests compare the whole log with the expected sequence, so an
 * extra, missing or reordered delivery fails. Refusals are checked through captured console text.
 * Other tests look at the order of an owner's inlet list and at the obex that sits at the head of
 * that list while inlets come and go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kernel/connection.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "kernel/patch_node.h"
#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"

#include "tests/support/atom_makers.h"

using namespace tessel::test;

namespace {

class Inlets : public ::testing::Test {
protected:
    // The log is one object shared by all tests of the program, so events left by an earlier test
    // would break the exact comparisons.
    void SetUp() override { EventLog::get().clear(); }
    void TearDown() override {
        // Nodes go in the order they were made. In the connection tests the receiver is made
        // first, so it is freed while a sender's outlet may still be connected to it. The reclaim
        // call comes once, after the last node.
        for (Node *n : made_) freeNode(n);
        tessel::kernel::reclaimRetired();
    }
    // Each node made here is remembered in made_ and freed by TearDown, so a test must not free
    // one itself.
    Node *node(const char *name, NodeKind kind = kFullNode, const char *outletType = "none") {
        Node *n = makeNode(name, kind, outletType);
        made_.push_back(n);
        return n;
    }
    std::vector<Node *> made_;
};

// One message to an inlet of a given type mapped to a selector.
struct InletCase {
    const char *type;     // null: untyped
    const char *selector; // the receiver's method
    const char *message;
    t_atom arg;
    // Rows with a count of 0 leave the atom empty. The test still passes its address, and only the
    // count says that there are no arguments.
    int argc;
    const char *expectedEvent;   // null: nothing delivered
    const char *expectedConsole; // null: nothing posted
};

class InletMessages : public Inlets, public ::testing::WithParamInterface<InletCase> {};

TEST_P(InletMessages, AreCheckedAgainstTheInletsType) {
    const InletCase &c = GetParam();
    Node *owner = node("owner");
    // The owner is both the object the inlet belongs to and the one its messages go to. A null
    // type or selector is handed on as a null symbol, not as a symbol made from text.
    t_inlet *in = inlet_new_sym(owner, owner, c.type ? gensym(c.type) : nullptr,
                                c.selector ? gensym(c.selector) : nullptr);
    ConsoleCapture console;
    // The parameter is const, while the call needs a pointer to a modifiable atom, hence the copy.
    t_atom arg = c.arg;
    // The message goes to the inlet itself, cast to an object, so that the inlet's own type check
    // runs before the owner sees anything.
    typedmess(reinterpret_cast<t_object *>(in), gensym(c.message), int16_t(c.argc), &arg);
    std::vector<std::string> expected;
    // With a null expectedEvent the vector stays empty, and the comparison then shows that nothing
    // was delivered.
    if (c.expectedEvent) expected.push_back(c.expectedEvent);
    EXPECT_EQ(events(), expected);
    if (c.expectedConsole) EXPECT_TRUE(console.contains(c.expectedConsole)) << console.texts().size();
    else EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

// Numbers are converted to the inlet's type by cutting towards zero: 2.9 arrives at an int inlet
// as 2, and -2.9 as -2, not -3. A typed inlet calls its mapped selector, whereas an untyped one
// passes the message on under its own name. An int inlet refuses a list even when it holds a
// single int.
INSTANTIATE_TEST_SUITE_P(
    TypeChecks, InletMessages,
    ::testing::Values(
        InletCase{"int", "in1", "int", longAtom(5), 1, "owner:in1 5", nullptr},
        InletCase{"int", "in1", "float", floatAtom(2.9), 1, "owner:in1 2", nullptr},
        InletCase{"int", "in1", "float", floatAtom(-2.9), 1, "owner:in1 -2", nullptr},
        InletCase{"float", "ft1", "int", longAtom(2), 1, "owner:ft1 2", nullptr},
        InletCase{"float", "ft1", "float", floatAtom(0.5), 1, "owner:ft1 0.5", nullptr},
        InletCase{"int", "in1", "bang", {}, 0, nullptr, "inlet: bang: wrong message int"},
        InletCase{"bang", "bang", "int", longAtom(1), 1, nullptr, "inlet: int: wrong message or type bang"},
        InletCase{"bang", "bang", "float", floatAtom(1), 1, nullptr, "inlet: float: wrong message or type bang"},
        InletCase{"int", "in1", "list", longAtom(1), 1, nullptr, "inlet: list: wrong message or type"},
        InletCase{"int", "in1", "foo", longAtom(1), 1, nullptr, "inlet: wrong message or type"},
        InletCase{"list", "list", "list", longAtom(3), 1, "owner:list 3", nullptr},
        InletCase{"foo", "anything", "foo", longAtom(3), 1, "owner:foo 3", nullptr},
        InletCase{nullptr, nullptr, "bang", {}, 0, "owner:bang", nullptr},
        InletCase{nullptr, nullptr, "int", longAtom(7), 1, "owner:int 7", nullptr},
        InletCase{nullptr, nullptr, "float", floatAtom(1.5), 1, "owner:float 1.5", nullptr},
        InletCase{nullptr, nullptr, "set", longAtom(7), 1, nullptr, "missing arguments for message \"set\""},
        InletCase{nullptr, nullptr, "bar", symAtom("baz"), 1, "owner:bar baz", nullptr}));

struct CheckinCase {
    const char *inletType;
    const char *outletType;
    bool compatible;
};

class InletCheckin : public Inlets, public ::testing::WithParamInterface<CheckinCase> {};

TEST_P(InletCheckin, DecidesWhichOutletsMayConnect) {
    const CheckinCase &c = GetParam();
    Node *owner = node("owner");
    Node *sender = node("sender", kFullNode, c.outletType);
    // The selector is in1 whatever the type, which does no harm because no message is sent in this
    // test.
    t_inlet *in = inlet_new_sym(owner, owner, c.inletType ? gensym(c.inletType) : nullptr, gensym("in1"));
    EXPECT_EQ(outlet_canadd(sender->out, in), c.compatible ? 1 : 0);
}

// The relation is not symmetric: an int inlet takes a list outlet, but a list inlet refuses an int
// outlet. Int and float accept each other, and an untyped inlet takes even bang.
INSTANTIATE_TEST_SUITE_P(Pairs, InletCheckin,
                         ::testing::Values(CheckinCase{nullptr, "bang", true}, CheckinCase{"int", "int", true},
                                           CheckinCase{"int", "float", true}, CheckinCase{"float", "int", true},
                                           CheckinCase{"int", "list", true}, CheckinCase{"float", "list", true},
                                           CheckinCase{"int", "bang", false}, CheckinCase{"list", "int", false},
                                           CheckinCase{"bang", "float", false}));

TEST_F(Inlets, AnOutletConnectedToATypedInletReachesTheMappedMethod) {
    Node *owner = node("owner");
    Node *sender = node("sender", kFullNode, "float");
    t_inlet *in = inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    // Here 0 means connected and 1 refused, the reverse of outlet_canadd, which answers 1 for a
    // compatible pair.
    ASSERT_EQ(outlet_add(sender->out, in), 0);
    outlet_float(sender->out, 3.7);
    EXPECT_EQ(events(), (std::vector<std::string>{"owner:in1 3"}));
}

TEST_F(Inlets, ARefusedConnectionNamesBothClassesAndTheType) {
    Node *owner = node("owner");
    Node *sender = node("sender", kFullNode, "bang");
    t_inlet *in = inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    ConsoleCapture console;
    EXPECT_EQ(outlet_add(sender->out, in), 1);
    // The receiving end is reported by the class of the inlet's owner, not as an inlet. Both nodes
    // are of the same class, so the name appears twice.
    EXPECT_TRUE(console.contains("can't connect (patch_node) to (patch_node)"));
    EXPECT_TRUE(console.contains("(doesn't match \"bang\")"));
}

TEST_F(Inlets, AListToAnObjectWithoutAListMethodIsSpreadOverItsInlets) {
    Node *owner = node("owner", kPlainNode);
    // Made right to left: the first inlet of the list takes ft1.
    inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    inlet_new_sym(owner, owner, gensym("float"), gensym("ft1"));
    // The atoms are dealt out from the left: 4 to the owner, 2.5 to ft1 and "x" to the int inlet,
    // which delivers nothing for a symbol. Delivery runs from right to left, so the owner's int
    // comes last in the log.
    t_atom av[3] = {longAtom(4), floatAtom(2.5), symAtom("x")};
    stdlist(&owner->ob, gensym("list"), 3, av);
    EXPECT_EQ(events(), (std::vector<std::string>{"owner:ft1 2.5", "owner:int 4"}));
}

TEST_F(Inlets, AListOfMoreAtomsThanInletsStopsAtTheLastInlet) {
    Node *owner = node("owner", kPlainNode);
    inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    t_atom av[3] = {floatAtom(1.5), longAtom(2), longAtom(3)};
    Node *sender = node("sender", kFullNode, "list");
    // The connection goes to the owner itself, its leftmost inlet. Of the atoms 1.5, 2 and 3, the
    // owner gets the first, in1 the second, and the third is dropped because no inlet is left.
    ASSERT_EQ(outlet_add(sender->out, owner), 0);
    outlet_list(sender->out, gensym("list"), 3, av);
    outlet_list(sender->out, gensym("list"), 0, av); // nothing
    EXPECT_EQ(events(), (std::vector<std::string>{"owner:in1 2", "owner:float 1.5"}));
}

TEST_F(Inlets, NthAndCountStartWithTheOwnerItself) {
    Node *owner = node("owner");
    // inlet_new_sym puts an inlet in front of the existing ones, so left ends up before right. The
    // append goes to the end and the insertion lands directly behind left, giving owner, left,
    // between, right, tail. Index 0 is the owner, hence a count of 5 for four inlets and null at
    // index 5.
    t_inlet *right = inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    t_inlet *left = inlet_new_sym(owner, owner, gensym("float"), gensym("ft1"));
    t_inlet *tail = inlet_append(owner, owner, nullptr, nullptr);
    t_inlet *between = inlet_insert_after(owner, owner, nullptr, nullptr, left);
    EXPECT_EQ(inlet_count(owner), 5);
    EXPECT_EQ(inlet_nth(owner, 0), owner);
    EXPECT_EQ(inlet_nth(owner, 1), left);
    EXPECT_EQ(inlet_nth(owner, 2), between);
    EXPECT_EQ(inlet_nth(owner, 3), right);
    EXPECT_EQ(inlet_nth(owner, 4), tail);
    EXPECT_EQ(inlet_nth(owner, 5), nullptr);
}

TEST_F(Inlets, ANewInletTakesOverTheObexOfTheContainer) {
    Node *stranger = node("stranger");
    t_inlet *elsewhere = inlet_new_sym(stranger, stranger, nullptr, nullptr);
    for (int how : {0, 1, 2}) {
        Node *owner = node("owner");
        Node *value = node("value");
        object_obex_store(owner, gensym("kept"), value);
        // Without inlets, the stored value lives in a container that occupies o_inlet, the head of
        // the inlet list. Counting and indexing must skip it, or the owner would seem to have a
        // second inlet.
        ASSERT_TRUE(tessel::kernel::isObexContainer(owner->ob.o_inlet));
        EXPECT_EQ(inlet_count(owner), 1) << "the owner is still its leftmost inlet";
        EXPECT_EQ(inlet_nth(owner, 1), nullptr);
        ConsoleCapture console;
        // In the third round the inlet to insert after belongs to another owner, so it is not in
        // this list. The new inlet must still become the head, without a console message.
        t_inlet *in = how == 0   ? inlet_new_sym(owner, owner, nullptr, nullptr)
                      : how == 1 ? inlet_append(owner, owner, nullptr, nullptr)
                                 : inlet_insert_after(owner, owner, nullptr, nullptr, elsewhere);
        EXPECT_THAT(console.texts(), ::testing::IsEmpty());
        EXPECT_EQ(owner->ob.o_inlet, in);
        EXPECT_EQ(inlet_count(owner), 2);
        void *found = nullptr;
        object_obex_lookup(owner, gensym("kept"), &found);
        EXPECT_EQ(found, value);
        // The value is also in made_ and is freed by the fixture, so it is taken out of the obex
        // before the owner goes.
        object_obex_chuck(owner, gensym("kept"));
    }
}

TEST_F(Inlets, DeletingTheLastInletHandsTheObexToANewContainer) {
    Node *owner = node("owner");
    Node *value = node("value");
    t_inlet *second = inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    t_inlet *first = inlet_new_sym(owner, owner, gensym("float"), gensym("ft1"));
    object_obex_store(owner, gensym("kept"), value);
    // The obex hangs on the first inlet. Deleting that one moves it to second, and deleting
    // second, the last, moves it to a fresh container, with the stored value still found at the
    // end.
    ASSERT_NE(first->obex, nullptr);
    inlet_delete(first);
    EXPECT_EQ(owner->ob.o_inlet, second);
    EXPECT_NE(second->obex, nullptr);
    inlet_delete(second);
    EXPECT_TRUE(tessel::kernel::isObexContainer(owner->ob.o_inlet));
    void *found = nullptr;
    object_obex_lookup(owner, gensym("kept"), &found);
    EXPECT_EQ(found, value);
    object_obex_chuck(owner, gensym("kept"));
}

TEST_F(Inlets, FreeingAnInletDisconnectsTheOutletsConnectedToIt) {
    Node *owner = node("owner");
    Node *sender = node("sender", kFullNode, "int");
    t_inlet *in = inlet_new_sym(owner, owner, gensym("int"), gensym("in1"));
    ASSERT_EQ(outlet_add(sender->out, in), 0);
    // The connection was made to the inlet, yet asking about its owner also answers 1.
    ASSERT_EQ(outlet_connectsto(sender->out, owner), 1);
    freeobject(reinterpret_cast<t_object *>(in));
    EXPECT_EQ(outlet_connectsto(sender->out, owner), 0);
    // Were the connection still there, this would send into the freed inlet.
    outlet_int(sender->out, 1);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(inlet_count(owner), 1);
}

TEST_F(Inlets, InletToRedirectsTheInlet) {
    Node *owner = node("owner");
    Node *other = node("other");
    t_inlet *in = inlet_new_sym(owner, owner, nullptr, nullptr);
    inlet_to(in, other);
    typedmess(reinterpret_cast<t_object *>(in), gensym("bang"), 0, nullptr);
    // The exact match also shows that the original owner receives nothing.
    EXPECT_EQ(events(), (std::vector<std::string>{"other:bang"}));
}

TEST_F(Inlets, OutletMsgReachesOnlyOwnersOfTheNamedClass) {
    Node *owner = node("owner");
    Node *plain = node("plain", kPlainNode);
    Node *sender = node("sender", kFullNode, "");
    Node *direct = node("direct");
    outlet_add(sender->out, inlet_new_sym(owner, owner, nullptr, nullptr));
    outlet_add(sender->out, inlet_new_sym(plain, plain, nullptr, nullptr));
    // This node is of the same kind as owner but is connected without an inlet, and it gets
    // nothing either.
    outlet_add(sender->out, direct);
    t_atom a = longAtom(1);
    outlet_msg(sender->out, gensym("patch_node"), gensym("words"), 1, &a);
    EXPECT_EQ(events(), (std::vector<std::string>{"owner:words 1"}));
}

} // namespace
