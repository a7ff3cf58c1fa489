#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/startup_state.h"
#include "params/remote_limits.h"
#include "params/remote_support.h"
#include "support/atom_makers.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

using namespace tessel::test;
using namespace std::chrono_literals;

namespace {

enum class Transport { Pipe, Tcp };

// One request written and answered on a connection of its own, as a peer
// that is not this runtime's client would send it: "selector args".
std::string rawRequest(const std::string &address, const char *selector, std::vector<t_atom> args, int32_t flags = 0) {
    const char *className = address.find("tesselremote://") == 0 ? "tcpconnection" : "namedpipeconnection";
    auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym(className)));
    if (reinterpret_cast<t_atom_long>(object_method(c, gensym("connect"), gensym(address.c_str()))) != 0) {
        object_free(c);
        return "(no connection)";
    }
    std::string answer = "(no answer)";
    if (tesselremote_sendmessage(c, gensym(selector), t_atom_long(args.size()), args.data(), flags, 0, nullptr) == 0) {
        t_symbol *s = nullptr;
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        if (tesselremote_readmessage(c, &s, &argc, &argv, nullptr, nullptr, nullptr) == 0)
            answer = std::string(s->s_name) + " " + atomsText(argc, argv);
        sysmem_freeptr(argv);
    }
    object_free(c);
    return answer;
}

class RemoteServer : public ::testing::TestWithParam<Transport> {
protected:
    std::string address;
    int port = 0;
    void SetUp() override {
        if (GetParam() == Transport::Tcp) {
            port = freePort();
            startServer({longAtom(port)});
            address = tcpServerAddress(port);
        } else {
            startServer({});
            address = pipeServerAddress();
        }
    }
    std::vector<t_object *> proxies, served;
    // A proxy of a new test object bound to the name; both go with the test.
    t_object *servedProxy(const char *name) {
        served.push_back(newRemoteTestObject(name));
        t_object *proxy = remote_object_get(address.c_str(), gensym(name));
        if (proxy) proxies.push_back(proxy);
        return proxy;
    }
    void TearDown() override {
        for (t_object *p : proxies) object_free(p);
        for (t_object *o : served) object_free(o);
        stopServer();
        drainQueue();
    }
};

