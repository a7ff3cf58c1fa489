/*
 * Sends ints through outlets to check that runaway feedback is stopped, then checks the message
 * stack object that each thread gets. The fixture builds nodes, wires them by outlets and reads
 * results from three shared places: the global event log, the captured console and the kernel's
 * overflow count. Overflows are provoked on a worker thread, so the main thread has to service the
 * queue before the console can be judged. Removed connections are freed later by reclaimRetired,
 * which is why the fixture calls it after its nodes are gone. The message stack tests use no
 * fixture and free what they make themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel/connection.h"
#include "kernel/message_stack.h"
#include "kernel/outlet.h"
#include "kernel/patch_node.h"
#include "kernel/send_guard.h"
#include "kernel/thread_state.h"
#include "platform/stack_position.h"
#include "object/liveness.h"
#include "patcher/patcher_services.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/message_stack.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/registry.h"

using namespace tessel::test;
using tessel::kernel::overflowCount;

namespace {

// Compared as a whole string with each captured console text, so any change of wording in the
// kernel has to be made here too.
const char *const kOverflowText = "stack overflow -- outlets are disabled until this message is cleared";

// Owns the nodes handed out by node(): they stay valid for the whole test and must not be freed by
// the test itself.
class SendGuard : public ::testing::Test {
protected:
    // The log is shared by the whole process; without this, events() would still return what an
    // earlier test received.
    void SetUp() override { EventLog::get().clear(); }
    void TearDown() override {
        for (Node *n : made_) freeNode(n);
        // Connections that went with the nodes may still be waiting to be freed. Collecting them
        // here keeps them out of the next test's reclaim count.
        tessel::kernel::reclaimRetired();
    }
    // The tests ask for an "int" outlet on each node whose outlet they connect; the default serves
    // for receivers and patchers.
    Node *node(const char *name, NodeKind kind = kFullNode, const char *outletType = "none") {
        Node *n = makeNode(name, kind, outletType);
        made_.push_back(n);
        return n;
    }
    // An object whose int comes back into itself: a feedback loop.
    Node *loop(const char *name, Node *patcher) {
        // Forward makes the node send on what it receives, which closes the loop. Quiet keeps its
        // hundreds of receptions out of the event log, so that events() shows just the other
        // nodes. With a null patcher the "#P" entry is left out and the loop belongs to no
        // patcher.
        Node *x = node(name, kFullNode, "int");
        x->forward = true;
        x->quiet = true;
        if (patcher) object_obex_store(x, gensym("#P"), patcher);
        EXPECT_EQ(outlet_add(x->out, x), 0);
        return x;
    }
    // Filled by node() in order of creation and freed in that same order.
    std::vector<Node *> made_;
};

// Runs the send on a thread of the kernel with a small stack, so the
// feedback reaches the limit quickly.
void sendOnSmallStack(Node *x) {
    // The lambda captures nothing, so the unary plus can turn it into a plain function pointer,
    // which the cast to method needs. The node travels through the void pointer argument.
    auto entry = [](void *arg) -> void * {
        outlet_int(static_cast<Node *>(arg)->out, 1);
        return nullptr;
    };
    t_systhread t = 0;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(+entry), x, 512 * 1024, 0, 0, &t), 0);
    // The join makes the send complete before the caller reads counters, and keeps the node from
    // being freed while the worker still uses it.
    systhread_join(t, nullptr);
}

// Matches whole strings, not parts, so a count of 1 proves that the text was posted once and not
// repeated at each level of the unwinding loop.
size_t countOf(const std::vector<std::string> &texts, const std::string &text) {
    return size_t(std::count(texts.begin(), texts.end(), text));
}

// Runs one overflow through its whole life: stopped, reported, patcher silenced, second attempt
// refused, dismissed, sending again. The steps build on each other, since the counts and the
// disabled state carry over from one to the next.
TEST_F(SendGuard, AFeedbackLoopIsStoppedReportedOnceAndSilencesItsTopPatcherUntilDismissed) {
    Node *patcher = node("patcher");
    Node *feedback = loop("feedback", patcher);
    Node *neighbour = node("neighbour", kFullNode, "int");
    object_obex_store(neighbour, gensym("#P"), patcher);
    Node *outsider = node("outsider", kFullNode, "int");
    Node *receiver = node("receiver");
    outlet_add(neighbour->out, receiver);
    outlet_add(outsider->out, receiver);

    ConsoleCapture console;
    sendOnSmallStack(feedback);
    sched_queue_service(); // the report made on the worker thread is shown on the main thread
    // The depth reached depends on the size of the stack frames, so only a lower bound is checked:
    // enough to show that the loop really ran before it was cut off.
    EXPECT_GT(feedback->received.load(), 100);
    EXPECT_EQ(countOf(console.texts(), kOverflowText), 1u);
    EXPECT_EQ(overflowCount(), 1);
    EXPECT_TRUE(tessel::patcher::outletsDisabled(&patcher->ob));
    EXPECT_EQ(tessel::patcher::pendingObtrusiveErrors(&patcher->ob), 1);
    EXPECT_EQ(tessel::kernel::lastOverflowOwner(), &feedback->ob);

    // Every outlet of the disabled patcher is silent, on any thread; others are not.
    EXPECT_EQ(outlet_int(neighbour->out, 5), nullptr);
    // A fresh thread has no overflow of its own, so a null answer here shows that the silence
    // comes from the patcher and not from the state of the thread that overflowed.
    std::thread([&] { EXPECT_EQ(outlet_int(neighbour->out, 6), nullptr); }).join();
    // outlet_int answers 1 when the message went out and null when the outlet is silenced. All
    // senders share one receiver, so the log must hold the 7 but neither the 5 nor the 6.
    EXPECT_EQ(outlet_int(outsider->out, 7), reinterpret_cast<void *>(1));
    EXPECT_EQ(events(), (std::vector<std::string>{"receiver:int 7"}));

    // The loop itself cannot start again, and nothing more is reported.
    int64_t before = feedback->received.load();
    // The count stays exactly as it was, so the send is refused at the first outlet and not after
    // another run down the stack.
    sendOnSmallStack(feedback);
    EXPECT_EQ(feedback->received.load(), before);
    EXPECT_EQ(countOf(console.texts(), kOverflowText), 1u);

    // Dismissing returns how many errors it removed, here 1, and it is this call that brings the
    // overflow count back to 0 and lets the outlets send again.
    EXPECT_EQ(tessel::patcher::dismissObtrusiveErrors(&patcher->ob), 1);
    EXPECT_EQ(overflowCount(), 0);
    EXPECT_FALSE(tessel::patcher::outletsDisabled(&patcher->ob));
    EventLog::get().clear();
    EXPECT_EQ(outlet_int(neighbour->out, 8), reinterpret_cast<void *>(1));
    EXPECT_EQ(events(), (std::vector<std::string>{"receiver:int 8"}));
    // The node is connected to itself, so the connection is taken out while both of its ends are
    // still alive.
    outlet_rm(feedback->out, feedback);
}

// Without a patcher there is nothing to disable and nowhere to dismiss an error, so the overflow
// count stays 0 and the disabling message is not posted. The later send of 3 shows that other
// outlets still work.
TEST_F(SendGuard, AnOverflowOutsideAnyPatcherStopsOnlyThatChainAndDisablesNothing) {
    Node *feedback = loop("feedback", nullptr);
    Node *sender = node("sender", kFullNode, "int");
    Node *receiver = node("receiver");
    outlet_add(sender->out, receiver);
    ConsoleCapture console;
    sendOnSmallStack(feedback);
    sched_queue_service(); // the report made on the worker thread is shown on the main thread
    EXPECT_GT(feedback->received.load(), 100);
    EXPECT_EQ(countOf(console.texts(), kOverflowText), 0u);
    EXPECT_EQ(overflowCount(), 0);
    outlet_rm(feedback->out, feedback);
    outlet_int(sender->out, 3);
    EXPECT_EQ(events(), (std::vector<std::string>{"receiver:int 3"}));
}

TEST_F(SendGuard, ObjectsOfASubpatcherBelongToTheTopPatcher) {
    Node *top = node("top");
    Node *sub = node("sub");
    object_obex_store(sub, gensym("#P"), top);
    Node *x = node("x");
    object_obex_store(x, gensym("#P"), sub);
    // The walk follows "#P" upwards until an object has none: x leads to sub, sub leads to top.
    EXPECT_EQ(tessel::kernel::topPatcherOf(&x->ob), &top->ob);
    // Outside any patcher, an object belongs where its first outlet leads.
    Node *feeder = node("feeder", kFullNode, "int");
    outlet_add(feeder->out, x);
    EXPECT_EQ(tessel::kernel::topPatcherOf(&feeder->ob), &top->ob);
    Node *alone = node("alone");
    EXPECT_EQ(tessel::kernel::topPatcherOf(&alone->ob), nullptr);
}

TEST_F(SendGuard, AThreadsSendStateIsReleasedWhenTheThreadEnds) {
    Node *sender = node("sender", kFullNode, "int");
    Node *receiver = node("receiver");
    receiver->quiet = true;
    outlet_add(sender->out, receiver);
    outlet_int(sender->out, 0); // this thread's own state exists from here on
    // Taken after this thread's first send. Taken earlier, the count would lack this thread's own
    // state and the final comparison would be off by one.
    size_t before = tessel::kernel::sendStateCount();
    auto entry = [](void *arg) -> void * {
        outlet_int(static_cast<Node *>(arg)->out, 1);
        return nullptr;
    };
    t_systhread t = 0;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(+entry), sender, 0, 0, 0, &t), 0);
    systhread_join(t, nullptr);
    // A thread not started through systhread_create must give up its state as well when it ends.
    std::thread([&] { outlet_int(sender->out, 2); }).join();
    EXPECT_EQ(tessel::kernel::sendStateCount(), before);
    // One reception for each of the values 0, 1 and 2, so both threads really sent and had a state
    // to release.
    EXPECT_EQ(receiver->received.load(), 3);
}

TEST_F(SendGuard, AnAnnouncedWalkHoldsBackTheFreeOfWhatOtherThreadsRemove) {
    // Empties the list of retired connections first, so that the 1 expected at the end can only be
    // this test's connection.
    tessel::kernel::reclaimRetired();
    Node *sender = node("sender", kFullNode, "int");
    Node *receiver = node("receiver");
    outlet_add(sender->out, receiver);
    auto *c = sender->out->connections;
    {
        // The walk lasts as long as this block. Meanwhile the other thread can unlink the
        // connection, but its reclaim frees 0 objects, and the pointer held here stays live.
        tessel::kernel::WalkSection walk;
        std::thread([&] {
            outlet_rm(sender->out, receiver);
            EXPECT_EQ(tessel::kernel::reclaimRetired(), 0u);
        }).join();
        EXPECT_TRUE(tessel::object::isLiveObject(c));
    }
    // With the walk over, the same call frees the one connection that was held back.
    EXPECT_EQ(tessel::kernel::reclaimRetired(), 1u);
}

// With an unlimited stack size the system reports the main thread's stack
// as reaching down to the next mapping, far below anything that will ever
// be there: the guarded depth is capped, so a feedback loop is still caught.
// Tried in a forked child, which may change its own limits.
TEST(SendGuardLimit, TheMainThreadsGuardedDepthIsCappedUnderAnUnlimitedStack) {
    ASSERT_TRUE(systhread_ismainthread());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Sets the soft and the hard limit. Raising a lowered hard limit needs privileges, so a
        // failure here exits with 2, which the parent turns into a skip and not a failure.
        rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        if (setrlimit(RLIMIT_STACK, &unlimited) != 0) _exit(2);
        tessel::kernel::threadLayerInit(); // the limit as start-up computes it
        char *limit = static_cast<char *>(stack_base_limit());
        // The stack grows downwards, so position minus limit is the depth still allowed; 8 << 20
        // is 8388608 bytes. _exit leaves without running exit handlers or the remaining tests in
        // the child.
        _exit(tessel::platform::stackPosition() - limit <= (8 << 20) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the hard stack limit is not unlimited here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// --- the message stack ---

TEST(MessageStack, EachThreadHasItsOwnStackWhichStaysEmpty) {
    t_object *mine = msg_stack_current();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(msg_stack_current(), mine);
    // The symbol's s_thing holds the function itself, so code that knows just the name can fetch
    // it and reach the calling thread's stack.
    auto current = reinterpret_cast<t_object *(*)()>(gensym("__MSG_STACK_CURRENT__")->s_thing);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current(), mine);
    t_object *theirs = nullptr;
    std::thread([&] { theirs = msg_stack_current(); }).join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(object_classname(mine), gensym("msg_stack"));
    EXPECT_EQ(msg_stack_contains(mine), 0);
    // The implementation takes eight argument slots after the selector; all are filled with null.
    auto call = [mine](const char *selector) {
        return object_method_imp(mine, gensym(selector), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
    };
    EXPECT_EQ(call("getstackbase"), nullptr);
    EXPECT_EQ(call("getstacktop"), nullptr);
    EXPECT_EQ(call("addclient"), reinterpret_cast<void *>(1));
    EXPECT_EQ(call("removeclient"), nullptr);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("msg_stack_node")), nullptr);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("msg_stack_stats")), nullptr);
}

TEST(MessageStack, EachStackIsRegisteredInTheStackNamespaceUnderItsOwnName) {
    t_object *mine = msg_stack_current();
    t_object *theirs = nullptr;
    std::thread([&] { theirs = msg_stack_current(); }).join();
    t_symbol *ns = nullptr, *myName = nullptr, *theirName = nullptr;
    // Looks up name and namespace from the pointer; the last check goes the other way, from the
    // name back to the same object. The other thread has ended by then, yet its stack is still
    // expected to be registered.
    ASSERT_EQ(object_findregisteredbyptr(&ns, &myName, mine), 0);
    EXPECT_EQ(ns, gensym("stack"));
    ASSERT_EQ(object_findregisteredbyptr(&ns, &theirName, theirs), 0);
    EXPECT_NE(myName, theirName);
    EXPECT_EQ(object_findregistered(gensym("stack"), myName), mine);
}

// A node shows what it records as read-only attributes, each with a label.
TEST(MessageStack, ANodeShowsItsMessageAsLabelledReadOnlyAttributes) {
    // Fills a node by hand, as no message is being traced, and reads it back through attributes.
    // Class and patcher names are not stored in the node: they are worked out from its source and
    // destination objects.
    t_class *c = class_findbyname(gensym("nobox"), gensym("msg_stack_node"));
    ASSERT_NE(c, nullptr);
    auto *node = static_cast<tessel::kernel::MsgStackNode *>(object_alloc(c));
    ASSERT_NE(node, nullptr);
    Node *sender = makeNode("node_sender");
    Node *patcher = makeNode("node_patcher");
    Node *receiver = makeNode("node_receiver");
    object_obex_store(receiver, gensym("#P"), patcher);
    // patchersym is read from this name attribute, reached from the receiver through its "#P"
    // entry.
    object_addattr_parse(patcher, "name", gensym("symbol"), 0, "mypatch");
    node->selector = gensym("hello");
    node->argc = 2;
    atom_setlong(node->argv, 4);
    atom_setsym(node->argv + 1, gensym("four"));
    node->source = &sender->ob;
    node->destination = &receiver->ob;
    node->watchpoint = 3;

    EXPECT_EQ(object_attr_getsym(node, gensym("classsym")), object_classname(receiver));
    EXPECT_EQ(object_attr_getsym(node, gensym("messagesym")), gensym("hello"));
    EXPECT_EQ(object_attr_getsym(node, gensym("patchersym")), gensym("mypatch"));
    EXPECT_EQ(object_attr_getlong(node, gensym("breakpoint")), 3);
    EXPECT_EQ(object_attr_getsym(node, gensym("senderclasssym")), object_classname(sender));
    // A zero count and a null pointer ask the getter to allocate the atoms, so the caller frees
    // them.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(node, gensym("arguments"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 4);
    EXPECT_EQ(atom_getsym(av + 1), gensym("four"));
    sysmem_freeptr(av);

    node->destination = nullptr;
    node->watchpoint = 0;
    EXPECT_EQ(object_attr_getsym(node, gensym("classsym")), gensym("<none>"));
    EXPECT_EQ(object_attr_getsym(node, gensym("patchersym")), gensym("<none>"));
    EXPECT_EQ(object_attr_getsym(node, gensym("breakpoint")), gensym(""));
    // Read-only is checked twice: the attribute says that users cannot set it, and a direct set
    // returns an error and leaves "hello" in place.
    EXPECT_EQ(object_attr_usercanset(node, gensym("messagesym")), nullptr);
    EXPECT_NE(object_attr_setsym(node, gensym("messagesym"), gensym("other")), 0);
    EXPECT_EQ(object_attr_getsym(node, gensym("messagesym")), gensym("hello"));

    const std::pair<const char *, const char *> labels[] = {
        {"classsym", "Target Class"},     {"messagesym", "Message Name"},       {"arguments", "Message Arguments"},
        {"patchersym", "Patcher Name"},   {"breakpoint", "Watchpoint Number"}, {"senderclasssym", "Sender Class"}};
    for (auto [attr, label] : labels) {
        // Reset on each round, since the block from the round before has been freed and must not
        // be taken for a buffer.
        ac = 0;
        av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(node, gensym(attr), gensym("label"), &ac, &av), 0) << attr;
        ASSERT_EQ(ac, 1) << attr;
        EXPECT_EQ(atom_getsym(av), gensym(label)) << attr;
        sysmem_freeptr(av);
    }
    // Goes first because its source field still points to sender.
    freeobject(&node->ob);
    freeNode(sender);
    freeNode(patcher);
    freeNode(receiver);
}

TEST(MessageStack, TheTraceMessagesAnswerNothing) {
    for (const char *name : tessel::kernel::kTraceMessages) {
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(tessel::kernel::traceMessage(nullptr), nullptr);
    }
    // Fixes the order of the table: this name has to stay at index 6.
    EXPECT_STREQ(tessel::kernel::kTraceMessages[6], "traceautostep");
}

} // namespace
