/*
 * Checks how messages travel from an outlet along its connections to receiving objects and inlets,
 * and what the kernel does when those connections change. The usual test makes nodes, joins them
 * with outlet_add, sends through an outlet and compares the shared event log with the exact list
 * of deliveries, so order matters as much as content. Hooks on a receiver run code in the middle
 * of a delivery, which is how the tests disconnect, connect or free things during a walk. Removed
 * connections are first retired and later freed by reclaimRetired, so tests that count them empty
 * the retired list before they begin.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/connection.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "kernel/patch_node.h"
#include "kernel/send_guard.h"
#include "object/liveness.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/object/object_methods.h"

#include "tests/support/atom_makers.h"

using namespace tessel::test;
using tessel::kernel::reclaimRetired;
using tessel::kernel::retiredCount;

namespace {

// Nodes made through node() belong to the fixture. A test that frees a node itself must get it
// from makeNode instead, or TearDown would free it a second time.
class Outlets : public ::testing::Test {
protected:
    // The event log is shared by the tests, and they compare it whole, so anything left from an
    // earlier test would break the comparison.
    void SetUp() override { EventLog::get().clear(); }
    void TearDown() override {
        for (Node *n : made_) freeNode(n);
        // Freeing a node only retires its connections, so the reclaim has to come after the loop;
        // otherwise they would show up in a later test's retired count.
        reclaimRetired();
    }
    Node *node(const char *name, NodeKind kind = kFullNode, const char *outletType = "none") {
        Node *n = makeNode(name, kind, outletType);
        made_.push_back(n);
        return n;
    }
    // "a" (its outlet of outletType) connected to the object "x" and to the
    // int inlet "in1" of "y".
    struct ToObjectAndInlet {
        Node *a, *x, *y;
        t_inlet *in;
    };
    // The object is connected before the inlet, so a send reaches y's inlet first and x second.
    // The checks here are EXPECT because ASSERT returns without a value and can't be used in a
    // function that returns one.
    ToObjectAndInlet connectedToObjectAndInlet(const char *outletType) {
        ToObjectAndInlet c{node("a", kFullNode, outletType), node("x"), node("y"), nullptr};
        c.in = inlet_new_sym(c.y, c.y, gensym("int"), gensym("in1"));
        EXPECT_EQ(outlet_add(c.a->out, c.x), 0);
        EXPECT_EQ(outlet_add(c.a->out, c.in), 0);
        return c;
    }
    std::vector<Node *> made_;
};

TEST_F(Outlets, TheNewestConnectionIsServedFirst) {
    Node *a = node("a", kFullNode, "int");
    Node *x = node("x");
    Node *y = node("y");
    ASSERT_EQ(outlet_add(a->out, x), 0);
    ASSERT_EQ(outlet_add(a->out, y), 0);
    // Connected x then y, served y then x. A send through a non-null outlet gives 1 cast to a
    // pointer, not an address that may be followed.
    EXPECT_EQ(outlet_int(a->out, 5), reinterpret_cast<void *>(1));
    EXPECT_EQ(events(), (std::vector<std::string>{"y:int 5", "x:int 5"}));
}

// Every kind of send, through a typed and an untyped outlet, to one receiver.
struct SendCase {
    // An empty outletType stands for an untyped outlet. The expected text is the whole log, so a
    // second or stray delivery fails the case too.
    const char *outletType;
    void (*send)(t_outlet *);
    const char *expected;
};

void sendBang(t_outlet *o) { outlet_bang(o); }
void sendInt(t_outlet *o) { outlet_int(o, -3); }
void sendFloat(t_outlet *o) { outlet_float(o, 2.5); }
void sendList(t_outlet *o) {
    t_atom av[2] = {longAtom(1), longAtom(2)};
    outlet_list(o, gensym("list"), 2, av);
}
void sendAnything(t_outlet *o) {
    // The second atom starts out zeroed and becomes a symbol on the next line, which gives the
    // receiver mixed arguments: "x:set 4 up".
    t_atom av[2] = {longAtom(4), {}};
    atom_setsym(&av[1], gensym("up"));
    outlet_anything(o, gensym("set"), 2, av);
}

// Takes node() and the cleanup from the fixture and the case from the parameter interface, so each
// SendCase runs as a test with fresh nodes.
class OutletSends : public Outlets, public ::testing::WithParamInterface<SendCase> {};

TEST_P(OutletSends, ReachTheReceiversMethod) {
    const SendCase &c = GetParam();
    Node *a = node("a", kFullNode, c.outletType);
    Node *x = node("x");
    ASSERT_EQ(outlet_add(a->out, x), 0);
    c.send(a->out);
    EXPECT_EQ(events(), (std::vector<std::string>{c.expected}));
}

INSTANTIATE_TEST_SUITE_P(
    TypedAndUntyped, OutletSends,
    ::testing::Values(SendCase{"bang", sendBang, "x:bang"}, SendCase{"", sendBang, "x:bang"},
                      SendCase{"int", sendInt, "x:int -3"}, SendCase{"", sendInt, "x:int -3"},
                      SendCase{"float", sendFloat, "x:float 2.5"}, SendCase{"", sendFloat, "x:float 2.5"},
                      SendCase{"list", sendList, "x:list 1 2"}, SendCase{"", sendList, "x:list 1 2"},
                      SendCase{"", sendAnything, "x:set 4 up"},
                      // A value message through an outlet of another type is looked up.
                      SendCase{"int", sendBang, "x:bang"}, SendCase{"float", sendInt, "x:int -3"}));

// The two calls answer in opposite senses: outlet_canadd gives 1 when the connection may be made,
// while outlet_add gives 0 when it was made and 1 when refused.
TEST_F(Outlets, ConnectingTwiceIsRefusedWithAWarningAndCanaddSaysSoSilently) {
    Node *a = node("a", kFullNode, "int");
    Node *x = node("x");
    ASSERT_EQ(outlet_add(a->out, x), 0);
    ConsoleCapture console;
    EXPECT_EQ(outlet_canadd(a->out, x), 0);
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    EXPECT_EQ(outlet_add(a->out, x), 1);
    EXPECT_TRUE(console.contains("outlet_add: already in table"));
    // A single event shows that the refused call left no second connection behind; with two, x
    // would log "x:int 1" twice.
    outlet_int(a->out, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"x:int 1"}));
}

// An untyped outlet's connection is refused when already made, to an object
// and to an inlet, and the inlet keeps one link: taking the connection
// back finds it there, and a second removal finds nothing.
TEST_F(Outlets, AnUntypedOutletConnectedTwiceKeepsOneConnectionToAnObjectAndToAnInlet) {
    auto [a, x, y, in] = connectedToObjectAndInlet("");
    ConsoleCapture console;
    EXPECT_EQ(outlet_add(a->out, x), 1);
    EXPECT_EQ(outlet_add(a->out, in), 1);
    // One warning for each refused call, the object's and the inlet's.
    EXPECT_EQ(console.texts().size(), 2u);
    EXPECT_TRUE(console.contains("outlet_add: already in table"));
    outlet_int(a->out, 4);
    // The inlet was connected last, so it comes first. It turns the int into a message with its
    // own name, hence "in1 4" and not "int 4".
    EXPECT_EQ(events(), (std::vector<std::string>{"y:in1 4", "x:int 4"}));
    // The console already holds the two warnings, so the silent removal is checked by the number
    // of lines staying the same.
    const size_t before = console.texts().size();
    outlet_rm(a->out, in);
    EXPECT_EQ(console.texts().size(), before);
    outlet_rm(a->out, in);
    EXPECT_TRUE(console.contains("outlet_rm: wasn't in table"));
    // Drops the deliveries of the first send, so that the next comparison sees only what is still
    // connected after the removal.
    EventLog::get().clear();
    outlet_int(a->out, 5);
    EXPECT_EQ(events(), (std::vector<std::string>{"x:int 5"}));
}

// A connection says whether its outlet then delivers to one receiver (a
// cord's connection leaves such an outlet unsorted); a typed outlet's never
// says so.
TEST_F(Outlets, AnAddTellsWhetherTheOutletThenHasOneReceiver) {
    Node *a = node("a", kFullNode, "");
    Node *x = node("x"), *y = node("y");
    t_inlet *in = inlet_new_sym(y, y, gensym("int"), gensym("in1"));
    // outletAdd reports through this pointer how things stand after the new connection: true with
    // x alone, false once the inlet joins it.
    bool single = false;
    EXPECT_EQ(tessel::kernel::outletAdd(a->out, x, &single), 0);
    EXPECT_TRUE(single);
    EXPECT_EQ(tessel::kernel::outletAdd(a->out, in, &single), 0);
    EXPECT_FALSE(single);
    // Both go, so the next add starts from an outlet with no receivers. The same inlet that made
    // the count two before now makes it one.
    outlet_rm(a->out, x);
    outlet_rm(a->out, in);
    EXPECT_EQ(tessel::kernel::outletAdd(a->out, in, &single), 0);
    EXPECT_TRUE(single) << "the removed connections no longer count";
    EXPECT_EQ(tessel::kernel::outletAdd(a->out, y, &single), 0);
    EXPECT_FALSE(single);
    // This is the first connection of a typed outlet, so it does have a single receiver, yet the
    // answer is still false.
    Node *typed = node("t", kFullNode, "int");
    EXPECT_EQ(tessel::kernel::outletAdd(typed->out, x, &single), 0);
    EXPECT_FALSE(single);
}

TEST_F(Outlets, AnIntOutletMayFeedAFloatOnlyReceiverButItsIntsDoNothing) {
    Node *a = node("a", kFullNode, "int");
    Node *f = node("f", kFloatOnly);
    // The connection is accepted although the receiver has no int method. The int is then dropped
    // without a report, whereas an untyped outlet reports a message its receiver doesn't
    // understand.
    EXPECT_EQ(outlet_canadd(a->out, f), 1);
    ASSERT_EQ(outlet_add(a->out, f), 0);
    ConsoleCapture console;
    outlet_int(a->out, 3);
    EXPECT_TRUE(events().empty());
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

TEST_F(Outlets, ATypedOutletIsRefusedSilentlyByAReceiverWithoutItsMessage) {
    Node *a = node("a", kFullNode, "bang");
    Node *i = node("i", kIntOnly);
    ConsoleCapture console;
    // A bang outlet is refused when the connection is made, unlike the int outlet into a
    // float-only receiver. The result is the only sign of it, as nothing is posted.
    EXPECT_EQ(outlet_add(a->out, i), 1);
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    // A null receiver is refused with the same result and needs no check by the caller.
    EXPECT_EQ(outlet_add(a->out, nullptr), 1);
}

TEST_F(Outlets, AnUntypedSendTheReceiverDoesNotUnderstandIsReportedAndTheWalkGoesOn) {
    Node *a = node("a", kFullNode, "");
    Node *f = node("f", kFloatOnly);
    Node *x = node("x");
    ASSERT_EQ(outlet_add(a->out, x), 0);
    // The float-only node is connected last so that it is served first: its failure comes before
    // x's turn, and x's event proves that the walk went on.
    ASSERT_EQ(outlet_add(a->out, f), 0);
    ConsoleCapture console;
    outlet_int(a->out, 9);
    EXPECT_TRUE(console.contains("doesn't understand \"int\""));
    EXPECT_EQ(events(), (std::vector<std::string>{"x:int 9"}));
}

TEST_F(Outlets, SendsThroughANullOutletOrAnUnconnectedOneDoNothing) {
    Node *a = node("a", kFullNode, "int");
    // The results tell the two cases apart: null for a null outlet, 1 for an existing outlet with
    // nothing connected.
    EXPECT_EQ(outlet_int(nullptr, 1), nullptr);
    EXPECT_EQ(outlet_bang(nullptr), nullptr);
    EXPECT_EQ(outlet_anything(nullptr, gensym("x"), 0, nullptr), nullptr);
    EXPECT_EQ(outlet_int(a->out, 1), reinterpret_cast<void *>(1));
    EXPECT_TRUE(events().empty());
}

// outlet_new_sym puts the new outlet leftmost, outlet_append puts it rightmost, and
// outlet_insert_after puts it right of the given outlet, or leftmost when that is null. The list
// grows as right; left right; left right tail; left middle right tail; head left middle right
// tail.
TEST_F(Outlets, OutletsMadeRightToLeftStandLeftToRight) {
    // Made without an outlet of its own (the default type is "none"), so the count and positions
    // below cover only the outlets added here.
    Node *a = node("a");
    t_outlet *right = outlet_new_sym(a, gensym("int"));
    t_outlet *left = outlet_new_sym(a, nullptr);
    t_outlet *tail = outlet_append(a, nullptr, gensym("float"));
    t_outlet *middle = outlet_insert_after(a, nullptr, nullptr, left);
    t_outlet *head = outlet_insert_after(a, nullptr, nullptr, nullptr);
    EXPECT_EQ(outlet_count(a), 5);
    EXPECT_EQ(outlet_nth(a, 0), head);
    EXPECT_EQ(outlet_nth(a, 1), left);
    EXPECT_EQ(outlet_nth(a, 2), middle);
    EXPECT_EQ(outlet_nth(a, 3), right);
    EXPECT_EQ(outlet_nth(a, 4), tail);
    // Positions run from 0 to the count less one; outside that range, on either side, the answer
    // is null.
    EXPECT_EQ(outlet_nth(a, 5), nullptr);
    EXPECT_EQ(outlet_nth(a, -1), nullptr);
    EXPECT_EQ(outlet_count(nullptr), 0);
    // Freeing an outlet takes it out of its owner's list and the ones to its right move up, so
    // position 2 passes from middle to right.
    freeobject(reinterpret_cast<t_object *>(middle));
    EXPECT_EQ(outlet_count(a), 4);
    EXPECT_EQ(outlet_nth(a, 2), right);
}

TEST_F(Outlets, AnUnlinkedOutletHasNoOwnerAndFreesCleanly) {
    // With a null owner no object frees this outlet along with itself, so the test has to do it.
    t_outlet *o = outlet_new_sym(nullptr, gensym("int"));
    ASSERT_NE(o, nullptr);
    Node *x = node("x");
    ASSERT_EQ(outlet_add(o, x), 0);
    outlet_int(o, 2);
    EXPECT_EQ(events(), (std::vector<std::string>{"x:int 2"}));
    ConsoleCapture console;
    // Freed while still connected to x: its connection is dealt with on the way, without a
    // complaint on the console.
    freeobject(reinterpret_cast<t_object *>(o));
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
}

// The question is asked about an object, even when the connection goes to one of its inlets: y
// counts as connected through in1 until that inlet is removed.
TEST_F(Outlets, ConnectsToAnswersForTheReceiverAndItsInlets) {
    auto [a, x, y, in] = connectedToObjectAndInlet("int");
    EXPECT_EQ(outlet_connectsto(a->out, x), 1);
    EXPECT_EQ(outlet_connectsto(a->out, y), 1);
    EXPECT_EQ(outlet_connectsto(a->out, a), 0);
    outlet_rm(a->out, in);
    EXPECT_EQ(outlet_connectsto(a->out, y), 0);
}

TEST_F(Outlets, DisconnectingWhatWasNotConnectedIsAnInternalError) {
    Node *a = node("a", kFullNode, "int");
    Node *x = node("x");
    ConsoleCapture console;
    // outlet_rm is called here for its message alone, and the console is how a caller learns that
    // there was no such connection.
    outlet_rm(a->out, x);
    EXPECT_TRUE(console.contains("outlet_rm: wasn't in table"));
}

// --- changes to the list during delivery, on the delivering thread ---

void disconnectSelf(Node *x, void *data) { outlet_rm(static_cast<t_outlet *>(data), x); }

TEST_F(Outlets, AReceiverThatDisconnectsItselfLetsTheWalkGoOn) {
    Node *a = node("a", kFullNode, "int");
    Node *x = node("x");
    Node *y = node("y");
    Node *z = node("z");
    // Connected in the order x, y, z and served z, y, x, which puts the node that disconnects
    // itself in the middle of the walk, with one receiver still to come.
    for (Node *n : {x, y, z}) outlet_add(a->out, n);
    y->hook = disconnectSelf;
    y->hookData = a->out;
    outlet_int(a->out, 1);
    outlet_int(a->out, 2);
    EXPECT_EQ(events(), (std::vector<std::string>{"z:int 1", "y:int 1", "x:int 1", "z:int 2", "x:int 2"}));
}

// Data for hooks that act once: they set node to null when done, and a later delivery then finds
// nothing left to do.
struct Victim {
    t_outlet *outlet;
    Node *node;
};

// Disconnects another receiver and frees it: the walk must neither deliver
// to it nor read the freed connection.
void disconnectAndFreeOther(Node *, void *data) {
    auto *v = static_cast<Victim *>(data);
    if (!v->node) return;
    // Disconnected first, while the node still exists, and only then freed. The reclaim at the end
    // runs inside the walk, where freeing the connection too early would do harm.
    outlet_rm(v->outlet, v->node);
    freeNode(v->node);
    v->node = nullptr;
    reclaimRetired();
}

TEST_F(Outlets, AReceiverThatRemovesTheNextConnectionDuringItsDeliveryIsSafe) {
    Node *a = node("a", kFullNode, "int");
    Node *x = node("x");
    // Comes from makeNode because the hook frees it.
    Node *doomed = makeNode("doomed");
    Node *z = node("z");
    // Served z, doomed, x, so the connection z removes is the very one the walk would go to next.
    // The walk must pass over it and still reach x.
    for (Node *n : {x, doomed, z}) outlet_add(a->out, n);
    Victim v{a->out, doomed};
    z->hook = disconnectAndFreeOther;
    z->hookData = &v;
    outlet_int(a->out, 1);
    EXPECT_EQ(events(), (std::vector<std::string>{"z:int 1", "x:int 1"}));
    EXPECT_EQ(v.node, nullptr);
}

// Uses Victim the other way round: node is the receiver to connect, and clearing it stops the
// second send from trying again.
void connectAnother(Node *, void *data) {
    auto *v = static_cast<Victim *>(data);
    if (v->node) outlet_add(v->outlet, v->node);
    v->node = nullptr;
}

TEST_F(Outlets, AConnectionMadeDuringAWalkIsServedFromTheNextSend) {
    Node *a = node("a", kFullNode, "int");
    Node *x = node("x");
    Node *later = node("later");
    outlet_add(a->out, x);
    Victim v{a->out, later};
    x->hook = connectAnother;
    x->hookData = &v;
    outlet_int(a->out, 1);
    outlet_int(a->out, 2);
    // The first send serves x only, though the new connection exists before that send ends. In the
    // second it is the newest and so comes before x.
    EXPECT_EQ(events(), (std::vector<std::string>{"x:int 1", "later:int 2", "x:int 2"}));
}

void freeSender(Node *, void *data) {
    auto **sender = static_cast<Node **>(data);
    if (*sender) freeNode(*sender);
    *sender = nullptr;
}

TEST_F(Outlets, AReceiverMayFreeTheSendingObjectDuringTheWalk) {
    // Kept out of the fixture's list because y's hook frees it.
    Node *a = makeNode("a", kFullNode, "int");
    Node *x = node("x");
    Node *y = node("y");
    outlet_add(a->out, x);
    outlet_add(a->out, y);
    Node *sender = a;
    y->hook = freeSender;
    y->hookData = &sender;
    outlet_int(a->out, 1);
    // y is served first and frees the sender with its outlet and connections, so the walk ends
    // there and x gets nothing. The send has to return without using the freed outlet.
    EXPECT_EQ(events(), (std::vector<std::string>{"y:int 1"}));
    EXPECT_EQ(sender, nullptr);
}

// --- connections and freeing ---

TEST_F(Outlets, FreeingTheOwnerFreesItsOutletsAndTheirConnections) {
    // Sets the retired count to zero, so that the 2 below stands for exactly this node's
    // connections.
    reclaimRetired();
    Node *a = makeNode("a", kFullNode, "int");
    Node *x = node("x");
    Node *y = node("y");
    outlet_add(a->out, x);
    outlet_add(a->out, y);
    // Both addresses are taken while the node exists, since a->out can't be read after freeNode.
    // Afterwards they only serve to ask whether an object still lives there.
    auto *outlet = reinterpret_cast<t_object *>(a->out);
    tessel::kernel::Connection *c = a->out->connections;
    freeNode(a);
    EXPECT_FALSE(tessel::object::isLiveObject(outlet));
    // The outlet is gone at once, but its two connections, to x and y, wait as retired until the
    // reclaim frees them and returns how many it freed.
    EXPECT_EQ(retiredCount(), 2u);
    EXPECT_EQ(reclaimRetired(), 2u);
    EXPECT_FALSE(tessel::object::isLiveObject(c));
}

TEST_F(Outlets, OutletDeleteAsksThePatcherToFreeTheCordsFirst) {
    Node *patcher = node("patcher");
    Node *box = node("box");
    Node *a = node("a", kFullNode, "int");
    // outlet_delete finds the object to ask under "#P", and passes the one under "#B" as the first
    // argument of the message.
    object_obex_store(a, gensym("#P"), patcher);
    object_obex_store(a, gensym("#B"), box);
    t_outlet *o = a->out;
    outlet_delete(o);
    // The node must not keep a pointer to the deleted outlet, because the fixture still frees the
    // node at the end.
    a->out = nullptr;
    char expected[128];
    // The message carries addresses that differ from run to run, so the expected text is built
    // from the actual pointers.
    snprintf(expected, sizeof expected, "patcher:freelinesconnectedto %p 0 %p", static_cast<void *>(box),
             static_cast<void *>(o));
    EXPECT_EQ(events(), (std::vector<std::string>{expected}));
    EXPECT_EQ(outlet_count(a), 0);
}

// --- per-object methods ---

std::vector<std::string> ownLog;
// These functions write to ownLog instead of the event log because their objects are plain ones,
// not Nodes. SetUp doesn't clear ownLog, so the test does.
void *classBang(t_object *) {
    ownLog.push_back("class bang");
    return nullptr;
}
void *classInt(t_object *, t_atom_long n) {
    ownLog.push_back("class int " + std::to_string(n));
    return nullptr;
}
void *classList(t_object *, t_symbol *, t_atom_long argc, t_atom *) {
    ownLog.push_back("class list " + std::to_string(argc));
    return nullptr;
}
void *ownBang(t_object *) {
    ownLog.push_back("own bang");
    return nullptr;
}
void *ownInt(t_object *, t_atom_long n) {
    ownLog.push_back("own int " + std::to_string(n));
    return nullptr;
}
void *ownList(t_object *, t_symbol *, t_atom_long argc, t_atom *) {
    ownLog.push_back("own list " + std::to_string(argc));
    return nullptr;
}

// Methods an object takes on after it was connected answer the untyped
// sends that reach it; its siblings keep their class's methods.
TEST_F(Outlets, MethodsAnObjectTakesOnAfterItWasConnectedAnswerItsSends) {
    // Made and registered once, however often the test is repeated in one process.
    static t_class *k = [] {
        t_class *c = class_new("outlet_test_own_methods", nullptr, nullptr, int32_t(sizeof(t_object) + 16), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(classBang), "bang", 0);
        class_addmethod(c, reinterpret_cast<method>(classInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(c, reinterpret_cast<method>(classList), "list", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *b = static_cast<t_object *>(object_alloc(k));
    auto *sibling = static_cast<t_object *>(object_alloc(k));
    t_outlet *toB = outlet_new_sym(nullptr, nullptr);
    t_outlet *toSibling = outlet_new_sym(nullptr, nullptr);
    ASSERT_EQ(outlet_add(toB, b), 0);
    ASSERT_EQ(outlet_add(toSibling, sibling), 0);
    t_atom av[2] = {longAtom(1), longAtom(2)};
    ownLog.clear();
    // Sends before the methods are added, so that whatever the kernel looked up for this
    // connection is already in use when the object's methods change.
    outlet_bang(toB);
    outlet_int(toB, 3);
    EXPECT_EQ(ownLog, (std::vector<std::string>{"class bang", "class int 3"}));

    object_addmethod(b, reinterpret_cast<method>(ownBang), "bang", 0);
    object_addmethod(b, reinterpret_cast<method>(ownInt), "int", ATOMTYPE_LONG, 0);
    object_addmethod(b, reinterpret_cast<method>(ownList), "list", ATOMTYPE_GIMME, 0);
    ownLog.clear();
    outlet_bang(toB);
    outlet_int(toB, 4);
    outlet_list(toB, gensym("list"), 2, av);
    // The sibling has the same class and a connection of its own kind; if the new methods had gone
    // to the class, it would answer "own bang" here.
    outlet_bang(toSibling);
    outlet_list(toSibling, gensym("list"), 2, av);
    EXPECT_EQ(ownLog,
              (std::vector<std::string>{"own bang", "own int 4", "own list 2", "class bang", "class list 2"}));
    // Neither outlet has an owner, so each is freed by hand, and before the receivers it is
    // connected to.
    freeobject(reinterpret_cast<t_object *>(toB));
    freeobject(reinterpret_cast<t_object *>(toSibling));
    freeobject(b);
    freeobject(sibling);
}

// --- monitors ---

TEST_F(Outlets, AMonitoredConnectionTellsItsMonitorBeforeEachDelivery) {
    Node *a = node("a", kFullNode, "");
    Node *x = node("x");
    Node *watch = node("watch");
    outlet_add(a->out, x);
    outlet_addmonitor(a->out, &watch->ob, x, gensym("monitor"), 3);
    // Value messages reach the monitor as one atom each, bang as the symbol.
    outlet_bang(a->out);
    outlet_int(a->out, 7);
    outlet_float(a->out, 1.5);
    t_atom av[2] = {longAtom(1), longAtom(2)};
    outlet_anything(a->out, gensym("foo"), 2, av);
    // The monitor's entry comes before the receiver's in each pair. A bang has no value to show,
    // so its name is passed as the atom: "bang bang". Other messages pass their own atoms along.
    EXPECT_EQ(events(), (std::vector<std::string>{"watch:bang bang", "x:bang", "watch:int 7", "x:int 7",
                                                  "watch:float 1.5", "x:float 1.5", "watch:foo 1 2", "x:foo 1 2"}));
    EventLog::get().clear();
    // Removal repeats the receiver, message name and number given to outlet_addmonitor.
    outlet_removemonitor(a->out, x, gensym("monitor"), 3);
    outlet_bang(a->out);
    EXPECT_EQ(events(), (std::vector<std::string>{"x:bang"}));
    // The monitor is the watchpoint layer's: still alive.
    EXPECT_TRUE(tessel::object::isLiveObject(watch));
}

// --- forwarding ---

TEST_F(Outlets, AForwardingInletConnectsTheOutletToTheReceiversBehindIt) {
    Node *a = node("a", kFullNode, "int");
    Node *inside = node("inside");
    Node *inletBox = node("inletbox");
    t_outlet *behind = outlet_new_sym(inletBox, gensym("int"));
    ASSERT_EQ(outlet_add(behind, inside), 0);
    // The inlet's target is an outlet instead of an object, and the flag makes it forward. Both
    // have to be in place before a is connected, as the connection then goes to what lies behind.
    t_inlet *forwarding = inlet_new_sym(inletBox, behind, nullptr, nullptr);
    forwarding->flags |= tessel::kernel::kInletForwarding;
    ASSERT_EQ(outlet_add(a->out, forwarding), 0);
    // a's outlet counts as connected to the inside node itself, though only the inlet was named;
    // removing the inlet undoes that as well.
    EXPECT_EQ(outlet_connectsto(a->out, inside), 1);
    outlet_int(a->out, 4);
    EXPECT_EQ(events(), (std::vector<std::string>{"inside:int 4"}));
    outlet_rm(a->out, forwarding);
    EXPECT_EQ(outlet_connectsto(a->out, inside), 0);
}

// A request stands for one pair per receiver behind the forwarding inlet:
// counts on both sides of the few a request holds without allocating.
TEST_F(Outlets, AForwardingInletConnectsAndDisconnectsEveryReceiverBehindIt) {
    for (int count : {1, 3, 4, 5, 9}) {
        SCOPED_TRACE(count);
        // SetUp runs once for the whole test, so each round of the loop clears the log itself.
        EventLog::get().clear();
        Node *a = node("a", kFullNode, "int");
        Node *inletBox = node("inletbox");
        t_outlet *behind = outlet_new_sym(inletBox, gensym("int"));
        std::vector<Node *> inside;
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            std::string name = "r" + std::to_string(i);
            // The name goes through gensym because a symbol's text lasts, while the local string
            // is gone at the end of this pass of the loop.
            inside.push_back(node(gensym(name.c_str())->s_name));
            ASSERT_EQ(outlet_add(behind, inside.back()), 0);
            expected.push_back(name + ":int 4");
        }
        t_inlet *forwarding = inlet_new_sym(inletBox, behind, nullptr, nullptr);
        forwarding->flags |= tessel::kernel::kInletForwarding;
        EXPECT_EQ(outlet_canadd(a->out, forwarding), 1);
        ASSERT_EQ(outlet_add(a->out, forwarding), 0);
        for (Node *r : inside) EXPECT_EQ(outlet_connectsto(a->out, r), 1);
        outlet_int(a->out, 4);
        // The order turns round once: sending through behind would serve the newest first (r2, r1,
        // r0 for three), but through the forwarding inlet the receivers come as r0, r1, r2.
        EXPECT_EQ(events(), expected);
        outlet_rm(a->out, forwarding);
        for (Node *r : inside) EXPECT_EQ(outlet_connectsto(a->out, r), 0);
        EventLog::get().clear();
        outlet_int(a->out, 5);
        EXPECT_EQ(events(), std::vector<std::string>{});
    }
}

// The chain runs from inner's outlet to the inlet source, from there to forwardingOut and on to
// outside. Either end may be connected first; here inner is joined before there is a receiver.
TEST_F(Outlets, AForwardingOutletConnectsTheOutletsBeforeItToTheReceiver) {
    Node *inner = node("inner", kFullNode, "int");
    Node *outletBox = node("outletbox");
    Node *box = node("box");
    Node *outside = node("outside");
    // The outlet box's forwarding inlet sends on to the box's forwarding outlet.
    t_outlet *forwardingOut = outlet_new_sym(box, gensym("int"));
    t_inlet *source = inlet_new_sym(outletBox, forwardingOut, nullptr, nullptr);
    source->flags |= tessel::kernel::kInletForwarding;
    forwardingOut->flags |= tessel::kernel::kOutletForwarding;
    // The link back from the outlet to its inlet is what lets a later connection on forwardingOut
    // find the outlets that lead into it.
    forwardingOut->forwardSource = source;
    ASSERT_EQ(outlet_add(inner->out, source), 0);
    ASSERT_EQ(outlet_add(forwardingOut, outside), 0);
    EXPECT_EQ(outlet_connectsto(inner->out, outside), 1);
    outlet_int(inner->out, 8);
    EXPECT_EQ(events(), (std::vector<std::string>{"outside:int 8"}));
    ConsoleCapture console;
    // source already leads to forwardingOut, so connecting the outlet to it would send messages
    // round in a circle; the connection is refused.
    EXPECT_EQ(outlet_add(forwardingOut, source), 1);
    EXPECT_TRUE(console.contains("outlet loop"));
    // Taking the receiver from the forwarding outlet also takes it from inner, which was never
    // connected to it by name.
    outlet_rm(forwardingOut, outside);
    EXPECT_EQ(outlet_connectsto(inner->out, outside), 0);
}

TEST_F(Outlets, NotifyCallsTheOwnersUserconnect) {
    Node *a = node("a", kFullNode, "int");
    outlet_notify(a->out);
    EXPECT_EQ(events(), (std::vector<std::string>{"a:userconnect"}));
}

// --- grab ---

TEST_F(Outlets, GrabsendLetsTheReceiversOutputLeaveThroughTheGrabbingOutlet) {
    Node *grab = node("grab");
    t_outlet *toTarget = outlet_new_sym(grab, nullptr);
    t_outlet *grabbing = outlet_new_sym(grab, nullptr);
    Node *target = node("target", kFullNode, "int");
    // Makes the target pass on what it receives through its own outlet, which is the output the
    // grab is meant to catch.
    target->forward = true;
    Node *usual = node("usual");
    Node *caught = node("caught");
    outlet_add(target->out, usual);
    outlet_add(grabbing, caught);
    outlet_add(toTarget, target);
    t_atom a = longAtom(6);
    outlet_grabsend(toTarget, grabbing, gensym("int"), 1, &a);
    outlet_int(target->out, 1);
    // During the grab the target's 6 goes to caught and not to usual. The later send of 1 goes to
    // usual again, so the grab ends with the call.
    EXPECT_EQ(events(), (std::vector<std::string>{"target:int 6", "caught:int 6", "usual:int 1"}));
}

// --- other threads ---

// Senders on one thread while another adds and removes connections and
// frees what it removed as soon as the kernel allows.
TEST_F(Outlets, ConnectionsChangedOnAnotherThreadAreNeverFreedUnderASender) {
    Node *a = node("a", kFullNode, "int");
    std::vector<Node *> pool;
    // Eight receivers on one outlet keep the walk long enough to overlap with the edits. They are
    // judged by their received counters, not by the event log.
    for (int i = 0; i < 8; ++i) {
        Node *n = node("pool");
        n->quiet = true;
        pool.push_back(n);
        outlet_add(a->out, n);
    }
    std::atomic<bool> stop{false};
    std::atomic<int64_t> sends{0};
    std::thread sender([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            outlet_int(a->out, 1);
            sends.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread editor([&] {
        // On a loaded machine the sender may start late: edit under sends.
        while (sends.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
        for (int round = 0; round < 3000; ++round) {
            // Goes round the pool, 0 to 7 and again from 0, so 3000 rounds remove and reconnect
            // each node 375 times.
            Node *n = pool[size_t(round) % pool.size()];
            outlet_rm(a->out, n);
            // Reclaims right after the removal, while the sender may be standing on that
            // connection. This is the moment at which it must not be freed.
            reclaimRetired();
            outlet_add(a->out, n);
        }
        stop.store(true);
    });
    // The editor is joined first because it sets the stop flag; the sender runs until then.
    editor.join();
    sender.join();
    EXPECT_GT(sends.load(), 0);
    // With both threads finished no walk can hold a connection back, so one more reclaim must
    // leave none.
    reclaimRetired();
    EXPECT_EQ(retiredCount(), 0u);
    int64_t total = 0;
    for (Node *n : pool) total += n->received.load();
    EXPECT_GT(total, 0);
}

// One walk held in the middle of a delivery while another thread removes
// the connection it will step to next.
struct Rendezvous {
    // The mutex guards both flags. They record what has happened, so a thread that starts waiting
    // after the notification still sees it.
    std::mutex m;
    std::condition_variable cv;
    bool inDelivery = false;
    bool removed = false;
};

void holdDelivery(Node *, void *data) {
    auto *r = static_cast<Rendezvous *>(data);
    std::unique_lock<std::mutex> lock(r->m);
    r->inDelivery = true;
    r->cv.notify_all();
    // Waiting releases the mutex, so the main thread can take it while the delivery stands still
    // inside this hook.
    r->cv.wait(lock, [r] { return r->removed; });
}

TEST_F(Outlets, AConnectionRemovedOnAnotherThreadDuringAWalkIsFreedOnlyAfterTheWalk) {
    reclaimRetired();
    Node *a = node("a", kFullNode, "int");
    Node *last = node("last");
    Node *first = node("first");
    outlet_add(a->out, last);
    outlet_add(a->out, first); // served first
    // The head of the list is the newest connection, to first; the one after it leads to last and
    // is the one to be removed.
    tessel::kernel::Connection *toLast = a->out->connections->next;
    Rendezvous r;
    first->hook = holdDelivery;
    first->hookData = &r;
    std::thread sender([&] { outlet_int(a->out, 1); });
    {
        std::unique_lock<std::mutex> lock(r.m);
        // Nothing is removed before the walk is known to be inside its first delivery; otherwise
        // the removal might come before the send.
        r.cv.wait(lock, [&] { return r.inDelivery; });
    }
    outlet_rm(a->out, last);
    // The connection is retired but the walk may still step to it, so the reclaim frees nothing
    // and the object stays alive.
    EXPECT_EQ(reclaimRetired(), 0u);
    EXPECT_TRUE(tessel::object::isLiveObject(toLast));
    {
        std::lock_guard<std::mutex> lock(r.m);
        // Set under the mutex, so the change can't fall between the hook's test of the flag and
        // its going to sleep, which would leave it waiting for good.
        r.removed = true;
    }
    r.cv.notify_all();
    sender.join();
    // The removed receiver gets nothing, even though the walk had begun before it was removed.
    // Once the walk is over, the same reclaim frees its connection.
    EXPECT_EQ(events(), (std::vector<std::string>{"first:int 1"}));
    EXPECT_EQ(reclaimRetired(), 1u);
    EXPECT_FALSE(tessel::object::isLiveObject(toLast));
}

} // namespace