TEST_P(RemoteServer, AProxyReadsAndSetsAttributesAndCallsMethods) {
    t_object *proxy = servedProxy("remote_test_a");
    ASSERT_NE(proxy, nullptr);
    std::vector<t_atom> size = {L(3), F(2.5)};
    EXPECT_EQ(remote_object_attr_setvalueof(proxy, gensym("size"), 2, size.data()), 0);
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    EXPECT_EQ(remote_object_attr_getvalueof(proxy, gensym("size"), &argc, &argv), 0);
    EXPECT_EQ(atomsText(argc, argv), "3 2.5");
    sysmem_freeptr(argv);
    EXPECT_NE(remote_object_attr_getvalueof(proxy, gensym("nosuchattribute"), &argc, &argv), 0);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);

    t_atom rv;
    t_atom twelve = symAtom("12");
    EXPECT_EQ(remote_object_method_typed(proxy, gensym("echo"), 1, &twelve, &rv), 0);
    EXPECT_EQ(rv.a_type, ATOMTYPE_SYM);
    EXPECT_EQ(atom_getsym(&rv), gensym("12"));
    EXPECT_EQ(remote_object_method_typed(proxy, gensym("nothing"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getsym(&rv), gensym("<unknown>"));
    EXPECT_EQ(remote_object_method_typed(proxy, gensym("failing"), 0, nullptr, &rv), 7);
    proxies.clear();
    object_free(proxy);
    EXPECT_EQ(static_cast<t_object *>(gensym("remote_test_a")->s_thing), served[0]); // a got object stays
}

TEST_P(RemoteServer, IdsAreNeverSharedAndUnknownOnesAreRefused) {
    t_object *served = newRemoteTestObject("remote_test_b");
    std::string first = rawRequest(address, "object_get", {S("remote_test_b")});
    std::string second = rawRequest(address, "object_get", {S("remote_test_b")});
    EXPECT_EQ(first.rfind("object_get_response 0 ", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(rawRequest(address, "object_get", {S("remote_test_unbound")}), "object_get_response -1 0");
    // A name bound to something that is no object is not served.
    gensym("remote_test_function")->s_thing = reinterpret_cast<t_object *>(&rawRequest);
    EXPECT_EQ(rawRequest(address, "object_get", {S("remote_test_function")}), "object_get_response -1 0");
    gensym("remote_test_function")->s_thing = nullptr;
    EXPECT_EQ(rawRequest(address, "object_method_typed", {L(999999), S("echo"), L(1)}),
              "object_method_typed_response -1 <unknown>");
    EXPECT_EQ(rawRequest(address, "object_free", {L(999999)}), "object_free_response -1");
    EXPECT_EQ(rawRequest(address, "object_attr_getvalueof", {L(999999), S("size")}),
              "object_attr_getvalueof_response -1");
    EXPECT_EQ(remote_object_get(address.c_str(), gensym("remote_test_unbound")), nullptr);
    object_free(served);
}

TEST_P(RemoteServer, ObjectsMadeRemotelyAreFreedWithTheirEntryOrTheServer) {
    int before = remoteTestObjectsAlive();
    t_object *proxy = remote_object_new_typed(address.c_str(), gensym("nobox"), gensym("remotetestobject"), 0, nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(remoteTestObjectsAlive(), before + 1);
    object_free(proxy);
    EXPECT_EQ(remoteTestObjectsAlive(), before);
    EXPECT_EQ(remote_object_new_typed(address.c_str(), gensym("nobox"), gensym("nosuchclassanywhere"), 0, nullptr),
              nullptr);
    // Left in the table when the server stops: freed with it.
    proxy = remote_object_new_typed(address.c_str(), gensym("nobox"), gensym("remotetestobject"), 0, nullptr);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(remoteTestObjectsAlive(), before + 1);
    stopServer();
    EXPECT_EQ(remoteTestObjectsAlive(), before);
    object_free(proxy); // its peer is gone: nothing to send
}

TEST_P(RemoteServer, AnObjectResultCrossesAsACopyOfAnAllowedClass) {
    t_object *proxy = servedProxy("remote_test_c");
    ASSERT_NE(proxy, nullptr);
    t_atom rv;
    EXPECT_EQ(remote_object_method_typed(proxy, gensym("makedict"), 0, nullptr, &rv), 0);
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJ);
    auto *d = static_cast<t_dictionary *>(atom_getobj(&rv));
    EXPECT_EQ(object_classname(d), gensym("dictionary"));
    t_atom_long answer = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("answer"), &answer), 0);
    EXPECT_EQ(answer, 42);
    object_free(d);
}

TEST_P(RemoteServer, AServedMethodReadsTheRequestsContent) {
    t_object *proxy = servedProxy("remote_test_d");
    ASSERT_NE(proxy, nullptr);
    t_atom rv;
    EXPECT_EQ(remote_object_method_typed_flags(proxy, gensym("content"), 0, nullptr, &rv, 0, 5, "bytes"), 0);
    EXPECT_EQ(atom_getsym(&rv), gensym("bytes"));
    int32_t length = 3;
    char *content = reinterpret_cast<char *>(&length);
    EXPECT_EQ(tesselserver_getcontent(&length, &content), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(content, nullptr);
    EXPECT_EQ(tesselserver_getcontent(nullptr, &content), -1);
}

TEST_P(RemoteServer, AFlaggedRequestWaitsUntilTheMainThreadsOwnCallReturns) {
    t_object *proxy = servedProxy("remote_test_e");
    ASSERT_NE(proxy, nullptr);
    std::atomic<bool> flaggedAnswered{false};
    std::thread peer([&] {
        t_atom rv, one = longAtom(1);
        remote_object_method_typed_flags(proxy, gensym("echo"), 1, &one, &rv, TESSELREMOTE_FLAG_NOT_NESTED, 0, nullptr);
        flaggedAnswered = true;
    });
    // The flagged request reaches the server while the queue is not served.
    std::this_thread::sleep_for(200ms);
    t_atom rv, two = longAtom(2);
    EXPECT_EQ(remote_object_method_typed(proxy, gensym("echo"), 1, &two, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 2);
    EXPECT_FALSE(flaggedAnswered);
    EXPECT_TRUE(serveUntil([&] { return flaggedAnswered.load(); }));
    peer.join();
}

TEST_P(RemoteServer, ARequestThatStopsItsOwnServerEndsCleanly) {
    t_object *proxy = servedProxy("remote_test_f");
    ASSERT_NE(proxy, nullptr);
    t_atom rv;
    remote_object_method_typed(proxy, gensym("stopserver"), 0, nullptr, &rv);
    EXPECT_EQ(tesselserver_getremoteurl(), nullptr);
}

TEST_P(RemoteServer, OversizedRequestsAreClosedUnanswered) {
    t_object *served = newRemoteTestObject("remote_test_g");
    const char *className = GetParam() == Transport::Tcp ? "tcpconnection" : "namedpipeconnection";
    for (const std::string &line :
         {"remote content-length " + std::to_string(tessel::params::kMaxContentBytes + 1) +
              " message object_get \"remote_test_g\"\r\n",
          "remote message object_get \"remote_test_g\" " + std::string(tessel::params::kMaxLineBytes, 'x') + "\r\n"}) {
        auto *c = static_cast<t_object *>(object_new(gensym("nobox"), gensym(className)));
        ASSERT_EQ(reinterpret_cast<t_atom_long>(object_method(c, gensym("connect"), gensym(address.c_str()))), 0);
        object_method(c, gensym("write"), const_cast<char *>(line.data()),
                      reinterpret_cast<void *>(t_atom_long(line.size())));
        t_symbol *s = nullptr;
        EXPECT_NE(tesselremote_readmessage(c, &s, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(s, nullptr);
        object_free(c);
    }
    // The server goes on serving.
    EXPECT_EQ(rawRequest(address, "object_get", {S("remote_test_g")}).rfind("object_get_response 0", 0), 0u);
    object_free(served);
}

TEST_P(RemoteServer, ManyClientsAtOnceAreAllAnswered) {
    constexpr int kClients = tessel::params::kMaxConnections;
    constexpr int kRequests = 1000;
    t_object *served = newRemoteTestObject("remote_test_load");
    std::vector<t_atom> size = {L(3), F(2.5)};
    object_attr_setvalueof(served, gensym("size"), 2, size.data());
    std::atomic<int> answered{0}, wrong{0}, finished{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&] {
            t_object *proxy = remote_object_get(address.c_str(), gensym("remote_test_load"));
            for (int r = 0; proxy && r < kRequests; ++r) {
                t_atom_long argc = 0;
                t_atom *argv = nullptr;
                if (remote_object_attr_getvalueof(proxy, gensym("size"), &argc, &argv) == 0 &&
                    atomsText(argc, argv) == "3 2.5")
                    ++answered;
                else
                    ++wrong;
                sysmem_freeptr(argv);
            }
            if (proxy) object_free(proxy);
            ++finished;
        });
    bool done = serveUntil([&] { return finished == kClients; }, 240000);
    for (auto &t : clients) t.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(answered, kClients * kRequests);
    EXPECT_EQ(wrong, 0);
    object_free(served);
}

INSTANTIATE_TEST_SUITE_P(Transports, RemoteServer, ::testing::Values(Transport::Pipe, Transport::Tcp),
                         [](const ::testing::TestParamInfo<Transport> &i) {
                             return std::string(i.param == Transport::Tcp ? "Tcp" : "Pipe");
                         });

TEST(RemoteServerStart, ASecondStartDoesNothingAndTheAddressIsThePeers) {
    int port = freePort();
    startServer({longAtom(port)});
    t_symbol *url = tesselserver_getremoteurl();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(std::string(url->s_name), tcpServerAddress(port + 1));
    auto *server = static_cast<t_object *>(gensym("s_tesselserver_instance")->s_thing);
    ASSERT_NE(server, nullptr);
    startServer({});
    EXPECT_EQ(tesselserver_getremoteurl(), url);
    EXPECT_EQ(gensym("s_tesselserver_instance")->s_thing, server);
    stopServer();
    EXPECT_EQ(gensym("s_tesselserver_instance")->s_thing, nullptr);
    startServer({symAtom("ignored")});
    EXPECT_EQ(tesselserver_getremoteurl(), gensym("tfl64_735"));
    stopServer();
    EXPECT_EQ(tesselserver_getremoteurl(), nullptr);
}

TEST(RemoteServerStart, TheCommandLineStartsTheServerWhenItsAddressIsAsked) {
    std::string saved = tessel::app::commandLineText();
    int port = freePort();
    tessel::app::setCommandLineText({"patch.tesselpat", "/sms", std::to_string(port)});
    t_symbol *url = tesselserver_getremoteurl();
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(std::string(url->s_name), tcpServerAddress(port + 1));
    drainQueue();
    t_object *served = newRemoteTestObject("remote_test_h");
    EXPECT_EQ(rawRequest(tcpServerAddress(port), "object_get", {S("remote_test_h")}).rfind("object_get_response 0", 0),
              0u);
    object_free(served);
    stopServer();
    tessel::app::setCommandLineText({"/sms", "word"});
    EXPECT_EQ(tesselserver_getremoteurl(), gensym("tfl64_735"));
    stopServer();
    tessel::app::setCommandLineText({});
    EXPECT_EQ(tesselserver_getremoteurl(), nullptr);
    tessel::app::setCommandLineText({saved});
    drainQueue();
}

TEST(RemoteClient, WithoutAPeerEveryCallFailsAndSendsNothing) {
    EXPECT_EQ(remote_object_get("nopeerlistens", gensym("anything")), nullptr);
    EXPECT_EQ(remote_object_get("tesselremote://127.0.0.1", gensym("anything")), nullptr);
    EXPECT_EQ(remote_object_get(nullptr, gensym("anything")), nullptr);
    t_atom rv;
    rv.a_type = ATOMTYPE_LONG;
    EXPECT_EQ(remote_object_method_typed(nullptr, gensym("x"), 0, nullptr, &rv), -1);
    EXPECT_EQ(rv.a_type, ATOMTYPE_NOTHING);
    t_atom_long argc = 5;
    t_atom *argv = &rv;
    EXPECT_EQ(remote_object_attr_getvalueof(nullptr, gensym("x"), &argc, &argv), -1);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);
    EXPECT_EQ(remote_object_attr_setvalueof(nullptr, gensym("x"), 0, nullptr), -1);
}

} // namespace
