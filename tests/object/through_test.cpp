/*
 * Checks how a through passes messages to receivers that are registered under schedulers, and on
 * which thread each one hears them. Receiver methods write what they got, with the thread id, into
 * one shared log guarded by a mutex, and a done function adds to an atomic counter. Sends from the
 * main thread are checked at once. Sends from a scheduler's thread are checked twice, before and
 * after the other scheduler is run. The remaining tests cover name binding, the lifetime of peers
 * and the stored atoms.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "object/through.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/through.h"

using tessel::test::ConsoleCapture;

namespace {

struct Heard {
    std::string text;
    std::thread::id thread;
};

std::mutex heardLock;
std::vector<Heard> heard;

struct Receiver {
    t_object ob;
};

void note(const std::string &text) {
    // Receivers may be called from threads other than the test's, so each append holds the lock.
    // The tests read the log without it, and may do so only once the sending or running thread has
    // been joined.
    std::lock_guard<std::mutex> g(heardLock);
    heard.push_back({text, std::this_thread::get_id()});
}

void *recvInt(Receiver *, t_atom_long n) {
    note("int " + std::to_string(n));
    return nullptr;
}
void *recvBang(Receiver *) {
    note("bang");
    return nullptr;
}
void *recvAnything(Receiver *, t_symbol *s, t_atom_long ac, t_atom *) {
    note(std::string(s->s_name) + " " + std::to_string(ac));
    return nullptr;
}
// Gets the name of the through as well as the message, so its log line shows both, as in
// "handlesend through_test_cross only 0".
void *recvHandlesend(Receiver *, t_symbol *bus, t_symbol *s, t_atom_long ac, t_atom *) {
    note(std::string("handlesend ") + bus->s_name + " " + s->s_name + " " + std::to_string(ac));
    return nullptr;
}

t_class *receiverClass() {
    // The static initializer runs once, so the class is registered a single time however many
    // receivers are made.
    static t_class *c = [] {
        t_class *k = class_new("through_test_receiver", nullptr, nullptr, int32_t(sizeof(Receiver)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(recvInt), "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(recvBang), "bang", 0);
        class_addmethod(k, reinterpret_cast<method>(recvAnything), "anything", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(recvAnything), "list", ATOMTYPE_GIMME, 0);
        class_addmethod(k, reinterpret_cast<method>(recvHandlesend), "handlesend", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

Receiver *newReceiver() { return static_cast<Receiver *>(object_alloc(receiverClass())); }

std::atomic<int> doneCount{0};
// The argument must point to an int that is still alive when the last delivery runs, which can be
// long after the send returned.
void countDone(void *arg) { doneCount.fetch_add(*static_cast<int *>(arg)); }

void sendInt(t_through *x, t_object *from, t_atom_long n, int32_t flags = 0, t_through_done done = nullptr,
             void *arg = nullptr) {
    // The atom lives in this frame, so a delivery made after the return has to work from a copy.
    t_atom a;
    atom_setlong(&a, n);
    through_send(x, from, nullptr, flags, gensym("int"), 1, &a, done, arg);
}

// Runs a scheduler's pass on a thread of its own, as its driver would.
void runOnItsThread(t_object *s, std::thread::id *ran = nullptr) {
    std::thread t([s, ran] {
        scheduler_run(s, 1e12);
        // Written before the join, so the caller can read the id without a lock.
        if (ran) *ran = std::this_thread::get_id();
    });
    t.join();
}

// The peers list may be null, which counts as no peers.
t_atom_long peerCount(t_through *x) { return x->peers ? linklist_getsize(x->peers) : 0; }

struct Through : ::testing::Test {
    // The log and the counter are globals that outlive a test, so each test has to start them
    // afresh.
    void SetUp() override {
        heard.clear();
        doneCount = 0;
    }
};

} // namespace

TEST_F(Through, ANameBoundToAnotherObjectIsRefused) {
    Receiver *other = newReceiver();
    t_symbol *name = gensym("through_test_taken");
    name->s_thing = other;
    ConsoleCapture console;
    EXPECT_EQ(through_new(name), nullptr);
    EXPECT_TRUE(console.contains("through_test_taken: already exists"));
    // Unbinds by hand before the free, so the symbol doesn't keep pointing at a dead object.
    name->s_thing = nullptr;
    freeobject(&other->ob);

    t_through *a = through_new(gensym("through_test_shared"));
    t_through *b = through_new(gensym("through_test_shared"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(gensym("through_test_shared")->s_thing, a);
    // One free clears the name although the count stood at 2.
    freeobject(&a->ob);
    EXPECT_EQ(gensym("through_test_shared")->s_thing, nullptr);
}

TEST_F(Through, FromTheMainThreadEveryReceiverHearsAtOnce) {
    t_through *x = through_new(gensym("through_test_main"));
    t_object *other = scheduler_new();
    Receiver *local = newReceiver();
    Receiver *remote = newReceiver();
    through_add(x, nullptr, local);
    through_add(x, other, remote);
    // Two receivers but one peer: the one added with a null scheduler makes none.
    EXPECT_EQ(peerCount(x), 1);
    int one = 1;
    sendInt(x, nullptr, 3, 0, countDone, &one);
    typedmess(&x->ob, gensym("bang"), 0, nullptr);
    // Two receivers times two messages, "int 3" and "bang", gives four entries.
    ASSERT_EQ(heard.size(), 4u);
    for (const Heard &h : heard) EXPECT_EQ(h.thread, std::this_thread::get_id());
    EXPECT_EQ(heard[0].text, "int 3");
    // The done function runs once for a send, not once for each receiver.
    EXPECT_EQ(doneCount, 1);

    through_removepeer(x, other, remote);
    through_removepeer(x, nullptr, local);
    EXPECT_EQ(peerCount(x), 0);
    freeobject(&x->ob);
    freeobject(&local->ob);
    freeobject(&remote->ob);
    freeobject(other);
}

TEST_F(Through, AcrossSchedulersMessagesArriveOnTheReceiversThreadInOrder) {
    t_through *x = through_new(gensym("through_test_cross"));
    t_object *a = scheduler_new();
    t_object *b = scheduler_new();
    Receiver *onA = newReceiver();
    Receiver *onB = newReceiver();
    through_add(x, a, onA);
    through_add(x, b, onB);
    Receiver *sender = newReceiver();
    int one = 1;
    // The thread captures by reference, so the join below must come before those locals are read
    // or go away. The int passed to countDone sits in the test's frame because B's deliveries use
    // it after this thread has ended.
    std::thread fromA([&] {
        scheduler_set(a);
        for (int i = 1; i <= 3; ++i) sendInt(x, a, i, 0, countDone, &one);
        through_send(x, a, &sender->ob, THROUGH_FLAG_LOCAL_ONLY, gensym("only"), 0, nullptr, nullptr, nullptr);
        scheduler_set(nullptr);
    });
    fromA.join();
    // The sender's own scheduler heard at once; B not yet.
    std::vector<std::string> texts;
    for (const Heard &h : heard) texts.push_back(h.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"int 1", "int 2", "int 3", "only 0",
                                               "handlesend through_test_cross only 0"}));
    EXPECT_EQ(doneCount, 0); // copies still wait on B's queue

    heard.clear();
    std::thread::id bThread;
    runOnItsThread(b, &bThread);
    // Three, not four: the local-only message never went to B.
    ASSERT_EQ(heard.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[i].text, "int " + std::to_string(i + 1));
        EXPECT_EQ(heard[i].thread, bThread);
    }
    // Each send's done function ran once, after its last copy went out.
    EXPECT_EQ(doneCount, 3);

    through_removepeer(x, a, onA);
    through_removepeer(x, b, onB);
    freeobject(&x->ob);
    for (Receiver *r : {onA, onB, sender}) freeobject(&r->ob);
    freeobject(a);
    freeobject(b);
}

TEST_F(Through, APeerWithoutReceiversIsFreedAndMadeAgainLater) {
    t_through *x = through_new(gensym("through_test_peers"));
    t_object *s = scheduler_new();
    Receiver *r1 = newReceiver();
    Receiver *r2 = newReceiver();
    through_add(x, s, r1);
    through_add(x, s, r2);
    ASSERT_EQ(peerCount(x), 1);
    // A borrowed pointer, good only while the peer has receivers. It must not be read after r2 is
    // removed below.
    auto *peer = static_cast<t_through *>(linklist_getindex(x->peers, 0));
    EXPECT_EQ(peer->refcount, 2);
    through_removepeer(x, s, r1);
    // A receiver that was never connected gives nothing back.
    through_removepeer(x, s, r1);
    // Two receivers on one scheduler share the peer and its count: 2, then 1 after r1 leaves, and
    // still 1 after the second removal of r1.
    EXPECT_EQ(peer->refcount, 1);
    through_removepeer(x, s, r2);
    EXPECT_EQ(peerCount(x), 0);
    through_add(x, s, r1);
    EXPECT_EQ(peerCount(x), 1);
    through_removepeer(x, s, r1);
    EXPECT_EQ(peerCount(x), 0);

    ConsoleCapture console;
    through_add(nullptr, s, r1);
    EXPECT_TRUE(console.contains("through_add: peer is NULL!"));
    freeobject(&x->ob);
    freeobject(&r1->ob);
    freeobject(&r2->ob);
    freeobject(s);
}

TEST_F(Through, StoredAtomsAreReplacedWhole) {
    t_through *x = through_new(gensym("through_test_atoms"));
    through_storeatoms(x, 3);
    EXPECT_EQ(x->atom_count, 3);
    ASSERT_NE(x->atoms, nullptr);
    through_storeatoms(x, 0);
    EXPECT_EQ(x->atom_count, 0);
    EXPECT_EQ(x->atoms, nullptr);
    // Leaves an array in place, so the free below runs on a through that still holds atoms.
    through_storeatoms(x, 2);
    freeobject(&x->ob);
}
