/*
 * Answers a remote client with replies each test picks and checks what the client makes of them.
 * The fixture starts a listener on the pipe name "fakepeer" and gets a proxy through it, so that a
 * later call on the proxy arrives in fakeHandle on another thread. That handler serves one request
 * per connection: it replies to "object_get" and "object_free" by itself and to other requests
 * with methodAnswer. A test therefore sets methodAnswer before it calls, then looks at the result
 * and at the shared counters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "params/remote_support.h"
#include "support/atom_makers.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

using namespace tessel::test;

namespace {

// A peer that is not this runtime's server: it answers every request with
// what the test sets, so the client meets answers a real server never gives.
struct FakeAnswer {
    std::string selector;
    std::vector<t_atom> args;
    // Bytes sent after the arguments, from which the client fills an object; empty sends none.
    std::string content;
};
// Has no lock: a test changes it only between calls, and the handler reads it while the client
// waits for the reply. The fixture does not reset it.
FakeAnswer methodAnswer;
// Atomic because the handler's thread raises the counts while the test's thread reads them.
std::atomic<int> requestsSeen{0};
std::atomic<int> answerDelayMs{0};
std::atomic<int> freesSeen{0};

struct FakePeer {
    t_object ob;
};

// Takes over the connection and frees it at the end. A request that cannot be read gets no reply
// and is not counted.
void *fakeHandle(FakePeer *, t_object *connection) {
    t_symbol *s = nullptr;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (tesselremote_readmessage(connection, &s, &argc, &argv, nullptr, nullptr, nullptr) == 0) {
        // Counted before the delay and the reply, so a client that has its reply finds its request
        // in the count.
        ++requestsSeen;
        std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs.load()));
        std::vector<t_atom> args;
        const char *selector = "";
        std::string content;
        if (s == gensym("object_get")) {
            selector = "object_get_response";
            // Status 0, then the id 5 the proxy keeps for the remote object. An id of 0 would
            // leave it unnamed.
            args = {longAtom(0), longAtom(5)};
        } else if (s == gensym("object_free")) {
            ++freesSeen;
            selector = "object_free_response";
            args = {longAtom(0)};
        } else {
            // Points into the global answer, which outlives the send below.
            selector = methodAnswer.selector.c_str();
            args = methodAnswer.args;
            content = methodAnswer.content;
        }
        tesselremote_sendmessage(connection, gensym(selector), t_atom_long(args.size()), args.data(), 0,
                                 int32_t(content.size()), content.empty() ? nullptr : content.data());
    }
    sysmem_freeptr(argv);
    // The client hangs up first; freeing the connection earlier could cut off a reply still being
    // read.
    object_method(connection, gensym("waitforclientdisconnect"));
    object_free(connection);
    return nullptr;
}

class RemoteClientAnswers : public ::testing::Test {
protected:
    t_object *peer = nullptr;
    t_object *listener = nullptr;
    t_object *proxy = nullptr;
    void SetUp() override {
        // SetUp runs for each test, but the class is made and registered once in the process.
        static t_class *c = [] {
            t_class *k = class_new("remotetestfakepeer", nullptr, nullptr, int32_t(sizeof(FakePeer)), nullptr, 0);
            class_addmethod(k, reinterpret_cast<method>(fakeHandle), "handleconnection", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        peer = static_cast<t_object *>(object_alloc(c));
        listener = static_cast<t_object *>(object_new(gensym("nobox"), gensym("namedpipeconnection")));
        // The listener takes two atoms: the name to listen on and the object whose
        // "handleconnection" gets the peers.
        t_atom av[2] = {symAtom("fakepeer"), {}};
        atom_setobj(&av[1], peer);
        ASSERT_EQ(reinterpret_cast<t_atom_long>(object_method(listener, gensym("startlistening"),
                                                              reinterpret_cast<void *>(t_atom_long(2)), av)),
                  0);
        // Zeroed before the proxy is fetched, so the proxy's own "object_get" is request number 1.
        requestsSeen = freesSeen = 0;
        proxy = remote_object_get("fakepeer", gensym("anything"));
        ASSERT_NE(proxy, nullptr);
    }
    void TearDown() override {
        // The proxy goes first, while the listener is still there to take its "object_free". A
        // test that has freed it leaves null here.
        if (proxy) object_free(proxy);
        object_free(listener);
        object_free(peer);
    }
    t_atom_long call(t_atom *rv) { return remote_object_method_typed(proxy, gensym("whatever"), 0, nullptr, rv); }
};

TEST_F(RemoteClientAnswers, AnObjectOfAClassNotAllowedIsNeverMade) {
    // The class counts its living objects, so an object made and thrown away again at the end of
    // the test would still show here.
    int before = remoteTestObjectsAlive();
    // Status 0 with a class name and content asks the client to build that object. The refusal has
    // to turn this success into -1 and leave the result empty.
    methodAnswer = {"object_method_typed_response", {longAtom(0), symAtom("remotetestobject")}, "{}"};
    t_atom rv;
    EXPECT_EQ(call(&rv), -1);
    EXPECT_EQ(rv.a_type, ATOMTYPE_NOTHING);
    EXPECT_EQ(remoteTestObjectsAlive(), before);
}

TEST_F(RemoteClientAnswers, AnAllowedClassIsFilledFromThePeersBytesOrRefused) {
    methodAnswer = {"object_method_typed_response", {longAtom(0), symAtom("atomarray")}, "[1, 2, 3]"};
    t_atom rv;
    EXPECT_EQ(call(&rv), 0);
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(object_classname(atom_getobj(&rv)), gensym("atomarray"));
    // The object made from the reply belongs to the caller.
    object_free(atom_getobj(&rv));
    // Bytes the class cannot read: its answer is the result, no object.
    methodAnswer = {"object_method_typed_response", {longAtom(0), symAtom("dictionary")}, "not json"};
    EXPECT_NE(call(&rv), 0);
    EXPECT_EQ(rv.a_type, ATOMTYPE_NOTHING);
}

TEST_F(RemoteClientAnswers, AnswersOutOfTurnFailAndAPeersErrorIsPassedOn) {
    t_atom rv;
    // A well-formed reply of success, but to another kind of request: the selector must match the
    // call.
    methodAnswer = {"object_get_response", {longAtom(0), longAtom(1)}, ""};
    EXPECT_EQ(call(&rv), -1);
    // The right selector without even a status atom also fails with -1.
    methodAnswer = {"object_method_typed_response", {}, ""};
    EXPECT_EQ(call(&rv), -1);
    // A status other than 0 comes back unchanged, here 12, with an empty result.
    methodAnswer = {"object_method_typed_response", {longAtom(12)}, ""};
    EXPECT_EQ(call(&rv), 12);
    EXPECT_EQ(rv.a_type, ATOMTYPE_NOTHING);
    methodAnswer = {"object_attr_getvalueof_response", {longAtom(0)}, ""};
    // Count and pointer start out filled, so that the check shows a reply without values resets
    // both: 3 becomes 0 and the pointer null.
    t_atom_long argc = 3;
    t_atom *argv = &rv;
    EXPECT_EQ(remote_object_attr_getvalueof(proxy, gensym("size"), &argc, &argv), 0);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);
}

TEST_F(RemoteClientAnswers, FreeingAProxyFreesTheRemoteObjectOnce) {
    object_free(proxy);
    // Keeps TearDown from freeing the proxy a second time.
    proxy = nullptr;
    // Read without waiting, which relies on the request having reached the handler before
    // object_free returns.
    EXPECT_EQ(freesSeen, 1);
    // A proxy the peer never named (id 0) sends nothing when freed.
    methodAnswer = {"object_new_typed_response", {longAtom(-1), longAtom(0)}, ""};
    int before = requestsSeen;
    EXPECT_EQ(remote_object_new_typed("fakepeer", gensym("nobox"), gensym("x"), 0, nullptr), nullptr);
    EXPECT_EQ(requestsSeen, before + 1);
    EXPECT_EQ(freesSeen, 1);
}

// Processor time of the calling thread alone, in milliseconds. A sleeping thread adds nothing to
// it: 1 s and 500000 ns give 1000.5.
double threadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

TEST_F(RemoteClientAnswers, TheMainThreadSleepsWhileItWaitsForASlowPeer) {
    answerDelayMs = 300;
    methodAnswer = {"object_method_typed_response", {longAtom(0), longAtom(1)}, ""};
    double before = threadCpuMs();
    auto start = std::chrono::steady_clock::now();
    t_atom rv;
    EXPECT_EQ(call(&rv), 0);
    // Put back at once, or the free in TearDown and the later tests would be delayed too.
    answerDelayMs = 0;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // At least 300 ms pass on the clock, but a thread that sleeps uses little of them. One that
    // polled without pause would come near 300 and go over the 60.
    EXPECT_LT(threadCpuMs() - before, 60.0);
}

} // namespace
